#include "Haaisi.h"

namespace {

const char* const LENS_LABELS[] = {"Magnify", "Fish-eye", "Flip", "No lens", nullptr};

const char* const STATUS_TEXTS[] = {"How alien...", nullptr};
const char* const STAGE_TEXTS[] = {"Light years from here...", nullptr};

const CFilterInfo INFO = {.iDialogId = 203,
                          .pszDialogCaption = "Haaisi Parameters",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4,
                          .eMixRule = EMixRule::Vignette};

} // namespace

CHaaisi::CHaaisi() {
    SetTableDefaults();
}

const CFilterInfo& CHaaisi::Info() const {
    return INFO;
}

void CHaaisi::Describe(CParamTable& t) {
    t.Colour("m_colBkgInner", m_colBkgInner, RGB(52, 125, 255)).Caption("Background Inner Color");
    t.Colour("m_colBkgOuter", m_colBkgOuter, RGB(255, 125, 64)).Caption("Background Outer Color");
    t.Colour("m_colFore1", m_colFore1, RGB(255, 105, 164)).Caption("Fore 1 Color");
    t.Colour("m_colFore2", m_colFore2, RGB(48, 135, 255)).Caption("Fore 2 Color");
    t.Enum("m_eLens", m_eLens, 0).Caption("Lens").Labels(LENS_LABELS);
    t.Int("m_iNumDonuts", m_iNumDonuts, 27).Caption("Number of Donuts").UiRange(1, 100);
}
