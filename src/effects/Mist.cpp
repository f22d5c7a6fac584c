#include "Mist.h"

namespace {

const char* const STATUS_TEXTS[] = {"Mystification...", "Evaporation...", nullptr};
const char* const STAGE_TEXTS[] = {"Condensation...", nullptr};

const CFilterInfo INFO = {.iDialogId = 180,
                          .pszDialogCaption = "Mist Formation Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CMist::CMist() {
    SetTableDefaults();
}

const CFilterInfo& CMist::Info() const {
    return INFO;
}

void CMist::Describe(CParamTable& t) {
    t.Colour("m_colBack", m_colBack, RGB(0, 0, 0)).Caption("Background Color");
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Fore Color");
    t.Real("m_xFreq", m_xFreq, 1.0).Caption("X Freq").UiRange(0, 2);
    t.Real("m_yFreq", m_yFreq, 1.0).Caption("Y Freq").UiRange(0, 2);
    t.Real("m_ValModifier", m_ValModifier, 0.055).Caption("Val Modifier").UiRange(0, 1);
}
