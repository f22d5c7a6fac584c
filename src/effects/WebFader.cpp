#include "WebFader.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 204,
                          .pszDialogCaption = "WEB Fading Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 4,
                          .eMixRule = EMixRule::WideVignette};

} // namespace

CWebFader::CWebFader() {
    SetTableDefaults();
}

const CFilterInfo& CWebFader::Info() const {
    return INFO;
}

void CWebFader::Describe(CParamTable& t) {
    t.Colour("m_colFade", m_colFade, RGB(255, 255, 255)).Caption("Fade Color");
}
