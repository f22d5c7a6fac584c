#include "Pearls.h"

namespace {

const char* const STATUS_TEXTS[] = {"Silk worms breed...", nullptr};
const char* const STAGE_TEXTS[] = {"Oysters open...", nullptr};

const CFilterInfo INFO = {225, "Pearls on Silk", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPearls::CPearls() {
    SetTableDefaults();
}

const CFilterInfo& CPearls::Info() const {
    return INFO;
}

void CPearls::Describe(CParamTable& t) {
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50);
    t.UInt("m_iColScheme0", m_iColScheme0, 0);
    t.UInt("m_iColScheme1", m_iColScheme1, 1);
    t.UInt("m_iNumPearls", m_iNumPearls, 250);
    t.Real("m_PearlSizePcent", m_PearlSizePcent, 1.0).Limits(0.5, 1.5);
}
