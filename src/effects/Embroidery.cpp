/*
 * Renders a picture as satin embroidery on woven cloth. A force field taken from the source does
 * three jobs: a blurred copy picks which cells of a square grid get stitched, another blurred copy
 * sets the direction of the stitches, and per-cell means set their brightness. The background is
 * painted, given a weave and aged, and then each chosen cell gets two parallel stitches. Every
 * stitch is also written to the vector output. An optional herringbone frame is added last. The
 * age setting drives yellowing, stains, and missing and frayed stitches.
 */
#include "Embroidery.h"

#include "EffectHelpers.h"
#include "Grid.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// These match, in order, the status strings passed to SetPercent as Apply moves through its
// stages.
const char* const STATUS_TEXTS[] = {"Licking the thread...", "Background...",
                                    "Needling the cloth...", nullptr};
const char* const STAGE_TEXTS[] = {"Threading the needle...", nullptr};

const CFilterInfo INFO = {.iDialogId = 230,
                          .pszDialogCaption = "Embroidery settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

// Sets m_bHasVectorOutput, matching the ctx.psOp writes in Apply, before the table defaults are
// applied.
CEmbroidery::CEmbroidery() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CEmbroidery::Info() const {
    return INFO;
}

void CEmbroidery::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bBordered", m_bBordered, false).Caption("Bordered");
    // The range matches the clamp applied to m_iNumXTiles in Apply.
    t.UInt("m_iNumXTiles", m_iNumXTiles, 125).Caption("Number of XTiles").UiRange(20, 400);
    // Below one percent nothing is stitched at all.
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(1, 100);
    t.UInt("m_iAge", m_iAge, 50).Caption("Age").UiRange(0, 100);
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Fore Color");
}

// Picks values inside narrower ranges than the dialog allows; about 40 percent of the time the
// picture gets a border.
void CEmbroidery::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_iNumXTiles = unsigned(RandomInt(60, 200));
    m_iAreaPcent = unsigned(RandomInt(35, 85));
    m_iAge = unsigned(RandomInt(0, 80));
    m_bBordered = RandomInt(1, 100) <= 40;
    const bool bWhite = RandomBool();
    m_colFore = bWhite ? RGB(255, 255, 255) : ScaleColour(RandomColour(), 1.3);
    // The cloth contrasts with the thread, and is never the photo.
    m_Bkg = CBkg();
    // Bright thread gets dark cloth. For example, white thread has a luma above 128, so the cloth
    // is a random colour at 0.35 of its strength; darker thread gets a fixed pale cloth.
    const COLORREF cloth =
        Luma(m_colFore) > 128 ? ScaleColour(RandomColour(), 0.35) : RGB(230, 220, 195);
    // Both background colours are the same, so the cloth is a single flat colour.
    m_Bkg.m_col1 = m_Bkg.m_col2 = cloth;
    hsv.SetInvert(RandomBool());
}

