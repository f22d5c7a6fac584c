#include "OldFilm.h"

namespace {

const char* const STATUS_TEXTS[] = {"Filming...", nullptr};
const char* const STAGE_TEXTS[] = {"Developing...", nullptr};

const CFilterInfo INFO = {.iDialogId = 205,
                          .pszDialogCaption = "Old Film Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 0};

} // namespace

COldFilm::COldFilm() {
    SetTableDefaults();
}

const CFilterInfo& COldFilm::Info() const {
    return INFO;
}

void COldFilm::Describe(CParamTable& t) {
    t.Bool("m_bProcErrs", m_bProcErrs, true).Caption("Proc Errs");
    t.Bool("m_bSprockets", m_bSprockets, false).Caption("Sprockets");
    t.Colour("m_colTint", m_colTint, RGB(255, 255, 255)).Caption("Tint Color");
    t.UInt("m_iDirt", m_iDirt, 75).Caption("Dirt").UiRange(0, 200);
    t.Real("m_DarkBright", m_DarkBright, 0.5).Caption("Dark Bright").UiRange(0, 1);
    t.UInt("m_iVertScratches", m_iVertScratches, 20).Caption("Vert Scratches").UiRange(0, 50);
}
