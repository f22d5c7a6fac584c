#include "RainbowCircles.h"

namespace {

const char* const STATUS_TEXTS[] = {"Sun and Rain together...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 317,
                          .pszDialogCaption = "Rainbow Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .eMixRule = EMixRule::TopToBottom};

} // namespace

CRainbowCircles::CRainbowCircles() {
    SetTableDefaults();
}

const CFilterInfo& CRainbowCircles::Info() const {
    return INFO;
}

void CRainbowCircles::Describe(CParamTable& t) {
    t.Real("m_Frequency", m_Frequency, 1.0).Caption("Frequency").UiRange(0, 2);
    t.Real("m_SatBoost", m_SatBoost, 1.0).Caption("Sat Boost").UiRange(0, 2);
    t.Real("m_Posx", m_Posx, 0.0).Caption("Posx").UiRange(-1, 1);
    t.Real("m_Posy", m_Posy, 0.0).Caption("Posy").UiRange(-1, 1);
    t.Real("m_StartRadiusPcent", m_StartRadiusPcent, 0.0).Caption("Start Radius %").UiRange(0, 1);
    t.Real("m_EndRadiusPcent", m_EndRadiusPcent, 200.0).Caption("End Radius %").UiRange(0, 500);
}
