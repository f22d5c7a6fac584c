#include "Textured.h"

#include "Palettes.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Textured...", nullptr};

const CFilterInfo INFO = {327, "Textured Image Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CTextured::CTextured() {
    SetTableDefaults();
}

const CFilterInfo& CTextured::Info() const {
    return INFO;
}

void CTextured::Describe(CParamTable& t) {
    t.Int("m_iWhiteThreshPcent", m_iWhiteThreshPcent, 25).Limits(0, 50);
    t.Text("m_szTexture", m_szTexture, 264, "Texture-1");
    t.Colours("m_Palette", m_Palette, 25, STANDARD_PALETTE);
}
