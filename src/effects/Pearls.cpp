#include "Pearls.h"

namespace {

const char* const STATUS_TEXTS[] = {"Silk worms breed...", nullptr};
const char* const STAGE_TEXTS[] = {"Oysters open...", nullptr};

const CFilterInfo INFO = {.iDialogId = 225,
                          .pszDialogCaption = "Pearls on Silk",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CPearls::CPearls() {
    SetTableDefaults();
}

const CFilterInfo& CPearls::Info() const {
    return INFO;
}

void CPearls::Describe(CParamTable& t) {
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(0, 100);
    t.UInt("m_iColScheme0", m_iColScheme0, 0).Caption("Color Scheme 0").UiRange(0, 10);
    t.UInt("m_iColScheme1", m_iColScheme1, 1).Caption("Color Scheme 1").UiRange(0, 10);
    t.UInt("m_iNumPearls", m_iNumPearls, 250).Caption("Number of Pearls").UiRange(1, 500);
    t.Real("m_PearlSizePcent", m_PearlSizePcent, 1.0).Limits(0.5, 1.5).Caption("Pearl Size %");
}
