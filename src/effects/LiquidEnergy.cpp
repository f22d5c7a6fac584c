#include "LiquidEnergy.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Splashing around...", nullptr};

const CFilterInfo INFO = {.iDialogId = 184,
                          .pszDialogCaption = "Liquid Energy Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CLiquidEnergy::CLiquidEnergy() {
    SetTableDefaults();
}

const CFilterInfo& CLiquidEnergy::Info() const {
    return INFO;
}

void CLiquidEnergy::Describe(CParamTable& t) {
    t.Colour("m_colBack", m_colBack, RGB(0, 0, 255)).Caption("Background Color");
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Fore Color");
    t.UInt("m_iModNum", m_iModNum, 64).Caption("Mod Num").UiRange(1, 200);
}
