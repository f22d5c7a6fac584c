#include "CharcoalSketch.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Charcoal sketching...", nullptr};

const CFilterInfo INFO = {.iDialogId = 325,
                          .pszDialogCaption = "Charcoal Sketch Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CCharcoalSketch::CCharcoalSketch() {
    SetTableDefaults();
}

const CFilterInfo& CCharcoalSketch::Info() const {
    return INFO;
}

void CCharcoalSketch::Describe(CParamTable& t) {
    t.Int("m_iWhiteThreshPcent", m_iWhiteThreshPcent, 25).Limits(0, 50).Caption("White Thresh %");
    t.Int("m_iBlackThreshPcent", m_iBlackThreshPcent, 75).Limits(50, 100).Caption("Black Thresh %");
    t.Int("m_iBkgForcePcent", m_iBkgForcePcent, 25).Limits(0, 50).Caption("Background Force %");
    t.Text("m_szTexture", m_szTexture, 264, "Charcoal-Type-I")
        .Caption("Texture")
        .Show(EShowAs::TextureList, "Charcoal");
}
