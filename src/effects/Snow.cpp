#include "Snow.h"

#include "engine/Enumerations.h"

namespace {

const char* const STATUS_TEXTS[] = {"Clouding over...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {302, "Snow Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CSnow::CSnow() {
    SetTableDefaults();
}

const CFilterInfo& CSnow::Info() const {
    return INFO;
}

void CSnow::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumSnowdrops", m_iNumSnowdrops, 500).Caption("Number of Snowdrops").UiRange(1, 1000);
    t.Int("m_iAreaPcent", m_iAreaPcent, 52).Limits(5, 100).Caption("Area %");
    t.Real("m_DiamPcent", m_DiamPcent, 1.75).Caption("Diameter %").UiRange(0, 5);
    t.Real("m_Variability", m_Variability, 0.25).Limits(0, 0.5).Caption("Variability");
    t.Enum("m_eDisti", m_eDisti, 2).Labels(DISTRIBUTION_LABELS).Caption("Disti");
    t.Colour("m_colSnow", m_colSnow, RGB(255, 255, 255)).Caption("Snow Color");
}
