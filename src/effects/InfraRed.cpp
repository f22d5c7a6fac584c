/*
 * Recolours the image by how close each pixel is to pure green, whatever HSV selection the user
 * made. A force field is built against a fixed green selection and also fills a 256-entry stretch
 * table. Each possible field value goes through that stretch and becomes a mix of the two chosen
 * colours. PaintFieldThroughTable writes the mapped field into the destination at the
 * anti-aliasing level, and the field memory is released afterwards.
 */
#include "InfraRed.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

namespace {

const char* const STATUS_TEXTS[] = {"Instrument warm up...", "I can see something!.......",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 297,
                          .pszDialogCaption = "Infra-Red settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CInfraRed::CInfraRed() {
    SetTableDefaults();
}

const CFilterInfo& CInfraRed::Info() const {
    return INFO;
}

void CInfraRed::Describe(CParamTable& t) {
    t.Colour("m_colBlueSky", m_colBlueSky, RGB(255, 0, 0)).Caption("Colour of the greenest parts");
    t.Colour("m_colGreenLeaves", m_colGreenLeaves, RGB(0, 0, 0))
        .Caption("Colour of parts with no green");
}

void CInfraRed::AutoChoose(CHsvSelection&, SIZE) {
    static const COLORREF PAIRS[4][2] = {{RGB(0, 0, 0), RGB(255, 255, 255)},
                                         {RGB(0, 0, 0), RGB(255, 0, 0)},
                                         {RGB(70, 0, 0), RGB(255, 70, 70)},
                                         {RGB(10, 10, 10), RGB(255, 200, 200)}};
    const int k = RandomInt(0, 3);
    m_colBlueSky = PAIRS[k][0];
    m_colGreenLeaves = PAIRS[k][1];
}

bool CInfraRed::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    SetPercent(ctx.progress, 0, 5, 100, "Instrument warm up...");
    // Always closeness to pure green, whatever the specification selects.
    const CHsvSelection green(135.0, 1.0, 1.0);
    std::uint8_t aStretch[256];
    std::uint8_t* pFF = CreateForceField(&src, green, ctx.progress, aStretch);
    // On failure nothing has been painted and no field memory is held.
    if (!pFF) return false;
    // Each map value through the map's last stretch, then to its colour.
    COLORREF table[256];
    // The table is built once, so painting needs one lookup per pixel; each stretched value
    // divided by 255 gives a mixing weight from 0 to 1.
    for (int v = 0; v < 256; ++v)
        table[v] = MixColours(aStretch[v] / 255.0, m_colBlueSky, m_colGreenLeaves);
    // Painting reports progress from 20 to 100 under its own status text.
    PaintFieldThroughTable(*ctx.pdcFil, pFF, src.Size(), ctx.GetAALevel(), table, ctx, 20, 100,
                           "I can see something!.......");
    SetPercent(ctx.progress, 0, 10, 101, "");
    ReleaseForceFieldRam(pFF);
    return !ctx.AbortRequested();
}
