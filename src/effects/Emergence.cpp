#include "Emergence.h"

namespace {

const char* const STATUS_TEXTS[] = {"em...", "emerge...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 266,
                          .pszDialogCaption = "Emergence Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CEmergence::CEmergence() {
    SetTableDefaults();
}

const CFilterInfo& CEmergence::Info() const {
    return INFO;
}

void CEmergence::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_Pcent", m_Pcent, 50.0).Limits(0.5, 99.5).Caption("%");
}
