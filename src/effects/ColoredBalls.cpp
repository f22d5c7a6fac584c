#include "ColoredBalls.h"
#include "engine/Enumerations.h"

namespace {

const char* const STATUS_TEXTS[] = {"bouncing...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {260, "Colored Balls Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CColoredBalls::CColoredBalls() {
    SetTableDefaults();
}

const CFilterInfo& CColoredBalls::Info() const {
    return INFO;
}

void CColoredBalls::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colHilite", m_colHilite, RGB(255, 255, 255)).Caption("Highlight Color");
    t.Real("m_DiamBall", m_DiamBall, 2.75).Limits(0.5, 5).Caption("Diameter Ball");
    t.Real("m_DiamVar", m_DiamVar, 0.5).Limits(0, 1).Caption("Diameter Variation");
    t.Enum("m_eHiliteDir", m_eHiliteDir, 1)
        .Caption("Highlight")
        .Labels(DIRECTION_LABELS)
        .Show(EShowAs::DirectionGrid)
        .Show(EShowAs::DirectionGrid);
    t.Int("m_iNumBalls", m_iNumBalls, 1005).Limits(10, 2000).Caption("Number of Balls");
}
