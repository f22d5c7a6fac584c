#include "UnderWater.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Glug...Glug...", nullptr};

const CFilterInfo INFO = {304, "Under Water Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CUnderWater::CUnderWater() {
    SetTableDefaults();
}

const CFilterInfo& CUnderWater::Info() const {
    return INFO;
}

void CUnderWater::Describe(CParamTable& t) {
    t.Real("m_RippleFreq", m_RippleFreq, 27.0);
    t.Real("m_RippleHeight", m_RippleHeight, 26.0);
    t.Real("m_WaterFrac", m_WaterFrac, 0.1);
    t.Colour("m_colWater", m_colWater, RGB(100, 100, 255));
    t.Real("m_CenterX", m_CenterX, 0.0);
    t.Real("m_CenterY", m_CenterY, 0.0);
}
