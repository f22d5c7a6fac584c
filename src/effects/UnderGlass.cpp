#include "UnderGlass.h"

namespace {

const char* const STATUS_TEXTS[] = {"...under glass...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 309,
                          .pszDialogCaption = "Under Glass",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .eMixRule = EMixRule::None};

} // namespace

CUnderGlass::CUnderGlass() {
    SetTableDefaults();
}

const CFilterInfo& CUnderGlass::Info() const {
    return INFO;
}

void CUnderGlass::Describe(CParamTable& t) {
    t.Colour("m_colGlass", m_colGlass, RGB(0, 0, 255)).Caption("Glass Color");
    t.Colour("m_colFrame", m_colFrame, RGB(0, 0, 0)).Caption("Frame Color");
    t.Colour("m_colHilite", m_colHilite, RGB(215, 215, 255)).Caption("Highlight Color");
    t.Real("m_GlassFracPcent", m_GlassFracPcent, 20.0).Caption("Glass Frac %").UiRange(0, 50);
    t.Real("m_FrameSizePcent", m_FrameSizePcent, 1.0).Caption("Frame Size %").UiRange(0, 2);
    t.Real("m_HiliteSizePcent", m_HiliteSizePcent, 1.0).Caption("Highlight Size %").UiRange(0, 2);
    t.Real("m_DistortionPcent", m_DistortionPcent, 60.0).Caption("Distortion %").UiRange(0, 200);
    t.Real("m_DiamPcent", m_DiamPcent, 80.0).Caption("Diameter %").UiRange(0, 200);
    t.Real("m_Posx", m_Posx, 0.0).Caption("Posx").UiRange(-1, 1);
    t.Real("m_Posy", m_Posy, 0.0).Caption("Posy").UiRange(-1, 1);
    m_Bkg.Describe(t);
}
