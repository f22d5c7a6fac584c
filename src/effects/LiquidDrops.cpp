#include "LiquidDrops.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Drip drip drip...", nullptr};

const CFilterInfo INFO = {320, "Liquid Drops And Drips Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CLiquidDrops::CLiquidDrops() {
    SetTableDefaults();
}

const CFilterInfo& CLiquidDrops::Info() const {
    return INFO;
}

void CLiquidDrops::Describe(CParamTable& t) {
    t.Colour("m_colLiquid", m_colLiquid, RGB(200, 200, 200)).Caption("Liquid Color");
    t.Colour("m_colShadow", m_colShadow, RGB(0, 0, 50)).Caption("Shadow Color");
    t.Colour("m_colHighlight", m_colHighlight, RGB(255, 255, 255)).Caption("Highlight Color");
    t.Int("m_iNumDrops", m_iNumDrops, 75).Limits(1, 150).Caption("Number of Drops");
    t.Real("m_Transparency", m_Transparency, 0.495).Limits(0, 0.99).Caption("Transparency");
    t.Real("m_ShadowHardness", m_ShadowHardness, 0.5).Limits(0, 1).Caption("Shadow Hardness");
    t.Real("m_ShadowOffset", m_ShadowOffset, 1.0).Limits(0, 2).Caption("Shadow Offset");
    t.Real("m_RadiusPcent", m_RadiusPcent, 2.25).Limits(0.5, 4).Caption("Radius %");
    t.Real("m_Variability", m_Variability, 0.25).Limits(0, 0.5).Caption("Variability");
}
