#include "Sonar.h"

namespace {

const char* const STATUS_TEXTS[] = {"Instrument warm up...", "ping..........", "beeeep.......",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 263,
                          .pszDialogCaption = "Sonar Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CSonar::CSonar() {
    SetTableDefaults();
}

const CFilterInfo& CSonar::Info() const {
    return INFO;
}

void CSonar::Describe(CParamTable& t) {
    t.Colour("m_Col1", m_Col1, RGB(124, 236, 255)).Caption("Color 1");
    t.Colour("m_Col2", m_Col2, RGB(17, 8, 73)).Caption("Color 2");
    t.Int("m_iAreaPcent", m_iAreaPcent, 50).Limits(0, 100).Caption("Area %");
    t.Real("m_Noise", m_Noise, 0.5).Limits(0, 1).Caption("Noise");
}
