#include "Psychedelic.h"

namespace {

const char* const STATUS_TEXTS[] = {"Pounds Shillings Pence...", "Psyche...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

constexpr COLORREF DEFAULT_PALETTE[16] = {
    RGB(255, 0, 0),     RGB(10, 225, 30),   RGB(10, 255, 130),  RGB(100, 20, 30),
    RGB(10, 200, 30),   RGB(10, 20, 178),   RGB(10, 178, 178),  RGB(178, 178, 30),
    RGB(200, 20, 100),  RGB(100, 20, 230),  RGB(100, 100, 200), RGB(100, 200, 100),
    RGB(200, 100, 130), RGB(200, 200, 200), RGB(200, 250, 200), RGB(250, 240, 90)};

const CFilterInfo INFO = {.iDialogId = 278,
                          .pszDialogCaption = "Psychedelic Art Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iSmoothing = 2,
                          .eMixRule = EMixRule::None};

} // namespace

CPsychedelic::CPsychedelic() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CPsychedelic::Info() const {
    return INFO;
}

void CPsychedelic::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_DotDiamPcent", m_DotDiamPcent, 0.6).Caption("Dot Diameter %").UiRange(0, 2);
    t.Colours("m_Palette", m_Palette, 16, DEFAULT_PALETTE).Caption("Palette");
}
