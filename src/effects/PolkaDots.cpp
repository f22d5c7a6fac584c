#include "PolkaDots.h"

#include "engine/Enumerations.h"

namespace {

const char* const STATUS_TEXTS[] = {"Polka...", "Polka Polka ", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    return v.Number("m_DotDiamPcent") <= 0 && v.Number("m_StripeWidthPcent") <= 0
               ? "Either the dots or the stripes or both\nmust be bigger than zero."
               : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 285,
                          .pszDialogCaption = "Polka settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4,
                          .pfnOkCheck = CheckSettings,
                          .eMixRule = EMixRule::Vignette};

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
    t.Colour("m_colDot1", m_colDot1, RGB(0, 128, 255)).Caption("Dot 1 Color");
    t.Colour("m_colDot2", m_colDot2, RGB(255, 128, 0)).Caption("Dot 2 Color");
    t.Colour("m_colStripe1", m_colStripe1, RGB(0, 0, 255)).Caption("Stripe 1 Color");
    t.Colour("m_colStripe2", m_colStripe2, RGB(255, 0, 0)).Caption("Stripe 2 Color");
    t.Real("m_DotDiamPcent", m_DotDiamPcent, 1.0).Caption("Dot Diameter %").UiRange(0, 2);
    t.Enum("m_eStripeDir", m_eStripeDir, 0).Labels(STRIPE_DIR_LABELS).Caption("Stripe Dir");
    t.Real("m_StripeWidthPcent", m_StripeWidthPcent, 2.0).Caption("Stripe Width %").UiRange(0, 5);
}
