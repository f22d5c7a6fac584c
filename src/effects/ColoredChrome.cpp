#include "ColoredChrome.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"C h r o m i n g . . . ", nullptr};

const CFilterInfo INFO = {.iDialogId = 326,
                          .pszDialogCaption = "Colored Chrome Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 0,
                          .eMixRule = EMixRule::None};

} // namespace

CColoredChrome::CColoredChrome() {
    SetTableDefaults();
}

const CFilterInfo& CColoredChrome::Info() const {
    return INFO;
}

void CColoredChrome::Describe(CParamTable& t) {
    t.Int("m_iRippleFreq", m_iRippleFreq, 64).Caption("Ripple Freq").UiRange(0, 200);
    t.Real("m_ChromeEffect", m_ChromeEffect, 1.0).Caption("Chrome Effect").UiRange(0, 2);
    t.Real("m_SatBoost", m_SatBoost, 0.5).Limits(0, 1).Caption("Sat Boost");
    t.Real("m_ValBoost", m_ValBoost, 0.5).Limits(0, 1).Caption("Val Boost");
    t.Colour("m_colChrome", m_colChrome, RGB(255, 255, 255)).Caption("Chrome Color");
}
