#include "RainbowCircles.h"

namespace {

const char* const STATUS_TEXTS[] = {"Sun and Rain together...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {317, "Rainbow Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CRainbowCircles::CRainbowCircles() {
    SetTableDefaults();
}

const CFilterInfo& CRainbowCircles::Info() const {
    return INFO;
}

void CRainbowCircles::Describe(CParamTable& t) {
    t.Real("m_Frequency", m_Frequency, 1.0);
    t.Real("m_SatBoost", m_SatBoost, 1.0);
    t.Real("m_Posx", m_Posx, 0.0);
    t.Real("m_Posy", m_Posy, 0.0);
    t.Real("m_StartRadiusPcent", m_StartRadiusPcent, 0.0);
    t.Real("m_EndRadiusPcent", m_EndRadiusPcent, 200.0);
}
