/*
 * Renders the photo as a paper collage and draws the result twice, into the raster DC and into the
 * vector output psOp. Apply first builds a force field from the source and paints a fibred
 * gradient paper. It then splits the picture into a square grid and reads each cell's mean colour
 * and field value. For each cell it lays a tilted, shadowed square and a cut-out shape sized by
 * that value, then adds glue smears. Last, it traces crayon lines along two levels of a reduced,
 * smoothed copy of the field and hatches the darkest cells. Each stage checks for an abort and
 * returns false if one is requested.
 */
#include "Banya.h"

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

// The order matters to Apply's switch: 0 square, 2 diamond and 3 triangle have their own cases, 1
// falls to the circle default, and 4 picks one of 0 to 3 for each cell.
const char* const SHAPE_LABELS[] = {"Square", "Circle", "Diamond", "Triangle", "Mixed", nullptr};

const char* const STATUS_TEXTS[] = {"Preparing paper...", nullptr};
// These are the texts that Apply passes to SetStatusText, in the same order.
const char* const STAGE_TEXTS[] = {"Preparing Glue...", "Sticky bits...", "Crayon...", nullptr};

const CFilterInfo INFO = {.iDialogId = 186,
                          .pszDialogCaption = "Banya Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CBanya::CBanya() {
    // Apply writes fills and lines to ctx.psOp as well as to the raster DC.
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CBanya::Info() const {
    return INFO;
}

void CBanya::Describe(CParamTable& t) {
    t.Colour("m_colBkg1", m_colBkg1, RGB(255, 0, 0)).Caption("Background 1 Color");
    t.Colour("m_colBkg2", m_colBkg2, RGB(0, 155, 155)).Caption("Background 2 Color");
    t.Colour("m_colEven", m_colEven, RGB(0, 255, 255)).Caption("Even Color");
    t.Colour("m_colOdd", m_colOdd, RGB(0, 255, 0)).Caption("Odd Color");
    t.Colour("m_colShape", m_colShape, RGB(255, 0, 255)).Caption("Shape Color");
    t.UInt("m_ixGrids", m_ixGrids, 10).Caption("X Grids").UiRange(4, 60);
    // Index 1 in SHAPE_LABELS, so the default cut-out is a circle.
    t.Enum("m_eShape", m_eShape, 1).Caption("Shape").Labels(SHAPE_LABELS);
    // A fraction of the square: below a tenth the cut-outs vanish, above one
    // they outgrow their paper.
    t.Real("m_ShapeSize", m_ShapeSize, 0.8).Caption("Shape Size").UiRange(0.1, 1);
}

void CBanya::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_colBkg1 = ScaleColour(RandomColour(), 1.2);
    // Each pair of colours is made to contrast: the two paper ends, and the even and odd chequer
    // squares.
    m_colBkg2 = ContrastColour(m_colBkg1);
    m_colEven = ScaleColour(RandomColour(), 1.3);
    m_colOdd = ContrastColour(m_colEven);
    m_colShape = ScaleColour(RandomColour(), 1.5);
    // A random count from 6 to 24, inside the 4 to 60 range the dialog allows.
    m_ixGrids = unsigned(RandomInt(6, 24));
    m_eShape = RandomInt(0, 4);
    m_ShapeSize = RandomReal(0.5, 0.95);
    hsv.SetSmooth(RandomInt(2, 4));
}

namespace {

// A colour's channels times f, capped.
COLORREF Times(COLORREF c, double f) {
    // Used to scale colours up as well as down, so a factor above 1 may push channels to the cap.
    return RGB(Clamp8(GetRValue(c) * f), Clamp8(GetGValue(c) * f), Clamp8(GetBValue(c) * f));
}

} // namespace

