#include "Pointilism.h"

#include "base/ZrfMath.h"

namespace {

const char* const STATUS_TEXTS[] = {"Setting up the easel...", "...inquadratura...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {258, "Pointillism Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPointilism::CPointilism() {
    SetTableDefaults();
    // Every new object starts with a palette of its own.
    for (COLORREF& col : m_Palette)
        col = RandomColour();
}

const CFilterInfo& CPointilism::Info() const {
    return INFO;
}

void CPointilism::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iFillDotDen", m_iFillDotDen, 50).Limits(0, 100);
    t.Int("m_iLineDotDen", m_iLineDotDen, 12).Limits(0, 25);
    t.Real("m_ColorVar", m_ColorVar, 0.2).Limits(0, 0.4);
    t.Real("m_LineDotRad", m_LineDotRad, 0.8).Limits(0.1, 1.5);
    t.Colours("m_Palette", m_Palette, 25, nullptr);
    // Set by the random choice only: presets neither carry nor compare it.
    t.Real("m_FillDotRad", m_FillDotRad, 0.8).Flags(PARAM_NOT_WRITTEN | PARAM_NOT_COMPARED);
}
