#include "Lightning.h"

namespace {

const char* const STATUS_TEXTS[] = {"Lightening...", "...crackling...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// The bolts start from the centre.
CEffectSource CentralSource() {
    CEffectSource src;
    src.m_RadiusPcent = 0.0;
    return src;
}

const CFilterInfo INFO = {310, "Lightning Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CLightning::CLightning() {
    SetTableDefaults();
}

const CFilterInfo& CLightning::Info() const {
    return INFO;
}

void CLightning::Describe(CParamTable& t) {
    m_EffSrc.Describe(t, CentralSource());
    t.Int("m_iNumSources", m_iNumSources, 10);
    t.Colour("m_Color", m_Color, RGB(100, 120, 255));
    t.Real("m_LengthPcent", m_LengthPcent, 20.0);
    t.Real("m_WidthPcent", m_WidthPcent, 0.5);
}
