/*
 * Turns the photo into a tinted frame of old film. Apply builds a force field from the source and
 * a selection, random when processing errors are on, and paints it through a table of tinted
 * greys. It then draws optional sprocket strips, random dirt, and vertical scratches with specks,
 * and finally shifts every byte by m_DarkBright * 100. The field is created before painting and
 * released once the drawing is done. The old pen and brush are restored after all the GDI drawing.
 * Sprocket strips narrow the x range the dirt and scratches fall in.
 */
#include "OldFilm.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/DrawingHelpers.h"
#include "engine/ForceField.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>

namespace {

const char* const STATUS_TEXTS[] = {"Filming...", nullptr};
const char* const STAGE_TEXTS[] = {"Developing...", nullptr};

const CFilterInfo INFO = {.iDialogId = 205,
                          .pszDialogCaption = "Old Film Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 0};

// Tone v printed in the tint, per channel v * tint / 255.
COLORREF TintedGrey(int v, COLORREF tint) {
    // For example, v 128 in tint (255, 200, 100) gives (128, 100, 50).
    return RGB(v * GetRValue(tint) / 255, v * GetGValue(tint) / 255, v * GetBValue(tint) / 255);
}

} // namespace

COldFilm::COldFilm() {
    SetTableDefaults();
}

const CFilterInfo& COldFilm::Info() const {
    return INFO;
}

void COldFilm::Describe(CParamTable& t) {
    t.Bool("m_bProcErrs", m_bProcErrs, true).Caption("Film processiong errors");
    t.Bool("m_bSprockets", m_bSprockets, false).Caption("Sprockets");
    t.Colour("m_colTint", m_colTint, RGB(255, 255, 255)).Caption("Tint");
    t.UInt("m_iDirt", m_iDirt, 75).Caption("Dirtiness of film").UiRange(0, 300);
    // Presets may darken as well as brighten.
    t.Real("m_DarkBright", m_DarkBright, 0.5).Caption("Darken - Brighten").UiRange(-1, 1);
    t.UInt("m_iVertScratches", m_iVertScratches, 20).Caption("Vertical scratches").UiRange(0, 100);
}

void COldFilm::AutoChoose(CHsvSelection&, SIZE) {
    m_iDirt = static_cast<unsigned>(RandomInt(75, 150));
    m_bSprockets = RandomBool();
    m_bProcErrs = RandomBool();
    m_DarkBright = RandomReal(0.45, 0.55);
    // Scratches are always chosen with sprockets; otherwise usually.
    if (m_bSprockets || RandomInt(0, 100) < 95)
        m_iVertScratches = static_cast<unsigned>(RandomInt(20, 40));
    else
        m_iVertScratches = 0;
    // Each tint channel falls in 220 to 255, so the tint stays near white.
    const int r = 220 + RandomInt(0, 35);
    const int g = 220 + RandomInt(0, 35);
    const int b = 220 + RandomInt(0, 35);
    m_colTint = RGB(r, g, b);
}

bool COldFilm::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 100, "Filming...");
    // A copy, so a random selection for processing errors leaves ctx.hsv unchanged.
    CHsvSelection hsv = ctx.hsv;
    if (m_bProcErrs) {
        // Badly processed film: tones measured against a random colour.
        hsv.ChooseRandom(50, false);
        hsv.SetSmooth(RandomInt(0, 2));
    }
    std::uint8_t* pFF = CreateForceField(&src, hsv, ctx.progress);
    // A failed field ends the effect with no output beyond what is already drawn.
    if (!pFF) return false;
    SetPercent(ctx.progress, 0, 5, 100);
    SetStatusText(ctx.progress, "Developing...");

    COLORREF table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = TintedGrey(v, m_colTint);
    PaintFieldThroughTable(dst, pFF, src.Size(), aa, table, ctx, 10, 70, nullptr);

    gdi::CDC* pDC = dst.GetDC();
    const gdi::CPen penOld = pDC->GetPen();
    const gdi::CBrush brushOld = pDC->GetBrush();
    gdi::CPen pen;
    gdi::CBrush brush;
    // Each sprocket strip is a tenth of the output width.
    const int s = W / 10;
    int iLeft = 0, iRight = W;
    if (m_bSprockets && !ctx.AbortRequested()) {
        // One draw picks tint strips with black holes, or black strips with tint holes.
        const bool o = RandomBool();
        const COLORREF colStrip = o ? m_colTint : RGB(0, 0, 0);
        pDC->FillSolidRect(0, 0, s, H, colStrip);
        pDC->FillSolidRect(W - s, 0, s, H, colStrip);
        const COLORREF colHole = o ? RGB(0, 0, 0) : m_colTint;
        SetPenAndBrush(pen, gdi::PS_SOLID, 1, colHole, brush, colHole, pDC);
        // Hole height is a third of the strip, and 2 when the strip is under 9 pixels. The gap is
        // half the hole height, again at least 2. For example, a 30-pixel strip gives 10-pixel
        // holes 5 apart.
        const int hh = s / 3 < 3 ? 2 : s / 3;
        const int e = s / 5;
        const int g = hh / 2 < 3 ? 2 : hh / 2;
        // One hole more than fits, so the column runs past the bottom edge.
        const int nHoles = H / (hh + g) + 1;
        int y = g / 2;
        for (int i = 0; i < nHoles; ++i, y += hh + g) {
            pDC->RoundRect(e, y, s - e, y + hh, e, e);
            pDC->RoundRect(W + e - s, y, W - e, y + hh, e, e);
        }
        iLeft = s;
        iRight = W - s;
    }

    // Dirt: hairs, specks and short streaks, sized from the frame's width.
    SetPenAndBrush(pen, gdi::PS_SOLID, aa, RGB(0, 0, 0), brush, RGB(0, 0, 0), pDC);
    // The pen width carries over between marks. A speck uses the width of the last hair or streak,
    // or aa before any.
    int iWidth = aa;
    // Widths and radii scale with the output width. For example, W 1100 gives widths 2 to 3 and
    // radii 0 to 2.
    const int w1 = W / 550, w2 = W / 300, r1 = W / 1550, r2 = W / 500;
    // Four marks per unit of dirt; the default 75 gives 300.
    const int nMarks = 4 * static_cast<int>(m_iDirt);
    for (int i = 0; i < nMarks && !ctx.AbortRequested(); ++i) {
        const int x = RandomInt(iLeft, iRight);
        const int y = RandomInt(0, H - 1);
        if (RandomInt(0, 100) >= 96) { // a hair
            const int sx = RandomInt(4 * aa, 30 * aa), sy = RandomInt(4 * aa, 30 * aa);
            const int xs = x + RandomInt(-sx, sx);
            const int ys = y + RandomInt(-sx, sx);
            const int xe = x + RandomInt(-sx, sx);
            const int ye = y + RandomInt(-sx, sx);
            const COLORREF c = TintedGrey(RandomInt(16, 64), m_colTint);
            iWidth = RandomInt(w1, w2);
            SetPenAndBrush(pen, gdi::PS_SOLID, iWidth, c, brush, c, pDC);
            pDC->Arc(x - sx / 2, y - sy / 2, x + sx / 2, y + sy / 2, xs, ys, xe, ye);
        } else if (RandomInt(0, 100) < 61) { // a speck
            const int r = RandomInt(r1, r2);
            const COLORREF c = TintedGrey(RandomInt(16, 128), m_colTint);
            SetPenAndBrush(pen, gdi::PS_SOLID, iWidth, c, brush, c, pDC);
            pDC->Ellipse(x - r, y - r, x + r, y + r);
        } else { // a streak
            iWidth = RandomInt(w1, w2);
            const COLORREF c = TintedGrey(RandomInt(16, 128), m_colTint);
            const int xe = x + RandomInt(-8 * aa, 8 * aa);
            const int ye = y + RandomInt(-8 * aa, 8 * aa);
            SetPenAndBrush(pen, gdi::PS_SOLID, iWidth, c, brush, c, pDC);
            pDC->MoveTo(x, y);
            pDC->LineTo(xe, ye);
        }
        SetPercent(ctx.progress, 75, 80, i * 100 / nMarks);
    }

    // Vertical scratches, each with a few specks beside it.
    if (m_iVertScratches > 0 && !ctx.AbortRequested()) {
        SetPenAndBrush(pen, gdi::PS_SOLID, aa, RGB(0, 0, 0), brush, RGB(0, 0, 0), pDC);
        // Specks spread up to 1/40 of the dirt range on either side of the scratch.
        const int step = (iRight - iLeft + 1) / 40;
        for (unsigned n = 0; n < m_iVertScratches && !ctx.AbortRequested(); ++n) {
            const int x = RandomInt(iLeft, iRight);
            // Ends may lie 10 pixels outside the frame, so a scratch can run off the top or
            // bottom.
            const int y1 = RandomInt(-10, H + 10);
            const int y2 = RandomInt(-10, H + 10);
            pDC->MoveTo(x, y1);
            pDC->LineTo(x, y2);
            const int k = RandomInt(0, 10);
            for (int j = 0; j < k; ++j) {
                const int px = RandomInt(x - step, x + step);
                const int py = RandomInt(y1 - step, y2 + step);
                // At aa 1 a speck is one pixel; otherwise it is an aa-sized ellipse.
                if (aa == 1)
                    pDC->SetPixel(px, py, RGB(0, 0, 0));
                else
                    pDC->Ellipse(px, py, px + aa, py + aa);
            }
        }
    }
    pDC->SelectPen(penOld);
    pDC->SelectBrush(brushOld);
    ReleaseForceFieldRam(pFF);

    // The whole frame brightened or darkened.
    const int t = static_cast<int>(m_DarkBright * 100);
    if (t != 0 && !ctx.AbortRequested()) {
        std::uint8_t shift[256];
        for (int v = 0; v < 256; ++v)
            shift[v] = static_cast<std::uint8_t>(KeepWithinRange(v + t, 0, 255));
        for (int y = 0; y < H; ++y) {
            std::uint8_t* p = dst.Row(y);
            for (int i = 0; i < 3 * W; ++i)
                p[i] = shift[p[i]];
            SetPercent(ctx.progress, 80, 100, y * 100 / H);
            if (ctx.AbortRequested()) break;
        }
    }
    SetStatusText(ctx.progress, "");
    return !ctx.AbortRequested();
}
