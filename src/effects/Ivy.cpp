#include "Ivy.h"

namespace {

const char* const STATUS_TEXTS[] = {"Compost...", nullptr};
const char* const STAGE_TEXTS[] = {"Laying bricks...", "Background...", nullptr};

const CFilterInfo INFO = {214, "Ivy Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CIvy::CIvy() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CIvy::Info() const {
    return INFO;
}

void CIvy::Describe(CParamTable& t) {
    m_Wall.Describe(t);
    m_Bkg.Describe(t);
    t.Bool("m_bBkgIsWall", m_bBkgIsWall, false);
    t.Colour("m_colLeafFill", m_colLeafFill, RGB(65, 188, 4));
    t.Colour("m_colLeafLine", m_colLeafLine, RGB(65, 100, 4));
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50);
    t.UInt("m_iNumNodes", m_iNumNodes, 120);
    t.Real("m_LeafSizePcent", m_LeafSizePcent, 4.0).Limits(2, 6);
}
