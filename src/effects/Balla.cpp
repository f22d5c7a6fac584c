#include "Balla.h"

namespace {

const char* const STATUS_TEXTS[] = {"Walking the dog on a lead...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {291, "Giacomo Balla Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CBalla::CBalla() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CBalla::Info() const {
    return INFO;
}

void CBalla::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumArcs", m_iNumArcs, 500).Caption("Number of Arcs").UiRange(1, 1000);
    t.Real("m_ArcThickness", m_ArcThickness, 2.0).Caption("Arc Thickness").UiRange(0, 5);
    t.Real("m_ColorVar", m_ColorVar, 0.25).Limits(0, 0.5).Caption("Color Variation");
    t.Real("m_DegsAngle", m_DegsAngle, 90.0).Caption("Angle Angle").UiRange(0, 360);
    t.Real("m_Radius", m_Radius, 25.5).Limits(1, 50).Caption("Radius");
}
