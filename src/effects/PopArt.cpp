#include "PopArt.h"

namespace {

const char* const STATUS_TEXTS[] = {"Hey like...", "Wow! Man like....", "Groovy....", nullptr};
const char* const STAGE_TEXTS[] = {"...Lucy...", "Wow...", nullptr};

const CPopFeature POP_FEATURE_DEFAULTS[4] = {
    {RGB(0, 0, 0), RGB(0, 0, 255), 0.8272, 0},
    {RGB(0, 128, 0), RGB(0, 255, 0), 0.9, 2},
    {RGB(255, 0, 128), RGB(128, 255, 255), 1.0, 1},
    {RGB(255, 255, 0), RGB(255, 255, 255), 1.0, 1},
};

const CFilterInfo INFO = {239, "Pop Art Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPopArt::CPopArt() {
    SetTableDefaults();
}

const CFilterInfo& CPopArt::Info() const {
    return INFO;
}

void CPopArt::Describe(CParamTable& t) {
    for (int i = 0; i < 4; ++i)
        m_Features[i].Describe(t, POP_FEATURE_DEFAULTS[i]);
    t.Real("m_OutlinePcent", m_OutlinePcent, 0.25).Caption("Outline %").UiRange(0, 1);
    t.Real("m_CenterLevel", m_CenterLevel, 0.5).Caption("Center Level").UiRange(0, 1);
}
