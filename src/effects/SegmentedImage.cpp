#include "SegmentedImage.h"

namespace {

const char* const STATUS_TEXTS[] = {"Scissors...", "Snip Snip.......", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {298, "Segmented Image Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CSegmentedImage::CSegmentedImage() {
    SetTableDefaults();
}

const CFilterInfo& CSegmentedImage::Info() const {
    return INFO;
}

void CSegmentedImage::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iThreshold", m_iThreshold, 180);
}
