#include "Banya.h"

namespace {

const char* const STATUS_TEXTS[] = {"Preparing paper...", nullptr};
const char* const STAGE_TEXTS[] = {"Preparing Glue...", "Sticky bits...", "Crayon...", nullptr};

const CFilterInfo INFO = {186, "Banya Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CBanya::CBanya() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CBanya::Info() const {
    return INFO;
}

void CBanya::Describe(CParamTable& t) {
    t.Colour("m_colBkg1", m_colBkg1, RGB(255, 0, 0));
    t.Colour("m_colBkg2", m_colBkg2, RGB(0, 155, 155));
    t.Colour("m_colEven", m_colEven, RGB(0, 255, 255));
    t.Colour("m_colOdd", m_colOdd, RGB(0, 255, 0));
    t.Colour("m_colShape", m_colShape, RGB(255, 0, 255));
    t.UInt("m_ixGrids", m_ixGrids, 10);
    t.Enum("m_eShape", m_eShape, 1);
    t.Real("m_ShapeSize", m_ShapeSize, 0.8);
}
