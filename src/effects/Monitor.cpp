#include "Monitor.h"

namespace {

const char* const STATUS_TEXTS[] = {"warming up...", "scan lining...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {261, "Monitor settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CMonitor::CMonitor() {
    SetTableDefaults();
}

const CFilterInfo& CMonitor::Info() const {
    return INFO;
}

void CMonitor::Describe(CParamTable& t) {
    t.Colour("m_colLine", m_colLine, RGB(255, 127, 65)).Caption("Line Color");
    m_Bkg.Describe(t);
    t.Int("m_iNumLines", m_iNumLines, 305).Limits(10, 600).Caption("Number of Lines");
    t.Real("m_LineHeight", m_LineHeight, 0.505).Limits(0.01, 1).Caption("Line Height");
}
