#include "DigitalCubist.h"

namespace {

const char* const STATUS_TEXTS[] = {"I am a computer...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {316, "Digital Cubism Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CDigitalCubist::CDigitalCubist() {
    SetTableDefaults();
}

const CFilterInfo& CDigitalCubist::Info() const {
    return INFO;
}

void CDigitalCubist::Describe(CParamTable& t) {
    t.Int("m_iNumRectangles", m_iNumRectangles, 20);
    t.Real("m_RectSizePcent", m_RectSizePcent, 40.0).Limits(5, 75);
    t.Real("m_RectSizeVar", m_RectSizeVar, 0.5).Limits(0, 1);
}
