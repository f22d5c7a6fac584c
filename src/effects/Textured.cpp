#include "Textured.h"

#include "Palettes.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Textured...", nullptr};

const CFilterInfo INFO = {.iDialogId = 327,
                          .pszDialogCaption = "Textured Image Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0,
                          .eMixRule = EMixRule::None};

} // namespace

CTextured::CTextured() {
    SetTableDefaults();
}

const CFilterInfo& CTextured::Info() const {
    return INFO;
}

void CTextured::Describe(CParamTable& t) {
    t.Int("m_iWhiteThreshPcent", m_iWhiteThreshPcent, 25).Limits(0, 50).Caption("White Thresh %");
    t.Text("m_szTexture", m_szTexture, 264, "Texture-1")
        .Caption("Texture")
        .Show(EShowAs::TextureList, "Texture");
    t.Colours("m_Palette", m_Palette, 25, STANDARD_PALETTE).Caption("Palette");
}
