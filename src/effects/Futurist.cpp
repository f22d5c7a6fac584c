#include "Futurist.h"

namespace {

const char* const STATUS_TEXTS[] = {"Thinking....", "Painting....", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {242, "Futurist Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CFuturist::CFuturist() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFuturist::Info() const {
    return INFO;
}

void CFuturist::Describe(CParamTable& t) {
    t.Real("m_ColFreedom", m_ColFreedom, 0.25).Limits(0, 0.5).Caption("Color Freedom");
    t.Real("m_FeatureSize", m_FeatureSize, 5.5).Limits(1, 10).Caption("Feature Size");
    t.Real("m_Triangles", m_Triangles, 0.5).Limits(0, 1).Caption("Triangles");
}
