#include "TransparentSplit.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {" splurge and blurge ", nullptr};

const CFilterInfo INFO = {.iDialogId = 303,
                          .pszDialogCaption = "Transparent Split Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CTransparentSplit::CTransparentSplit() {
    SetTableDefaults();
}

const CFilterInfo& CTransparentSplit::Info() const {
    return INFO;
}

void CTransparentSplit::Describe(CParamTable& t) {
    t.Real("m_RadiusPcent", m_RadiusPcent, 10.0).Caption("Radius %").UiRange(0, 20);
    t.Int("m_iNumSplits", m_iNumSplits, 3).Caption("Number of Splits").UiRange(1, 10);
}
