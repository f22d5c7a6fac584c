#include "Ribbons.h"

namespace {

const char* const STATUS_TEXTS[] = {"Buying the ribbon...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {276, "Ribbons Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CRibbons::CRibbons() {
    SetTableDefaults();
}

const CFilterInfo& CRibbons::Info() const {
    return INFO;
}

void CRibbons::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colOutline", m_colOutline, RGB(0, 0, 0)).Caption("Outline Color");
    t.Colour("m_colRibbon1", m_colRibbon1, RGB(255, 0, 0)).Caption("Ribbon 1 Color");
    t.Colour("m_colRibbon2", m_colRibbon2, RGB(0, 255, 127)).Caption("Ribbon 2 Color");
    t.Int("m_iNumLevels", m_iNumLevels, 5).Limits(1, 10).Caption("Number of Levels");
    t.Real("m_StrokeWidthPcent", m_StrokeWidthPcent, 2.75).Limits(0.5, 5).Caption("Stroke Width %");
}
