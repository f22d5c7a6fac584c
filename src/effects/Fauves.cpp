#include "Fauves.h"

namespace {

const char* const STATUS_TEXTS[] = {"a cage of wild beasts...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// The dabs lie on a mid grey unless the user picks another background.
CBkg FauvesBackground() {
    CBkg bkg;
    bkg.m_col1 = RGB(150, 150, 150);
    return bkg;
}

// The key holds the byte 0xF2 in place of "l"; presets keep it byte for byte.
// clang-format off
constexpr char COLOR_WOBBLE_KEY[] = "m_ColorWobb\xF2" "e";
// clang-format on

const CFilterInfo INFO = {.iDialogId = 290,
                          .pszDialogCaption = "Fauves Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 0};

} // namespace

CFauves::CFauves() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFauves::Info() const {
    return INFO;
}

void CFauves::Describe(CParamTable& t) {
    m_Bkg.Describe(t, FauvesBackground());
    t.Int("m_iStrokes", m_iStrokes, 15500).Limits(1000, 30000).Caption("Strokes");
    t.Real("m_SizePcent", m_SizePcent, 0.55).Caption("Size %").UiRange(0, 2);
    t.Real(COLOR_WOBBLE_KEY, m_ColorWobble, 0.125).Limits(0, 0.25).Caption("Color Wobble");
}
