#include "Riley.h"

namespace {

const char* const STATUS_TEXTS[] = {"Making waves...", "indigofera", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 255,
                          .pszDialogCaption = "Bridget Riley Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CRiley::CRiley() {
    SetTableDefaults();
}

const CFilterInfo& CRiley::Info() const {
    return INFO;
}

void CRiley::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_AmpliPcent", m_AmpliPcent, 2.625).Limits(0.25, 5).Caption("Ampli %");
    t.Colour("m_colBottom", m_colBottom, RGB(0, 128, 255)).Caption("Bottom Color");
    t.Colour("m_colTop", m_colTop, RGB(0, 255, 255)).Caption("Top Color");
    t.Real("m_ImageForce", m_ImageForce, 0.5).Limits(0, 1).Caption("Image Force");
    t.Int("m_iNumLines", m_iNumLines, 55).Limits(10, 100).Caption("Number of Lines");
    t.Real("m_NumWaves", m_NumWaves, 13.0).Limits(1, 25).Caption("Number of Waves");
}
