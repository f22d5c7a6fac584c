/*
 * Paints the background, then scatters dabs at uniformly random source points; each dab is
 * coloured from the source pixel under it, from the nearest palette entry, or at random, then
 * wobbled. Each dab is a round or square patch, and each of its pixels is painted only with a
 * probability set by the solidity. Apply runs the loop and checks progress and abort after every
 * dab. Dab works in source-pixel coordinates and writes aa-sized blocks into the output.
 */
#include "StubbleBrush.h"

#include "EffectHelpers.h"
#include "Palettes.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "imaging/DADC.h"

namespace {

const char* const STATUS_TEXTS[] = {"Getting turpentine ...", "Stubbling...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 288,
                          .pszDialogCaption = "Stubble Brush Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::None};

} // namespace

CStubbleBrush::CStubbleBrush() {
    SetTableDefaults();
}

const CFilterInfo& CStubbleBrush::Info() const {
    return INFO;
}

void CStubbleBrush::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colours("m_Colors", m_Colors, 36, HuePalette36()).Caption("Palette");
    t.Enum("m_eBrushType", m_eBrushType, 0).Labels(BRUSH_TYPE_LABELS).Caption("Brush Type");
    t.Enum("m_eColSrc", m_eColSrc, 0).Labels(COLOUR_SOURCE_LABELS).Caption("Colors");
    t.Int("m_iNumStrokes", m_iNumStrokes, 10050).Limits(100, 20000).Caption("Strokes");
    t.Int("m_iSolidity", m_iSolidity, 47).Limits(5, 90).Caption("Solidity");
    t.Real("m_WidthPcent", m_WidthPcent, 2.6).Limits(0.2, 5).Caption("Width");
}

namespace {
// These values are what m_eBrushType and m_eColSrc hold; Dab compares against them, and AutoChoose
// draws from their ranges.
enum { BRUSH_ROUND = 0, BRUSH_SQUARE = 1 };
enum { COLOURS_FROM_IMAGE = 0, COLOURS_RANDOM = 1, COLOURS_FROM_PALETTE = 2 };
} // namespace

void CStubbleBrush::AutoChoose(CHsvSelection&, SIZE) {
    if (RandomBool()) {
        m_Bkg.m_bImage = true;
    } else {
        m_Bkg.m_bImage = false;
        m_Bkg.m_iGeom = 0;
        const int g = RandomInt(230, 255);
        m_Bkg.m_col1 = RGB(g, g, g);
    }
    // Pure white and black head the palette, so palette mapping can always reach both extremes.
    m_Colors[0] = RGB(255, 255, 255);
    m_Colors[1] = RGB(0, 0, 0);
    for (int i = 2; i < 36; ++i)
        m_Colors[i] = RandomColour();
    m_WidthPcent = RandomReal(0.5, 1.0);
    m_iSolidity = RandomInt(40, 70);
    m_iNumStrokes = RandomInt(1500, 20000);
    m_eBrushType = RandomInt(BRUSH_ROUND, BRUSH_SQUARE);
    // Never random colours.
    do
        m_eColSrc = RandomInt(COLOURS_FROM_IMAGE, COLOURS_FROM_PALETTE);
    while (m_eColSrc == COLOURS_RANDOM);
}

bool CStubbleBrush::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 5, 100, "Getting turpentine ...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    // The truncated diameter can be 0 for small widths; Dab then still tests the single centre
    // pixel.
    const int d0 = static_cast<int>(PercentOfDiagonal(m_WidthPcent, src.Size()));
    SetPercent(ctx.progress, 0, 5, 100, "Stubbling...");
    // A negative count draws nothing, and a count of 0 never reaches the progress division.
    const int n = std::max(0, m_iNumStrokes);
    for (int i = 0; i < n; ++i) {
        const int x = RandomInt(0, w - 1);
        const int y = RandomInt(0, h - 1);
        const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
        Dab(dst, aa, x, y, RGB(p[2], p[1], p[0]), d0);
        // The fraction runs 0..99 as i goes 0..n-1 and is mapped into the 5..100 band.
        SetPercent(ctx.progress, 5, 100, static_cast<int>(i * 100LL / n));
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}

void CStubbleBrush::Dab(CDADC& dst, int aa, int x, int y, COLORREF c, int d0) const {
    // For example, d0 = 30 gives d in 30..40 and r in 15..20.
    const int d = RandomInt(d0, d0 * 4 / 3);
    const int r = d / 2;
    COLORREF col = c;
    if (m_eColSrc == COLOURS_RANDOM)
        col = RandomColour();
    else if (m_eColSrc == COLOURS_FROM_PALETTE)
        col = NearestPaletteColour(c, m_Colors, 36);
    col = WobbleColor(col, 0.08);
    const std::uint8_t cb = GetBValue(col), cg = GetGValue(col), cr = GetRValue(col);
    // Dab coordinates are source pixels, so the clip limits are the output size divided by the
    // level.
    const int W = dst.Width() / aa, H = dst.Height() / aa;
    // Each candidate pixel draws once, painted or not, so the random sequence
    // does not depend on clipping.
    auto paint = [&](int u, int v) {
        // The random draw comes before the bounds test, and higher solidity leaves fewer gaps in
        // the dab.
        if (RandomInt(0, 100) < m_iSolidity && u >= 0 && v >= 0 && u < W && v < H)
            PutBlock(dst, u, v, aa, cb, cg, cr);
    };
    if (m_eBrushType == BRUSH_ROUND) {
        // The radius test uses integer division: for d = 5, r = 2 and d*d/4 = 6, so (2,1) at 5 is
        // painted but the corner (2,2) at 8 is not.
        for (int i = -r; i <= r; ++i)
            for (int j = -r; j <= r; ++j)
                if (i * i + j * j <= d * d / 4) paint(x + i, y + j);
    } else if (m_eBrushType == BRUSH_SQUARE) {
        // A square of side 2r; a dab under two pixels still tests its own
        // pixel, as the round tip does, rather than painting nothing.
        if (r == 0) {
            paint(x, y);
            return;
        }
        // The half-open ranges cover x-r..x+r-1, so for r = 3 the square spans x-3..x+2 and leans
        // up-left of the centre.
        for (int u = x - r; u < x + r; ++u)
            for (int v = y - r; v < y + r; ++v)
                paint(u, v);
    }
}
