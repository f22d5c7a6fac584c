#include "PeelingPlaster.h"

namespace {

const char* const STATUS_TEXTS[] = {"Bricks and mortar...", "..", nullptr};
const char* const STAGE_TEXTS[] = {"Crumble...", nullptr};

const CFilterInfo INFO = {.iDialogId = 232,
                          .pszDialogCaption = "Peeling plaster",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::NoneOrGradient};

} // namespace

CPeelingPlaster::CPeelingPlaster() {
    SetTableDefaults();
}

const CFilterInfo& CPeelingPlaster::Info() const {
    return INFO;
}

void CPeelingPlaster::Describe(CParamTable& t) {
    m_Wall.Describe(t);
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(0, 100);
    t.UInt("m_iThickPcent", m_iThickPcent, 55).Caption("Thick %").UiRange(0, 200);
    t.Colour("m_Color", m_Color, RGB(183, 173, 198)).Caption("Color");
}
