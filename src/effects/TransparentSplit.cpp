#include "TransparentSplit.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {" splurge and blurge ", nullptr};

const CFilterInfo INFO = {303, "Transparent Split Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CTransparentSplit::CTransparentSplit() {
    SetTableDefaults();
}

const CFilterInfo& CTransparentSplit::Info() const {
    return INFO;
}

void CTransparentSplit::Describe(CParamTable& t) {
    t.Real("m_RadiusPcent", m_RadiusPcent, 10.0);
    t.Int("m_iNumSplits", m_iNumSplits, 3);
}
