#include "TobeyMark.h"

namespace {

const char* const STATUS_TEXTS[] = {"Abstract signs...", "Small scratches...", "Zen calligraphy...",
                                    "Frenetic rhythm...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 253,
                          .pszDialogCaption = "Mark Tobey Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CTobeyMark::CTobeyMark() {
    SetTableDefaults();
}

const CFilterInfo& CTobeyMark::Info() const {
    return INFO;
}

void CTobeyMark::Describe(CParamTable& t) {
    t.Colour("m_colBkg1", m_colBkg1, RGB(200, 200, 200)).Caption("Background 1 Color");
    t.Colour("m_colBkg2", m_colBkg2, RGB(255, 255, 255)).Caption("Background 2 Color");
    t.Colour("m_colMarks", m_colMarks, RGB(0, 0, 0)).Caption("Marks Color");
    t.Int("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(0, 100);
    t.Int("m_iNumMarks", m_iNumMarks, 1000).Caption("Number of Marks").UiRange(1, 2000);
}
