#include "Rorschach.h"

namespace {

const char* const STATUS_TEXTS[] = {"dream...", "What do you see?...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 256,
                          .pszDialogCaption = "Rorschach Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 4};

} // namespace

CRorschach::CRorschach() {
    SetTableDefaults();
}

const CFilterInfo& CRorschach::Info() const {
    return INFO;
}

void CRorschach::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colFore", m_colFore, RGB(0, 0, 0)).Caption("Fore Color");
    t.Int("m_iAreaPcent", m_iAreaPcent, 50).Limits(5, 95).Caption("Area %");
    t.Int("m_iSide", m_iSide, 0).Caption("Side").UiRange(0, 10);
}
