#include "Drips.h"

namespace {

const char* const STATUS_TEXTS[] = {"Diamond Dropping", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {274, "Diamond Drop Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CDrips::CDrips() {
    SetTableDefaults();
}

const CFilterInfo& CDrips::Info() const {
    return INFO;
}

void CDrips::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumDrips", m_iNumDrips, 1250).Limits(1, 2500).Caption("Number of Drips");
    t.Real("m_LineWidthPcent", m_LineWidthPcent, 1.0).Limits(0, 2).Caption("Line Width %");
    t.Real("m_DripWidthPcent", m_DripWidthPcent, 7.525).Limits(0.05, 15).Caption("Drip Width %");
    t.Real("m_DripLengthPcent", m_DripLengthPcent, 15.5).Limits(1, 30).Caption("Drip Length %");
}
