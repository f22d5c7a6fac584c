#include "PrimitiveArt.h"

namespace {

const char* const NODE_SHAPE_LABELS[] = {"Dot", "Ring", "Concentric", "Spiral", nullptr};

const char* const STATUS_TEXTS[] = {"Soaking tools...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 219,
                          .pszDialogCaption = "Primitive Art Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::VignetteOrNone};

} // namespace

CPrimitiveArt::CPrimitiveArt() {
    SetTableDefaults();
}

const CFilterInfo& CPrimitiveArt::Info() const {
    return INFO;
}

void CPrimitiveArt::Describe(CParamTable& t) {
    t.Colour("m_colBkg", m_colBkg, RGB(0, 0, 0)).Caption("Background Color");
    t.Colour("m_colLine", m_colLine, RGB(15, 15, 255)).Caption("Line Color");
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(0, 100);
    t.UInt("m_iNumNodes", m_iNumNodes, 190).Caption("Number of Nodes").UiRange(1, 500);
    t.Enum("m_eNodeShape", m_eNodeShape, 2).Caption("Node Shape").Labels(NODE_SHAPE_LABELS);
    t.Real("m_NodeWidthPcent", m_NodeWidthPcent, 3.5).Limits(1, 6).Caption("Node Width %");
}
