#include "Fur.h"

namespace {

const char* const STATUS_TEXTS[] = {"Furry furring...", "Furrrrrr...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 287,
                          .pszDialogCaption = "Fur Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4,
                          .eMixRule = EMixRule::WideVignette};

} // namespace

CFur::CFur() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFur::Info() const {
    return INFO;
}

void CFur::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colMain1", m_colMain1, RGB(127, 76, 59)).Caption("Main 1 Color");
    t.Colour("m_colSpot1", m_colSpot1, RGB(46, 41, 45)).Caption("Spot 1 Color");
    t.Colour("m_colMain2", m_colMain2, RGB(209, 208, 213)).Caption("Main 2 Color");
    t.Colour("m_colSpot2", m_colSpot2, RGB(154, 83, 53)).Caption("Spot 2 Color");
    t.Int("m_iFurriness", m_iFurriness, 8000).Limits(1000, 15000).Caption("Furriness");
    t.Int("m_iNumXTiles", m_iNumXTiles, 12).Limits(4, 20).Caption("Number of XTiles");
    t.Real("m_Length", m_Length, 2.75).Limits(0.5, 5).Caption("Length");
    t.Real("m_Thickness", m_Thickness, 0.255).Limits(0.01, 0.5).Caption("Thickness");
}
