#include "Braque.h"

namespace {

const char* const STATUS_TEXTS[] = {"Fetching the guitar...", "Cutting the planes...",
                                    "Shading the facets...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 321,
                          .pszDialogCaption = "George Braque Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CBraque::CBraque() {
    SetTableDefaults();
}

const CFilterInfo& CBraque::Info() const {
    return INFO;
}

void CBraque::Describe(CParamTable& t) {
    t.Real("m_QuadSizePcent", m_QuadSizePcent, 15.0).Limits(5, 25).Caption("Quad Size %");
    t.Real("m_LineWidthPcent", m_LineWidthPcent, 0.5).Limits(0, 1).Caption("Line Width %");
    t.Real("m_QuadWobblePcent", m_QuadWobblePcent, 2.5).Limits(0, 5).Caption("Quad Wobble %");
    t.Real("m_ColorWobblePcent", m_ColorWobblePcent, 25.0).Limits(0, 50).Caption("Color Wobble %");
    t.Real("m_ShadePcent", m_ShadePcent, 7.5).Limits(0, 15).Caption("Shade %");
    t.Real("m_ShadeStrength", m_ShadeStrength, 0.5).Limits(0, 1).Caption("Shade Strength");
    t.Colour("m_BaseColor", m_BaseColor, RGB(121, 79, 47)).Caption("Base Color");
    m_Bkg.Describe(t);
}
