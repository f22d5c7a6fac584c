#include "TintedNegative.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <cstring>

namespace {

const char* const STATUS_TEXTS[] = {"I can see something!.......", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 299,
                          .pszDialogCaption = "Tinted Negative Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CTintedNegative::CTintedNegative() {
    SetTableDefaults();
    // The effect's own selection starts at cyan, half saturated.
    m_Hsv.SetHsv(180.0, 0.5, 1.0);
}

const CFilterInfo& CTintedNegative::Info() const {
    return INFO;
}

void CTintedNegative::Describe(CParamTable& t) {
    t.Colour("m_colTint", m_colTint, RGB(255, 255, 255)).Caption("Tint Color");
    m_Hsv.Describe(t);
    // The table's defaults match the selection the constructor sets.
    for (CParamRow& r : t.Rows()) {
        if (std::strcmp(r.pszKey, "HSV_Hue") == 0) r.dDefault = 180.0;
        if (std::strcmp(r.pszKey, "HSV_Sat") == 0) r.dDefault = 0.5;
    }
}

void CTintedNegative::AutoChoose(CHsvSelection&, SIZE) {
    // Light and saturated: a random colour brightened five times, capped.
    m_colTint = ScaleColour(RandomColour(), 5);
}

bool CTintedNegative::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    // The effect's own selection, not the specification's.
    std::uint8_t aStretch[256];
    std::uint8_t* pFF = CreateForceField(&src, m_Hsv, ctx.progress, aStretch);
    if (!pFF) return false;
    // Each map value through the map's last stretch, then to its colour.
    COLORREF table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = MixColours(aStretch[v] / 255.0, RGB(0, 0, 0), m_colTint);
    PaintFieldThroughTable(*ctx.pdcFil, pFF, src.Size(), ctx.GetAALevel(), table, ctx, 20, 100,
                           "I can see something!.......");
    ReleaseForceFieldRam(pFF);
    SetPercent(ctx.progress, 0, 10, 101, "");
    return !ctx.AbortRequested();
}
