#include "Reyes.h"

namespace {

const char* const STATUS_TEXTS[] = {"Reying...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 286,
                          .pszDialogCaption = "Reyes Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CReyes::CReyes() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CReyes::Info() const {
    return INFO;
}

void CReyes::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumReyes", m_iNumReyes, 140).Caption("Number of Reyes").UiRange(1, 500);
    t.Int("m_iNumBranches", m_iNumBranches, 7).Caption("Number of Branches").UiRange(1, 20);
    t.Real("m_RadiusPcent", m_RadiusPcent, 7.0).Caption("Radius %").UiRange(0, 20);
    t.Real("m_WidthPcent", m_WidthPcent, 0.4).Caption("Width %").UiRange(0, 1);
}
