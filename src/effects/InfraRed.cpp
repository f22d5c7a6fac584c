#include "InfraRed.h"

namespace {

const char* const STATUS_TEXTS[] = {"Instrument warm up...", "I can see something!.......",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 297,
                          .pszDialogCaption = "Infra-Red settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CInfraRed::CInfraRed() {
    SetTableDefaults();
}

const CFilterInfo& CInfraRed::Info() const {
    return INFO;
}

void CInfraRed::Describe(CParamTable& t) {
    t.Colour("m_colBlueSky", m_colBlueSky, RGB(255, 0, 0)).Caption("Blue Sky Color");
    t.Colour("m_colGreenLeaves", m_colGreenLeaves, RGB(0, 0, 0)).Caption("Green Leaves Color");
}
