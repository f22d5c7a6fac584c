#include "MissRegistration.h"

namespace {

const char* const STATUS_TEXTS[] = {"Sketching along...", "dum dem dom...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 323,
                          .pszDialogCaption = "Mis-Registration Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0};

} // namespace

CMissRegistration::CMissRegistration() {
    SetTableDefaults();
}

const CFilterInfo& CMissRegistration::Info() const {
    return INFO;
}

void CMissRegistration::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_Color", m_Color, RGB(100, 255, 0)).Caption("Color");
    t.Int("m_iThresholdPcent", m_iThresholdPcent, 50).Caption("Threshold %").UiRange(0, 100);
    t.Real("m_WidthPcent", m_WidthPcent, 12.75).Limits(0.5, 25).Caption("Width %");
}
