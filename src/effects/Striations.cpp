#include "Striations.h"

namespace {

const char* const STATUS_TEXTS[] = {"Striating...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 315,
                          .pszDialogCaption = "Striations Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::VignetteOrNone};

} // namespace

CStriations::CStriations() {
    SetTableDefaults();
}

const CFilterInfo& CStriations::Info() const {
    return INFO;
}

void CStriations::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_LengthPcent", m_LengthPcent, 25.25).Limits(0.5, 50).Caption("Length %");
    t.Real("m_DegsAngle", m_DegsAngle, 0.0).Limits(-90, 90).Caption("Angle Angle");
    t.Real("m_AngleVar", m_AngleVar, 0.5).Limits(0, 1).Caption("Angle Variation");
    t.Real("m_LengthVar", m_LengthVar, 0.5).Limits(0, 1).Caption("Length Variation");
    t.Int("m_iNumLines", m_iNumLines, 1050).Limits(100, 2000).Caption("Number of Lines");
}
