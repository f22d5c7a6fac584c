#include "Bubbles.h"
#include "engine/Enumerations.h"

namespace {

const char* const STATUS_TEXTS[] = {"Analysing soap...", "Background...", nullptr};
const char* const STAGE_TEXTS[] = {"Blowing bubbles...", nullptr};

const CFilterInfo INFO = {172, "Bubble Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CBubbles::CBubbles() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CBubbles::Info() const {
    return INFO;
}

void CBubbles::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_BubbleDiam", m_BubbleDiam, 5.25).Limits(0.5, 10).Caption("Bubble Diameter");
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Fore Color");
    t.Colour("m_colHilite", m_colHilite, RGB(0, 255, 0)).Caption("Highlight Color");
    t.Enum("m_eDir", m_eDir, 0)
        .Caption("Direction")
        .Labels(DIRECTION_LABELS)
        .Show(EShowAs::DirectionGrid)
        .Show(EShowAs::DirectionGrid);
}
