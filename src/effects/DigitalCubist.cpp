#include "DigitalCubist.h"

namespace {

const char* const STATUS_TEXTS[] = {"I am a computer...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 316,
                          .pszDialogCaption = "Digital Cubism Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CDigitalCubist::CDigitalCubist() {
    SetTableDefaults();
}

const CFilterInfo& CDigitalCubist::Info() const {
    return INFO;
}

void CDigitalCubist::Describe(CParamTable& t) {
    t.Int("m_iNumRectangles", m_iNumRectangles, 20).Caption("Number of Rectangles").UiRange(0, 360);
    t.Real("m_RectSizePcent", m_RectSizePcent, 40.0).Limits(5, 75).Caption("Rect Size %");
    t.Real("m_RectSizeVar", m_RectSizeVar, 0.5).Limits(0, 1).Caption("Rect Size Variation");
}
