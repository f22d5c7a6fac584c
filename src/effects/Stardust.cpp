#include "Stardust.h"

namespace {

const char* const STATUS_TEXTS[] = {"big banging...", nullptr};
const char* const STAGE_TEXTS[] = {"Background energy...", "Astronomy Dominee...", "Gravitas...",
                                   nullptr};

const CFilterInfo INFO = {153, "Stardust Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CStardust::CStardust() {
    SetTableDefaults();
}

const CFilterInfo& CStardust::Info() const {
    return INFO;
}

void CStardust::Describe(CParamTable& t) {
    t.Bool("m_bHalos", m_bHalos, true).Caption("Halos");
    t.Colour("m_colBkg", m_colBkg, RGB(0, 0, 200)).Caption("Background Color");
    t.Colour("m_colStar", m_colStar, RGB(250, 250, 255)).Caption("Star Color");
    t.Colour("m_colHalo", m_colHalo, RGB(250, 250, 255)).Caption("Halo Color");
    t.UInt("m_iBkgEner", m_iBkgEner, 50).Caption("Background Ener").UiRange(0, 100);
    t.UInt("m_iNumStars", m_iNumStars, 1000).Caption("Number of Stars").UiRange(1, 2000);
    t.UInt("m_iSpikedPcent", m_iSpikedPcent, 10).Caption("Spiked %").UiRange(0, 20);
    t.Real("m_SpikeDiam", m_SpikeDiam, 5.125).Limits(0.25, 10).Caption("Spike Diameter");
}
