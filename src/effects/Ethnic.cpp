#include "Ethnic.h"

#include "Palettes.h"

namespace {

const char* const ETHNIC_PATTERN_LABELS[] = {"Diamond", "Rectangle", "Ellipse", nullptr};

const char* const STATUS_TEXTS[] = {"dream...",  "time...", "the...", ".the...dream...time..",
                                    "wakeup...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 250,
                          .pszDialogCaption = "Ethnic Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iSmoothing = 3,
                          .iInitialUseCount = 4};

} // namespace

CEthnic::CEthnic() {
    SetTableDefaults();
}

const CFilterInfo& CEthnic::Info() const {
    return INFO;
}

void CEthnic::Describe(CParamTable& t) {
    t.Enum("m_ePattern", m_ePattern, 0).Labels(ETHNIC_PATTERN_LABELS).Caption("Pattern");
    t.Int("m_iNumXRepeats", m_iNumXRepeats, 5).Limits(1, 10).Caption("Number of XRepeats");
    t.Int("m_iNumYRepeats", m_iNumYRepeats, 5).Limits(1, 10).Caption("Number of YRepeats");
    t.Int("m_iEthnicPcent", m_iEthnicPcent, 2).Caption("Ethnic %").UiRange(0, 10);
    t.Colours("m_Palette", m_Palette, 25, STANDARD_PALETTE).Caption("Palette");
}
