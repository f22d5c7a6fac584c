#include "PolkaDots.h"

#include "EnumLabels.h"

namespace {

const char* const STATUS_TEXTS[] = {"Polka...", "Polka Polka ", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {285, "Polka settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPolkaDots::CPolkaDots() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CPolkaDots::Info() const {
    return INFO;
}

void CPolkaDots::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colDot1", m_colDot1, RGB(0, 128, 255));
    t.Colour("m_colDot2", m_colDot2, RGB(255, 128, 0));
    t.Colour("m_colStripe1", m_colStripe1, RGB(0, 0, 255));
    t.Colour("m_colStripe2", m_colStripe2, RGB(255, 0, 0));
    t.Real("m_DotDiamPcent", m_DotDiamPcent, 1.0);
    t.Enum("m_eStripeDir", m_eStripeDir, 0).Labels(STRIPE_DIR_LABELS);
    t.Real("m_StripeWidthPcent", m_StripeWidthPcent, 2.0);
}
