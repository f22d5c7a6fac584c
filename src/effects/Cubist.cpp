#include "Cubist.h"

namespace {

const char* const STATUS_TEXTS[] = {"Squaring the circle...", "Cubing...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {240, "Cubist Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CCubist::CCubist() {
    SetTableDefaults();
}

const CFilterInfo& CCubist::Info() const {
    return INFO;
}

void CCubist::Describe(CParamTable& t) {
    t.Real("m_FeatureSize", m_FeatureSize, 5.5).Limits(1, 10).Caption("Feature Size");
}
