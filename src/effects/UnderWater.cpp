#include "UnderWater.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Glug...Glug...", nullptr};

const CFilterInfo INFO = {.iDialogId = 304,
                          .pszDialogCaption = "Under Water Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0};

} // namespace

CUnderWater::CUnderWater() {
    SetTableDefaults();
}

const CFilterInfo& CUnderWater::Info() const {
    return INFO;
}

void CUnderWater::Describe(CParamTable& t) {
    t.Real("m_RippleFreq", m_RippleFreq, 27.0).Caption("Ripple Freq").UiRange(0, 100);
    t.Real("m_RippleHeight", m_RippleHeight, 26.0).Caption("Ripple Height").UiRange(0, 100);
    t.Real("m_WaterFrac", m_WaterFrac, 0.1).Caption("Water Frac").UiRange(0, 1);
    t.Colour("m_colWater", m_colWater, RGB(100, 100, 255)).Caption("Water Color");
    t.Real("m_CenterX", m_CenterX, 0.0).Caption("Center X").UiRange(-1, 1);
    t.Real("m_CenterY", m_CenterY, 0.0).Caption("Center Y").UiRange(-1, 1);
}
