#include "Malevic.h"

#include "Palettes.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

const char* const STATUS_TEXTS[] = {"Supreme squares...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// The standard palette, then black.
const COLORREF* MalevicPalette() {
    static const auto palette = [] {
        std::array<COLORREF, 64> a{};
        std::copy(std::begin(STANDARD_PALETTE), std::end(STANDARD_PALETTE), a.begin());
        return a;
    }();
    return palette.data();
}

const CFilterInfo INFO = {318, "Malevic Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CMalevic::CMalevic() {
    SetTableDefaults();
}

const CFilterInfo& CMalevic::Info() const {
    return INFO;
}

void CMalevic::Describe(CParamTable& t) {
    t.Int("m_iNumBoxes", m_iNumBoxes, 130).Caption("Number of Boxes").UiRange(1, 500);
    t.Real("m_RadiusPcent", m_RadiusPcent, 15.0).Limits(5, 25).Caption("Radius %");
    t.Real("m_RadiusVar", m_RadiusPcent, 15.0).Flags(PARAM_ALIAS);
    // The radius variation itself is not part of presets: the line above
    // carries the radius in its place.
    t.Real("m_RadiusVar", m_RadiusVar, 0.5)
        .Limits(0, 1)
        .Flags(PARAM_NOT_WRITTEN | PARAM_NOT_COMPARED);
    t.Colours("m_Palette", m_Palette, 64, MalevicPalette()).Caption("Palette");
}
