#include "Phases.h"

namespace {

const char* const STATUS_TEXTS[] = {"Pointing telescope...", nullptr};
const char* const STAGE_TEXTS[] = {"Phasing...", "Fayzing...", nullptr};

const CFilterInfo INFO = {213, "Phases settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPhases::CPhases() {
    SetTableDefaults();
}

const CFilterInfo& CPhases::Info() const {
    return INFO;
}

void CPhases::Describe(CParamTable& t) {
    t.Bool("m_bTextured", m_bTextured, false);
    t.Colour("m_colBack", m_colBack, RGB(0, 0, 0));
    t.Colour("m_colDetail", m_colDetail, RGB(155, 155, 255));
    t.Colour("m_colSolid", m_colSolid, RGB(255, 255, 155));
    t.UInt("m_iNumXTiles", m_iNumXTiles, 38);
    t.UInt("m_iPlanetOccuPcent", m_iPlanetOccuPcent, 70);
}
