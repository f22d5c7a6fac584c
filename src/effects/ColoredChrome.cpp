#include "ColoredChrome.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"C h r o m i n g . . . ", nullptr};

const CFilterInfo INFO = {326, "Colored Chrome Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CColoredChrome::CColoredChrome() {
    SetTableDefaults();
}

const CFilterInfo& CColoredChrome::Info() const {
    return INFO;
}

void CColoredChrome::Describe(CParamTable& t) {
    t.Int("m_iRippleFreq", m_iRippleFreq, 64);
    t.Real("m_ChromeEffect", m_ChromeEffect, 1.0);
    t.Real("m_SatBoost", m_SatBoost, 0.5).Limits(0, 1);
    t.Real("m_ValBoost", m_ValBoost, 0.5).Limits(0, 1);
    t.Colour("m_colChrome", m_colChrome, RGB(255, 255, 255));
}
