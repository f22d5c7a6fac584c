#include "Radiate.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Radiate...", nullptr};

const CFilterInfo INFO = {306, "Radiate Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CRadiate::CRadiate() {
    SetTableDefaults();
}

const CFilterInfo& CRadiate::Info() const {
    return INFO;
}

void CRadiate::Describe(CParamTable& t) {
    t.Real("m_ArcLength", m_ArcLength, 60.0).Caption("Arc Length").UiRange(0, 200);
    t.Real("m_InnerRadiusPcent", m_InnerRadiusPcent, 15.0).Caption("Inner Radius %").UiRange(0, 50);
    t.Int("m_iNumArcs", m_iNumArcs, 15).Caption("Number of Arcs").UiRange(1, 50);
}
