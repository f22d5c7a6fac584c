#include "CharcoalSketch.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Charcoal sketching...", nullptr};

const CFilterInfo INFO = {325, "Charcoal Sketch Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CCharcoalSketch::CCharcoalSketch() {
    SetTableDefaults();
}

const CFilterInfo& CCharcoalSketch::Info() const {
    return INFO;
}

void CCharcoalSketch::Describe(CParamTable& t) {
    t.Int("m_iWhiteThreshPcent", m_iWhiteThreshPcent, 25).Limits(0, 50);
    t.Int("m_iBlackThreshPcent", m_iBlackThreshPcent, 75).Limits(50, 100);
    t.Int("m_iBkgForcePcent", m_iBkgForcePcent, 25).Limits(0, 50);
    t.Text("m_szTexture", m_szTexture, 264, "Charcoal-Type-I");
}