bool CEmbroidery::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    // W and H are the output size; the code maps source coordinates to output coordinates by
    // multiplying by aa.
    const int w = sz.cx, h = sz.cy, aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetStatusText(ctx.progress, "Threading the needle...");
    SetPercent(ctx.progress, 0, 10, 0, "Licking the thread...");
    CFieldHold ff;
    ff.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    // If no field can be had, nothing has been drawn yet.
    if (!ff.pFF) return false;
    // Both factors are widened before they are multiplied, so a large picture cannot overflow int.
    const std::size_t n = std::size_t(w) * std::size_t(h);

    // Stitch cells of at least three pixels of the original.
    const int nTiles = std::max(4, std::min(int(std::clamp(m_iNumXTiles, 20u, 400u)), w / 3));
    // For example, w = 300 with 125 tiles asked for gives min(125, 100) = 100 tiles, because w/3 =
    // 100. A picture only 10 pixels wide still gets 4 tiles.
    const CSquareGrid grid(sz, nTiles);
    const int nx = int(grid.Nx()), ny = int(grid.Ny());
    // Source pixels per cell across; 300 / 100 gives 3.
    const double cellSrc = double(w) / nx;
    // Stitches of one region run parallel: their direction comes from a
    // broadly blurred copy of the field, not from every pixel's own slope.
    std::vector<float> vDir(ff.pFF, ff.pFF + n);
    BoxBlur(vDir.data(), sz, 1, std::max(1, int(std::lround(PercentOfDiagonal(1.5, sz)))), 2);
    // The stitched area on a map smoothed over about a cell, so single bright
    // cells leave no stray stitches.
    std::vector<float> vArea(ff.pFF, ff.pFF + n);
    BoxBlur(vArea.data(), sz, 1, std::max(1, int(std::lround(0.6 * cellSrc))), 2);
    const double dShare = std::clamp(m_iAreaPcent, 1u, 100u) / 100.0;
    // At 100 percent the level is -1, which every blurred value clears, so every cell is stitched.
    const float fLevel = dShare >= 1 ? -1.0f : LevelFromTop(vArea, dShare);
    CValueNoise noise(10, 10, 4);

    SetPercent(ctx.progress, 10, 30, 0, "Background...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    WriteVectorBackground(ctx.psOp, m_Bkg, dst.Size());
    // The weave, and with age a yellowing and stains.
    const double A = std::clamp(m_iAge, 0u, 100u) / 100.0;
    // Every third source row and column is darkened to 0.94 to form the weave. Noise above 1 -
    // 0.4A stains a pixel to 0.88. Each channel, in blue, green, red order, is pulled towards a
    // fixed yellowed tone by t = 0.35A. At A = 0.5, t = 0.175 and the stain threshold is 0.8; at A
    // = 0 only the weave is applied.
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* p = dst.Row(Y);
        const bool bRow = (Y / aa) % 3 == 0;
        for (int X = 0; X < W; ++X, p += 3) {
            double f = (bRow || (X / aa) % 3 == 0) ? 0.94 : 1.0;
            if (A > 0 && noise.At((X + 0.5) / W, (Y + 0.5) / H) > 1 - 0.4 * A) f *= 0.88;
            const double t = 0.35 * A;
            p[0] = Clamp8(f * ((1 - t) * p[0] + t * 140));
            p[1] = Clamp8(f * ((1 - t) * p[1] + t * 185));
            p[2] = Clamp8(f * ((1 - t) * p[2] + t * 205));
        }
        if (ctx.AbortRequested()) return false;
    }

    SetPercent(ctx.progress, 30, 100, 0, "Needling the cloth...");
    std::vector<COLORREF> vCols;
    std::vector<std::uint8_t> vVals;
    CellMeans(src, ff.pFF, grid, vCols, vVals);
    // For example, W = 1000 and nx = 100 give s = 10 and a stitch width of about 4.5.
    const double s = double(W) / nx;             // the cell side in the output
    const double sw = s / 2.2;                   // a stitch's width
    const COLORREF colAged = RGB(200, 180, 130); // old thread yellows
    const COLORREF colHole = ScaleColour(m_Bkg.m_col1, 0.55);
    // Paints a darker body line and then a thinner, brighter line offset up and to the left. Both
    // go to the vector output in the same order. Needle holes are drawn at both ends only when a
    // cell is at least 8 output pixels wide.
    auto stitch = [&](gdi::CPointF a, gdi::CPointF b, COLORREF col, double dw) {
        const gdi::CPointF body[2] = {a, b};
        PaintPolyline(dst, body, 2, dw, ScaleColour(col, 0.7), nullptr);
        // The sheen sits towards the light, up and to the left.
        const double o = 0.12 * dw;
        const gdi::CPointF hi[2] = {{a.x - o, a.y - o}, {b.x - o, b.y - o}};
        PaintPolyline(dst, hi, 2, dw / 2.5, ScaleColour(col, 1.15), nullptr);
        ctx.psOp.SetRGBColor(ScaleColour(col, 0.7));
        ctx.psOp.SetLineWidth(dw);
        ctx.psOp.WriteLine(a.x, a.y, b.x, b.y);
        ctx.psOp.SetRGBColor(ScaleColour(col, 1.15));
        ctx.psOp.SetLineWidth(dw / 2.5);
        ctx.psOp.WriteLine(hi[0].x, hi[0].y, hi[1].x, hi[1].y);
        if (s >= 8) { // needle holes, where they can be seen
            const double r = 0.1 * dw;
            std::vector<gdi::CRowSpan> vSpans;
            for (const gdi::CPointF& e : body)
                gdi::RasteriseRoundBox(e.x - r, e.y - r, e.x + r, e.y + r, r, r, 0, H, vSpans);
            dst.GetDC()->FillSpans(vSpans, colHole);
        }
    };
    for (int j = 0; j < ny; ++j) {
        // Each row starts out vertical, so a flat region at the row's start gets upright stitches.
        double dPrev = HALF_PI;
        for (int i = 0; i < nx; ++i) {
            const CRealPoint c = grid.GetRealCellCentre(i, j);
            const double vArea_ = MapBilinear(vArea.data(), sz, 1, 0, c.x - 0.5, c.y - 0.5);
            if (vArea_ < fLevel) continue;
            // Along the contours; where the picture is flat, the row's last
            // direction carries on.
            const double gx = (MapBilinear(vDir.data(), sz, 1, 0, c.x + cellSrc - 0.5, c.y - 0.5) -
                               MapBilinear(vDir.data(), sz, 1, 0, c.x - cellSrc - 0.5, c.y - 0.5)) /
                              (2 * cellSrc);
            const double gy = (MapBilinear(vDir.data(), sz, 1, 0, c.x - 0.5, c.y + cellSrc - 0.5) -
                               MapBilinear(vDir.data(), sz, 1, 0, c.x - 0.5, c.y - cellSrc - 0.5)) /
                              (2 * cellSrc);
            double th;
            // The gradient is a central difference taken one cell to either side. Adding a quarter
            // turn to it lays the stitch along the contour, with a jitter of up to 4 degrees.
            if (std::hypot(gx, gy) < 0.15)
                th = dPrev + DegToRad(RandomReal(-3, 3));
            else
                th = std::atan2(gy, gx) + HALF_PI + DegToRad(RandomReal(-4, 4));
            dPrev = th;
            const int v = vVals[std::size_t(j) * std::size_t(nx) + std::size_t(i)];
            // Cell value 0 gives 0.5 of the thread colour and 255 gives 1.1.
            COLORREF col = ScaleColour(m_colFore, 0.5 + 0.6 * v / 255);
            col = MixColours(0.4 * A, colAged, col);
            // Satin shimmers by the direction of its stitches.
            const double cs = std::cos(th + PI / 4);
            // The factor ranges from 0.78, at th = π/4, up to 1.10, at th = -π/4.
            col = ScaleColour(col, 0.78 + 0.32 * cs * cs);
            const double ux = std::cos(th), uy = std::sin(th);
            const double X = c.x * aa, Y = c.y * aa;
            // Two stitches sit a quarter cell either side of the centre. Each has a half-length of
            // about 1.1 cells, so neighbouring cells overlap. At A = 1, about 8 percent of
            // stitches are missing and about 3 percent fray. A frayed strand is still drawn even
            // when its stitch is missing.
            for (int k = -1; k <= 1; k += 2) {
                const double len = 2.2 * s * RandomReal(0.85, 1.15) / 2;
                const bool bMissing = RandomReal(0, 1) < A / 12;
                const bool bFrayed = RandomReal(0, 1) < A / 30;
                const double ox = -uy * k * s / 4, oy = ux * k * s / 4;
                const gdi::CPointF a{X + ox - ux * len, Y + oy - uy * len};
                const gdi::CPointF b{X + ox + ux * len, Y + oy + uy * len};
                if (!bMissing) stitch(a, b, col, sw);
                if (bFrayed) {
                    const double fa = th + RandomReal(-1, 1);
                    stitch(b, {b.x + std::cos(fa) * 0.6 * s, b.y + std::sin(fa) * 0.6 * s}, col,
                           0.5 * sw);
                }
            }
        }
        // Progress and the abort request are checked once per row; already-drawn stitches stay on
        // an abort.
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 30, 100, j * 100 / ny);
    }
    if (m_bBordered && !ctx.AbortRequested()) {
        // A herringbone frame two cells in: V stitches a cell apart on each side.
        const double x0 = 2 * s, y0 = 2 * s, x1 = W - 2 * s, y1 = H - 2 * s;
        const COLORREF col = MixColours(0.4 * A, colAged, m_colFore);
        auto side = [&](double ax, double ay, double bx, double by) {
            const double L = std::hypot(bx - ax, by - ay);
            // A side shorter than one cell gets no V.
            if (L < s) return;
            const double ux = (bx - ax) / L, uy = (by - ay) / L, px = -uy * s / 2, py = ux * s / 2;
            // Each V spans one cell. The epsilon keeps a final full step that rounding would
            // otherwise drop.
            for (double t = 0; t + s <= L + 1e-9; t += s) {
                const gdi::CPointF p0{ax + ux * t + px, ay + uy * t + py};
                const gdi::CPointF p1{ax + ux * (t + s / 2) - px, ay + uy * (t + s / 2) - py};
                const gdi::CPointF p2{ax + ux * (t + s) + px, ay + uy * (t + s) + py};
                stitch(p0, p1, col, sw);
                stitch(p1, p2, col, sw);
            }
        };
        // The frame is drawn only when the two-cell insets leave it a positive size.
        if (x1 > x0 && y1 > y0) {
            side(x0, y0, x1, y0);
            side(x1, y0, x1, y1);
            side(x1, y1, x0, y1);
            side(x0, y1, x0, y0);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
