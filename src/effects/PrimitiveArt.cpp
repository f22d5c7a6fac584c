#include "PrimitiveArt.h"

namespace {

const char* const STATUS_TEXTS[] = {"Soaking tools...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {219, "Primitive Art Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPrimitiveArt::CPrimitiveArt() {
    SetTableDefaults();
}

const CFilterInfo& CPrimitiveArt::Info() const {
    return INFO;
}

void CPrimitiveArt::Describe(CParamTable& t) {
    t.Colour("m_colBkg", m_colBkg, RGB(0, 0, 0));
    t.Colour("m_colLine", m_colLine, RGB(15, 15, 255));
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50);
    t.UInt("m_iNumNodes", m_iNumNodes, 190);
    t.Enum("m_eNodeShape", m_eNodeShape, 2);
    t.Real("m_NodeWidthPcent", m_NodeWidthPcent, 3.5).Limits(1, 6);
}
