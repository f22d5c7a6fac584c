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

const CFilterInfo INFO = {.iDialogId = 310,
                          .pszDialogCaption = "Lightning Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .pszSeedButton = "Randomise",
                          .nSeedEntries = 8,
                          .eMixRule = EMixRule::None};

} // namespace

CLightning::CLightning() {
    SetTableDefaults();
}

const CFilterInfo& CLightning::Info() const {
    return INFO;
}

void CLightning::Describe(CParamTable& t) {
    m_EffSrc.Describe(t, CentralSource());
    t.Int("m_iNumSources", m_iNumSources, 10).Caption("Number of Bolts").UiRange(1, 40);
    t.Colour("m_Color", m_Color, RGB(100, 120, 255)).Caption("Color");
    t.Real("m_LengthPcent", m_LengthPcent, 20.0).Caption("Length %").UiRange(0, 50);
    t.Real("m_WidthPcent", m_WidthPcent, 0.5).Caption("Width %").UiRange(0, 1);
}
