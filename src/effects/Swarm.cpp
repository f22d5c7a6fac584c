#include "Swarm.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Sharpening pencils...", "Laying eggs...", "Sketching...",
                                   "Swarming...", nullptr};

const CFilterInfo INFO = {168, "Swarm Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CSwarm::CSwarm() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CSwarm::Info() const {
    return INFO;
}

void CSwarm::Describe(CParamTable& t) {
    t.Bool("m_bAngle", m_bAngle, true);
    t.Bool("m_bColFromOrig", m_bColFromOrig, false);
    t.Bool("m_bIntensity", m_bIntensity, true);
    t.Bool("m_bSize", m_bSize, true);
    t.Colour("m_colBack", m_colBack, RGB(0, 0, 0));
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255));
    t.UInt("m_iNumInsects", m_iNumInsects, 2000);
    t.Real("m_LenPcent", m_LenPcent, 2.05).Limits(0.1, 4);
}
