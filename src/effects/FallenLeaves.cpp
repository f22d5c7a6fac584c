#include "FallenLeaves.h"

namespace {

const char* const STATUS_TEXTS[] = {"Drifting...", nullptr};
const char* const STAGE_TEXTS[] = {"Background...", "Falling...", nullptr};

const CFilterInfo INFO = {222, "Fallen Leaves Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CFallenLeaves::CFallenLeaves() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFallenLeaves::Info() const {
    return INFO;
}

void CFallenLeaves::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bAngling", m_bAngling, true);
    t.Bool("m_bShading", m_bShading, true);
    t.Bool("m_bPiling", m_bPiling, true);
    t.Real("m_ColorWobble", m_ColorWobble, 0.1255).Limits(0.075, 0.176);
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50);
    t.UInt("m_iColScheme1", m_iColScheme1, 0);
    t.UInt("m_iColScheme2", m_iColScheme2, 1);
    t.UInt("m_iNumFleaves", m_iNumFleaves, 1050);
    t.Real("m_LeafSizePcent", m_LeafSizePcent, 6.0).Limits(2, 10);
    t.UInt("m_iLeafShapeScheme", m_iLeafShapeScheme, 2);
}