bool CBanya::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy;
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 10, 0, "Preparing paper...");
    CFieldHold ff;
    // CFieldHold owns the field; if it cannot be made, Apply returns false before drawing
    // anything.
    ff.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!ff.pFF) return false;

    // Paper: a gradient from top to bottom with fibres in it.
    CValueNoise fibres(40, 8, 3);
    for (int Y = 0; Y < H; ++Y) {
        // Each row takes one colour, mixed by the row centre's fraction of the height.
        const COLORREF c = MixColours((Y + 0.5) / H, m_colBkg2, m_colBkg1);
        std::uint8_t* p = dst.Row(Y);
        for (int X = 0; X < W; ++X, p += 3) {
            // If the noise runs from 0 to 1, f spans 0.95 to 1.05, so the fibres change brightness
            // by at most 5%.
            const double f = 0.95 + 0.1 * fibres.At((X + 0.5) / W, (Y + 0.5) / H);
            // The rows store bytes as blue, green, red.
            p[0] = Clamp8(GetBValue(c) * f), p[1] = Clamp8(GetGValue(c) * f),
            p[2] = Clamp8(GetRValue(c) * f);
        }
        if (ctx.AbortRequested()) return false;
    }
    // The vector output gets a flat background in colour 1, not the gradient.
    ctx.psOp.FillRect({0, 0}, {W, H}, m_colBkg1);

    SetStatusText(ctx.progress, "Preparing Glue...");
    const CSquareGrid grid(sz, int(std::clamp(m_ixGrids, 4u, 60u)));
    std::vector<COLORREF> vCols;
    std::vector<std::uint8_t> vVals;
    // Fills one mean colour and one field value per cell, indexed as j times nx plus i.
    CellMeans(src, ff.pFF, grid, vCols, vVals);
    const int nx = int(grid.Nx()), ny = int(grid.Ny());
    // Cell sizes are in destination pixels, and s is the shorter side so that shapes fit the cell.
    // For example W 800, H 600, nx 10 and ny 8 give cw 80, ch 75 and s 75.
    const double cw = double(W) / nx, ch = double(H) / ny, s = std::min(cw, ch);

    SetStatusText(ctx.progress, "Sticky bits...");
    const double dSize = std::clamp(m_ShapeSize, 0.1, 1.0);
    std::vector<gdi::CRowSpan> vSpans;
    std::vector<POINT> vPts;
    // Draws one contour into both outputs in the same colour, reusing the span and point buffers
    // across calls.
    auto fill = [&](const gdi::CContour& c, COLORREF col) {
        ContourSpans(c, H, vSpans);
        dst.GetDC()->FillSpans(vSpans, col);
        ContourPoints(c, vPts);
        ctx.psOp.SetRGBColor(col);
        ctx.psOp.FillPolygon(vPts.data(), int(vPts.size()));
    };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const std::size_t k = std::size_t(j) * std::size_t(nx) + std::size_t(i);
            const int m = vVals[k];
            // The photo's colour brought to the field's tone, so a dark photo
            // still makes a bright collage.
            const COLORREF c0 = vCols[k];
            // Rescales the mean so its luma meets the field value. For example, luma 40 and m 120
            // give a factor of 136 over 56, about 2.4; the 16 keeps a black cell from dividing by
            // zero.
            const COLORREF mean = Times(c0, (m + 16.0) / (Luma(c0) + 16.0));
            // The chequer's paper itself follows the light.
            const COLORREF paper =
                Times((i + j) & 1 ? m_colOdd : m_colEven, 0.45 + 0.75 * m / 255.0);
            const COLORREF colSquare = MixColours(0.5, mean, paper);
            const double ang = DegToRad(RandomReal(-5, 5));
            const CRealPoint c{(i + 0.5) * cw + RandomReal(-0.04, 0.04) * cw,
                               (j + 0.5) * ch + RandomReal(-0.04, 0.04) * ch};
            // 0.9 s over root 2 means that, if the radius reaches a corner, the square's side is
            // 0.9 s.
            const double r = 0.9 * s / std::sqrt(2.0);
            // The shadow is the same square nudged down and right and blended black at 70. It goes
            // into the raster only, and before the square so that the square covers it.
            ContourSpans(RegularShape(EShape::Square, {c.x + 0.03 * s, c.y + 0.04 * s}, r, ang), H,
                         vSpans);
            BlendSpans(dst, vSpans, RGB(0, 0, 0), 70);
            fill(RegularShape(EShape::Square, c, r, ang), colSquare);
            // The cut-out grows with the light it stands for.
            const double t = Tone(m, m_colShape, colSquare);
            // If t is in 0 to 1, the size runs from 0.35 to 1 of dSize times 0.9 s. For example
            // dSize 0.8, s 75 and t 0.5 give about 36.5.
            const double a = dSize * 0.9 * s * (0.35 + 0.65 * t);
            int eShape = std::clamp(m_eShape, 0, 4);
            // Mixed mode rolls a new shape for each cell.
            if (eShape == 4) eShape = RandomInt(0, 3);
            const COLORREF colCut = MixColours(0.5, m_colShape, mean);
            switch (eShape) {
            case 0:
                fill(RegularShape(EShape::Square, c, a / std::sqrt(2.0) * 0.9, ang), colCut);
                break;
            case 2:
                fill(RegularShape(EShape::Diamond, c, a / 2, ang), colCut);
                break;
            case 3:
                fill(RegularShape(EShape::Triangle, {c.x, c.y + 0.08 * a}, a / 1.9, ang), colCut);
                break;
            default:
                fill(EllipsePoly(c, a / 2, a / 2, ang, 32), colCut);
                break;
            }
            // Glue smears catch the light.
            for (int g = 0; g < 2; ++g) {
                const CRealPoint gc{c.x + RandomReal(-0.3, 0.3) * s,
                                    c.y + RandomReal(-0.3, 0.3) * s};
                ContourSpans(EllipsePoly(gc, 0.22 * s, 0.06 * s, RandomReal(0, PI), 16), H, vSpans);
                BlendSpans(dst, vSpans, RGB(255, 255, 255), 40);
            }
        }
        if (ctx.AbortRequested()) return false;
        // This stage fills the progress from 10 to 70 as the rows of cells finish.
        SetPercent(ctx.progress, 10, 70, j * 100 / ny);
    }

    SetStatusText(ctx.progress, "Crayon...");
    // Bold waxy crayon along the photo's main outlines, traced on a reduced,
    // smoothed map so that it follows shapes and not grain.
    // A picture under 20 pixels a side is traced as it is.
    const bool bReduce = w >= 20 && h >= 20;
    // The map is a quarter of the source size but no less than 20 a side; a 60 by 400 picture
    // gives 20 by 100.
    const SIZE szMap = bReduce ? SIZE{std::max(20, w / 4), std::max(20, h / 4)} : sz;
    CFieldHold q;
    if (bReduce) {
        // The smoothing below works on q in place, so ff keeps the unsmoothed field.
        q.pFF = CreateResizedForceField(ff.pFF, sz, szMap);
    } else if ((q.pFF = AcquireForceFieldRam(sz)) != nullptr) {
        // The same size needs no resample, so the field is copied whole.
        std::copy(ff.pFF, ff.pFF + std::size_t(w) * std::size_t(h), q.pFF);
    }
    if (!q.pFF) return false;
    SmoothForceField(q.pFF, szMap, 3, ctx.progress);
    if (!q.pFF) return false;
    // Picks the lowest-luma colour of the five and darkens it to 35% for the crayon.
    COLORREF colDark = m_colBkg1;
    for (COLORREF c : {m_colBkg2, m_colEven, m_colOdd, m_colShape})
        if (Luma(c) < Luma(colDark)) colDark = c;
    colDark = ScaleColour(colDark, 0.35);
    // The pen is at least the whole-number scale from source to destination, or 0.45% of the
    // diagonal if that is larger.
    const double pw = std::max(1.0 * (W / w), PercentOfDiagonal(0.45, dst.Size()));
    // Scale from map cells to destination pixels.
    const double fx = double(W) / szMap.cx, fy = double(H) / szMap.cy;
    // One salt per run fixes the grain pattern of the wax for all strokes.
    const std::uint32_t salt = std::uint32_t(RandomInt(0, 32767));
    const std::size_t nMap = std::size_t(szMap.cx) * std::size_t(szMap.cy);
    ctx.psOp.SetRGBColor(colDark);
    ctx.psOp.SetLineWidth(pw);
    // Each stroke goes into the raster as a tapered band with grainy alpha and into the vector
    // output as a plain line of width pw.
    auto crayon = [&](gdi::CPointF a, gdi::CPointF b) {
        vSpans.clear();
        const gdi::CPointF path[2] = {a, b};
        AppendTaperedSpans(path, 2, pw, pw, 0, H, vSpans);
        for (const gdi::CRowSpan& sp : vSpans) {
            // Clips each span to the width before the row pointer is advanced.
            const int x0 = std::max(0, int(sp.x0)), x1 = std::min(W, int(sp.x1));
            std::uint8_t* p = dst.Row(sp.y) + std::size_t(std::max(x0, 0)) * 3;
            for (int x = x0; x < x1; ++x, p += 3) {
                const int alpha =
                    int(220 * (0.55 + 0.45 * (HashNoise(salt, x, sp.y) >> 16) / 65535.0));
                BlendPixel(p, GetBValue(colDark), GetGValue(colDark), GetRValue(colDark), alpha,
                           EBlend::Over);
            }
        }
        ctx.psOp.WriteLine(a.x, a.y, b.x, b.y);
    };
    const double J = 0.3 * pw;
    // Two outlines are traced, one for each share level passed to LevelFromTop.
    for (double pct : {35.0, 70.0}) {
        const int L = LevelFromTop(q.pFF, nMap, pct);
        IsoSegments(q.pFF, szMap, L, [&](CRealPoint a, CRealPoint b) {
            // Segment ends sit at map cell centres and are scaled to the destination.
            const gdi::CPointF A{(a.x + 0.5) * fx, (a.y + 0.5) * fy},
                B{(b.x + 0.5) * fx, (b.y + 0.5) * fy};
            // Two passes, each jittered by up to 0.3 pw at both ends, thicken the line and roughen
            // it.
            for (int pass = 0; pass < 2; ++pass) {
                const double j0 = RandomReal(-J, J), j1 = RandomReal(-J, J), j2 = RandomReal(-J, J),
                             j3 = RandomReal(-J, J);
                crayon({A.x + j0, A.y + j1}, {B.x + j2, B.y + j3});
            }
        });
        if (ctx.AbortRequested()) return false;
        // After the first level the bar shows 40 of this 70 to 100 stage, and 80 after the second.
        SetPercent(ctx.progress, 70, 100, pct >= 70 ? 80 : 40);
    }
    // The darkest squares are hatched.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Only cells whose value is under 51 out of 255 are hatched.
            if (vVals[std::size_t(j) * std::size_t(nx) + std::size_t(i)] >= 51) continue;
            const double cx = (i + 0.5) * cw, cy = (j + 0.5) * ch;
            // Three parallel strokes, a quarter of s apart, run from the lower left to the upper
            // right of the cell centre.
            for (int k = -1; k <= 1; ++k) {
                const double o = k * 0.25 * s;
                crayon({cx - 0.3 * s + o, cy + 0.3 * s + o}, {cx + 0.3 * s + o, cy - 0.3 * s + o});
            }
        }
    SetPercent(ctx.progress, 0, 100, 101, "");
    // The result is false if an abort came after the last check.
    return !ctx.AbortRequested();
}
