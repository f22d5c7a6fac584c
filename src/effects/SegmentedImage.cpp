#include "SegmentedImage.h"

namespace {

const char* const STATUS_TEXTS[] = {"Scissors...", "Snip Snip.......", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 298,
                          .pszDialogCaption = "Segmented Image Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iSmoothing = 2};

} // namespace

CSegmentedImage::CSegmentedImage() {
    SetTableDefaults();
}

const CFilterInfo& CSegmentedImage::Info() const {
    return INFO;
}

void CSegmentedImage::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iThreshold", m_iThreshold, 180).Caption("Threshold").UiRange(0, 500);
}
