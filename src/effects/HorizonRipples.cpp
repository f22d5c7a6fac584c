#include "HorizonRipples.h"

namespace {

const char* const STATUS_TEXTS[] = {"Horizon Ripples...", "Rippling....", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {281, "Horizon Ripples Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CHorizonRipples::CHorizonRipples() {
    SetTableDefaults();
}

const CFilterInfo& CHorizonRipples::Info() const {
    return INFO;
}

void CHorizonRipples::Describe(CParamTable& t) {
    t.Colour("m_colWater", m_colWater, RGB(0, 0, 255));
    t.Real("m_RippleFreq", m_RippleFreq, 50.0).Limits(0, 100);
    t.Real("m_WaterFrac", m_WaterFrac, 0.0);
    t.Real("m_RipplePcent", m_RipplePcent, 5.0);
    t.Real("m_HorizonPcent", m_HorizonPcent, 50.0);
}
