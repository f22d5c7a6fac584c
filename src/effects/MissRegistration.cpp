#include "MissRegistration.h"

namespace {

const char* const STATUS_TEXTS[] = {"Sketching along...", "dum dem dom...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {323, "Mis-Registration Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CMissRegistration::CMissRegistration() {
    SetTableDefaults();
}

const CFilterInfo& CMissRegistration::Info() const {
    return INFO;
}

void CMissRegistration::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_Color", m_Color, RGB(100, 255, 0));
    t.Int("m_iThresholdPcent", m_iThresholdPcent, 50);
    t.Real("m_WidthPcent", m_WidthPcent, 12.75).Limits(0.5, 25);
}
