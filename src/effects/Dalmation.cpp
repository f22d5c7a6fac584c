#include "Dalmation.h"

namespace {

const char* const STATUS_TEXTS[] = {"Where *IS* that dog...? ", "Here boy!....", "Snuffle....",
                                    nullptr};
const char* const STAGE_TEXTS[] = {"...Paw...", "...Woof...", "...Grrrr...", "Pal...", nullptr};

const CFilterInfo INFO = {246, "Dalmation Illusion Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CDalmation::CDalmation() {
    SetTableDefaults();
}

const CFilterInfo& CDalmation::Info() const {
    return INFO;
}

void CDalmation::Describe(CParamTable& t) {
    t.Real("m_ABlotSize", m_ABlotSize, 2.75).Limits(0.5, 5).Caption("ABlot Size");
    t.Real("m_BBlotSize", m_BBlotSize, 2.75).Limits(0.5, 5).Caption("BBlot Size");
    t.Int("m_iNumABlots", m_iNumABlots, 137).Limits(25, 250).Caption("Number of ABlots");
    t.Int("m_iNumBBlots", m_iNumBBlots, 137).Limits(25, 250).Caption("Number of BBlots");
    t.Colour("m_colBlot", m_colBlot, RGB(0, 0, 0)).Caption("Blot Color");
    t.Colour("m_colBkg", m_colBkg, RGB(255, 255, 255)).Caption("Background Color");
}
