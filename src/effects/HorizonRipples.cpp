#include "HorizonRipples.h"

namespace {

const char* const STATUS_TEXTS[] = {"Horizon Ripples...", "Rippling....", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 281,
                          .pszDialogCaption = "Horizon Ripples Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0};

} // namespace

CHorizonRipples::CHorizonRipples() {
    SetTableDefaults();
}

const CFilterInfo& CHorizonRipples::Info() const {
    return INFO;
}

void CHorizonRipples::Describe(CParamTable& t) {
    t.Colour("m_colWater", m_colWater, RGB(0, 0, 255)).Caption("Water Color");
    t.Real("m_RippleFreq", m_RippleFreq, 50.0).Limits(0, 100).Caption("Ripple Freq");
    t.Real("m_WaterFrac", m_WaterFrac, 0.0).Caption("Water Frac").UiRange(0, 1);
    t.Real("m_RipplePcent", m_RipplePcent, 5.0).Caption("Ripple %").UiRange(0, 10);
    t.Real("m_HorizonPcent", m_HorizonPcent, 50.0).Caption("Horizon %").UiRange(0, 100);
}
