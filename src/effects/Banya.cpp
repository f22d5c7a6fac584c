#include "Banya.h"

namespace {

const char* const SHAPE_LABELS[] = {"Square", "Circle", "Diamond", "Triangle", "Mixed", nullptr};

const char* const STATUS_TEXTS[] = {"Preparing paper...", nullptr};
const char* const STAGE_TEXTS[] = {"Preparing Glue...", "Sticky bits...", "Crayon...", nullptr};

const CFilterInfo INFO = {.iDialogId = 186,
                          .pszDialogCaption = "Banya Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CBanya::CBanya() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CBanya::Info() const {
    return INFO;
}

void CBanya::Describe(CParamTable& t) {
    t.Colour("m_colBkg1", m_colBkg1, RGB(255, 0, 0)).Caption("Background 1 Color");
    t.Colour("m_colBkg2", m_colBkg2, RGB(0, 155, 155)).Caption("Background 2 Color");
    t.Colour("m_colEven", m_colEven, RGB(0, 255, 255)).Caption("Even Color");
    t.Colour("m_colOdd", m_colOdd, RGB(0, 255, 0)).Caption("Odd Color");
    t.Colour("m_colShape", m_colShape, RGB(255, 0, 255)).Caption("Shape Color");
    t.UInt("m_ixGrids", m_ixGrids, 10).Caption("X Grids").UiRange(1, 20);
    t.Enum("m_eShape", m_eShape, 1).Caption("Shape").Labels(SHAPE_LABELS);
    t.Real("m_ShapeSize", m_ShapeSize, 0.8).Caption("Shape Size").UiRange(0, 2);
}
