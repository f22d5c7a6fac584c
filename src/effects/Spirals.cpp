#include "Spirals.h"

#include "engine/Enumerations.h"

namespace {

const char* const STATUS_TEXTS[] = {" wriggle ", " writhe ", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 270,
                          .pszDialogCaption = "Spirals Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CSpirals::CSpirals() {
    SetTableDefaults();
}

const CFilterInfo& CSpirals::Info() const {
    return INFO;
}

void CSpirals::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_Color", m_Color, RGB(128, 155, 128)).Caption("Color");
    t.Real("m_DegsStartAngle", m_DegsStartAngle, 0.0).Caption("Angle Start Angle").UiRange(0, 360);
    t.Enum("m_eAngleReact", m_eAngleReact, 2).Labels(IMAGE_REACTION_LABELS).Caption("Angle React");
    t.Enum("m_eColorsReact", m_eColorsReact, 2)
        .Labels(IMAGE_REACTION_LABELS)
        .Caption("Colors React");
    t.Enum("m_eDiamReact", m_eDiamReact, 2).Labels(IMAGE_REACTION_LABELS).Caption("Diameter React");
    t.Enum("m_eLenReact", m_eLenReact, 2).Labels(IMAGE_REACTION_LABELS).Caption("Len React");
    t.Int("m_iNumSpirals", m_iNumSpirals, 250).Limits(1, 500).Caption("Number of Spirals");
    t.Real("m_Len", m_Len, 5.05).Limits(0.1, 10).Caption("Len");
    t.Real("m_LineWidthPcen", m_LineWidthPcen, 1.025).Limits(0.05, 2).Caption("Line Width Pcen");
}
