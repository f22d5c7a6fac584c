#include "Embroidery.h"

namespace {

const char* const STATUS_TEXTS[] = {"Licking the thread...", "Background...",
                                    "Needling the cloth...", nullptr};
const char* const STAGE_TEXTS[] = {"Threading the needle...", nullptr};

const CFilterInfo INFO = {.iDialogId = 230,
                          .pszDialogCaption = "Embroidery settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CEmbroidery::CEmbroidery() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CEmbroidery::Info() const {
    return INFO;
}

void CEmbroidery::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bBordered", m_bBordered, false).Caption("Bordered");
    t.UInt("m_iNumXTiles", m_iNumXTiles, 125).Caption("Number of XTiles").UiRange(1, 250);
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(0, 100);
    t.UInt("m_iAge", m_iAge, 50).Caption("Age").UiRange(0, 100);
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Fore Color");
}
