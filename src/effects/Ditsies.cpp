#include "Ditsies.h"

#include "base/ZrfMath.h"

namespace {

const char* const STATUS_TEXTS[] = {"Ditsie-ing...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {277, "Ditsies ", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CDitsies::CDitsies() {
    SetTableDefaults();
    // Every new object starts with a palette of its own.
    for (COLORREF& col : m_Palette)
        col = RandomColour();
}

const CFilterInfo& CDitsies::Info() const {
    return INFO;
}

void CDitsies::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_AreaPcent", m_AreaPcent, 50.0).Limits(5, 95).Caption("Area %");
    t.UInt("m_iNumNodes", m_iNumNodes, 165).Caption("Number of Nodes").UiRange(1, 500);
    t.Real("m_LeafSizePcent", m_LeafSizePcent, 1.625).Limits(0.25, 3).Caption("Leaf Size %");
    t.Real("m_LineWidthPcent", m_LineWidthPcent, 1.0).Limits(0, 2).Caption("Line Width %");
    t.Colours("m_Palette", m_Palette, 16, nullptr).Caption("Palette");
}
