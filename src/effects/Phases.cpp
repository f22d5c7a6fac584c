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
    t.Bool("m_bTextured", m_bTextured, false).Caption("Textured");
    t.Colour("m_colBack", m_colBack, RGB(0, 0, 0)).Caption("Background Color");
    t.Colour("m_colDetail", m_colDetail, RGB(155, 155, 255)).Caption("Detail Color");
    t.Colour("m_colSolid", m_colSolid, RGB(255, 255, 155)).Caption("Solid Color");
    t.UInt("m_iNumXTiles", m_iNumXTiles, 38).Caption("Number of XTiles").UiRange(1, 100);
    t.UInt("m_iPlanetOccuPcent", m_iPlanetOccuPcent, 70).Caption("Planet Occu %").UiRange(0, 200);
}
