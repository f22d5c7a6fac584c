#include "Reyes.h"

namespace {

const char* const STATUS_TEXTS[] = {"Reying...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {286, "Reyes Settings", STATUS_TEXTS, STAGE_TEXTS};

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
    t.Int("m_iNumReyes", m_iNumReyes, 140);
    t.Int("m_iNumBranches", m_iNumBranches, 7);
    t.Real("m_RadiusPcent", m_RadiusPcent, 7.0);
    t.Real("m_WidthPcent", m_WidthPcent, 0.4);
}
