#include "Fur.h"

namespace {

const char* const STATUS_TEXTS[] = {"Furry furring...", "Furrrrrr...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {287, "Fur Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CFur::CFur() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFur::Info() const {
    return INFO;
}

void CFur::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colMain1", m_colMain1, RGB(127, 76, 59));
    t.Colour("m_colSpot1", m_colSpot1, RGB(46, 41, 45));
    t.Colour("m_colMain2", m_colMain2, RGB(209, 208, 213));
    t.Colour("m_colSpot2", m_colSpot2, RGB(154, 83, 53));
    t.Int("m_iFurriness", m_iFurriness, 8000).Limits(1000, 15000);
    t.Int("m_iNumXTiles", m_iNumXTiles, 12).Limits(4, 20);
    t.Real("m_Length", m_Length, 2.75).Limits(0.5, 5);
    t.Real("m_Thickness", m_Thickness, 0.255).Limits(0.01, 0.5);
}
