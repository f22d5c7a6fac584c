#include "CaptionedPhoto.h"

namespace {

const char* const STATUS_TEXTS[] = {"Say cheeeese...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 313,
                          .pszDialogCaption = "Captioned Photo Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::None};

} // namespace

CCaptionedPhoto::CCaptionedPhoto() {
    SetTableDefaults();
}

const CFilterInfo& CCaptionedPhoto::Info() const {
    return INFO;
}

void CCaptionedPhoto::Describe(CParamTable& t) {
    t.Real("m_DegsRot", m_DegsRot, 15.0).Caption("Angle Rot").UiRange(0, 360);
    t.Real("m_SizePcent", m_SizePcent, 65.0).Limits(5, 125).Caption("Size %");
    t.Real("m_NibbleSizePcent", m_NibbleSizePcent, 0.25).Caption("Nibble Size %").UiRange(0, 1);
    t.Real("m_BorderSizePcent", m_BorderSizePcent, 0.0).Caption("Border Size %").UiRange(0, 1);
    t.Colour("m_colBkg", m_colBkg, RGB(150, 150, 150)).Caption("Background Color");
    t.Colour("m_colBorder", m_colBorder, RGB(255, 255, 255)).Caption("Border Color");
    t.Colour("m_colText", m_colText, RGB(0, 0, 0)).Caption("Text Color");
    t.Real("m_Posx", m_Posx, 0.0).Caption("Posx").UiRange(-1, 1);
    t.Real("m_Posy", m_Posy, 0.0).Caption("Posy").UiRange(-1, 1);
    t.Real("m_TextHeightPcent", m_TextHeightPcent, 0.5).Caption("Text Height %").UiRange(0, 1);
    t.Text("m_szFaceName", m_szFaceName, 260, "Arial").Caption("Font").Show(EShowAs::FontList);
    t.Text("m_szCaption", m_szCaption, 260, "Use F9 or double click to change this phrase")
        .Caption("Caption");
    t.UInt("m_iCharSet", m_iCharSet, 0).Show(EShowAs::Hidden);
}
