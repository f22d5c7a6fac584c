#include "Net.h"

namespace {

const char* const STATUS_TEXTS[] = {"Knitting...", nullptr};
const char* const STAGE_TEXTS[] = {"Background...", "Knotting...", "Pulling...", nullptr};

const CFilterInfo INFO = {192, "Net settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CNet::CNet() {
    SetTableDefaults();
}

const CFilterInfo& CNet::Info() const {
    return INFO;
}

void CNet::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bEnergyBlur", m_bEnergyBlur, true);
    t.Enum("m_eNetGeom", m_eNetGeom, 2);
    t.UInt("m_iNumVLines", m_iNumVLines, 110);
}
