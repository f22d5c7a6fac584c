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
    t.Bool("m_bBkgIsWall", m_bBkgIsWall, false).Caption("Background Is Wall");
    t.Colour("m_colLeafFill", m_colLeafFill, RGB(65, 188, 4)).Caption("Leaf Fill Color");
    t.Colour("m_colLeafLine", m_colLeafLine, RGB(65, 100, 4)).Caption("Leaf Line Color");
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(0, 100);
    t.UInt("m_iNumNodes", m_iNumNodes, 120).Caption("Number of Nodes").UiRange(1, 250);
    t.Real("m_LeafSizePcent", m_LeafSizePcent, 4.0).Limits(2, 6).Caption("Leaf Size %");
}
