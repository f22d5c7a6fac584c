#include "Snow.h"

#include "EnumLabels.h"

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
    t.Int("m_iNumSnowdrops", m_iNumSnowdrops, 500);
    t.Int("m_iAreaPcent", m_iAreaPcent, 52).Limits(5, 100);
    t.Real("m_DiamPcent", m_DiamPcent, 1.75);
    t.Real("m_Variability", m_Variability, 0.25).Limits(0, 0.5);
    t.Enum("m_eDisti", m_eDisti, 2).Labels(DISTRIBUTION_LABELS);
    t.Colour("m_colSnow", m_colSnow, RGB(255, 255, 255));
}
