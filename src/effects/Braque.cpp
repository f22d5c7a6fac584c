/*
 * Turns the photo into overlapping flat planes, in the manner of analytic cubism. Apply draws the
 * background and reads the HSV force field into vF. It keeps an integral image of the raw field
 * for the split test, then stretches vF in place and builds integral images of it and of the
 * source colours. A quadtree over the source picks leaf cells; each leaf becomes one rotated,
 * jittered quad or triangle, coloured from the three-stop ramp and the cell's mean colour, and the
 * planes are sorted largest first. A blurred ground from the stretched field goes under them, then
 * each plane is filled with edge shading and may carry dark line segments.
 */
#include "Braque.h"

#include "Cells.h"
#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Fetching the guitar...", "Cutting the planes...",
                                    "Shading the facets...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 321,
                          .pszDialogCaption = "George Braque Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .eMixRule = EMixRule::NoneOrGradient};

} // namespace

CBraque::CBraque() {
    SetTableDefaults();
}

const CFilterInfo& CBraque::Info() const {
    return INFO;
}

// Each setting is registered with its table name, default, limits and caption. Apply clamps the
// same values to the same limits again, so a value outside them is still held in range. m_Bkg adds
// its own entries after these.
void CBraque::Describe(CParamTable& t) {
    t.Real("m_QuadSizePcent", m_QuadSizePcent, 15.0).Limits(5, 25).Caption("Quad Size %");
    t.Real("m_LineWidthPcent", m_LineWidthPcent, 0.5).Limits(0, 1).Caption("Line Width %");
    t.Real("m_QuadWobblePcent", m_QuadWobblePcent, 2.5).Limits(0, 5).Caption("Quad Wobble %");
    t.Real("m_ColorWobblePcent", m_ColorWobblePcent, 25.0).Limits(0, 50).Caption("Color Wobble %");
    t.Real("m_ShadePcent", m_ShadePcent, 7.5).Limits(0, 15).Caption("Shade %");
    t.Real("m_ShadeStrength", m_ShadeStrength, 0.5).Limits(0, 1).Caption("Shade Strength");
    t.Colour("m_BaseColor", m_BaseColor, RGB(121, 79, 47)).Caption("Base Color");
    m_Bkg.Describe(t);
}

namespace {

// One plane of the picture: its corners (destination pixels), colour, the
// edges it is shaded along, its shade width and which edges carry a line.
struct CPlane {
    gdi::CContour pts;
    COLORREF col = 0;
    // Absolute shoelace area in destination pixels squared, used only to order the planes.
    double area = 0;
    // Width of the darkened band along the shaded edges, in destination pixels.
    double shadeW = 0;
    // Index of the first shaded edge, which runs from pts[shadeEdge] to the next corner; with
    // bTwoEdges the following edge is shaded too.
    int shadeEdge = 0;
    bool bTwoEdges = false;
    std::vector<double> vOvershoot; // per edge: < 0 no line, else how far it runs on
};

// A cell of the quadtree over the source: split while its tones vary.
struct CCell {
    // Top-left corner and side are in source pixels; depth counts the splits that made the cell, 0
    // for a root.
    int x, y, side, depth;
};

} // namespace

// All ranges lie inside the limits set in Describe. The base colour is one of five preset colours
// picked by index and then wobbled slightly. The background is reset to its defaults, and only its
// first colour is changed, to a darker scale of the base.
void CBraque::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_QuadSizePcent = RandomReal(8.0, 20.0);
    m_LineWidthPcent = RandomReal(0.15, 0.7);
    m_QuadWobblePcent = RandomReal(0.5, 4.0);
    m_ColorWobblePcent = RandomReal(5.0, 35.0);
    m_ShadePcent = RandomReal(3.0, 12.0);
    m_ShadeStrength = RandomReal(0.3, 0.8);
    static const COLORREF BASES[] = {RGB(121, 79, 47), RGB(150, 112, 62), RGB(108, 112, 92),
                                     RGB(96, 100, 112), RGB(132, 120, 96)};
    m_BaseColor = WobbleColor(BASES[RandomInt(0, 4)], 0.05);
    m_Bkg = CBkg();
    m_Bkg.m_col1 = ScaleColour(m_BaseColor, 0.4);
    hsv.SetSmooth(2);
    hsv.SetInvert(false);
}

bool CBraque::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 10, 0, "Fetching the guitar...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    std::vector<std::uint8_t> vF;
    // vF holds one byte per source pixel, as the integral images built over src.Size() require.
    // When the copy fails, Apply returns false before any plane work.
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vF)) return false;
    // Tones spread over the whole range, so dark and pale photos give the
    // same light and dark masses.
    // The split test reads the field as it is (a stretched one splits
    // nearly every cell and the subject drowns in shards).
    const CIntegralImage satRaw(vF.data(), src.Size(), true);
    std::uint8_t tone[256];
    // The table is built from the field's own levels and then applied in place to every byte of
    // vF, so satF and everything after it see the stretched tones.
    ToneStretchTable(vF.data(), vF.size(), tone);
    for (std::uint8_t& v : vF)
        v = tone[v];
    // satF gives the mean stretched tone of a cell and satRgb its mean photo colour; both are read
    // over the cell's source rectangle.
    const CIntegralImage satF(vF.data(), src.Size(), false), satRgb(src);
    if (ctx.AbortRequested()) return false;

    SetPercent(ctx.progress, 10, 25, 0, "Cutting the planes...");
    const double diag = PercentOfDiagonal(1.0, src.Size());
    // This is the root cell side in source pixels. If diag is 12.5, the default 15% gives
    // int(187.5 + 0.5) = 188. The floor of 2 keeps a tiny image from getting a zero-size grid,
    // which would never advance the loops below.
    const int root = std::max(2, int(std::clamp(m_QuadSizePcent, 5.0, 25.0) * diag + 0.5));
    std::vector<CCell> vLeaves, vStack;
    for (int y = 0; y < h; y += root)
        for (int x = 0; x < w; x += root)
            vStack.push_back({x, y, root, 0});
    // Quiet cells stay large; busy ones split, at most twice.
    while (!vStack.empty()) {
        const CCell c = vStack.back();
        vStack.pop_back();
        // A cell splits only when it is above depth 2's limit, has a side of at least 4 and has a
        // standard deviation of the raw field above 48, so one root gives at most 16 leaves.
        const double sd = std::sqrt(satRaw.Var(c.x, c.y, c.x + c.side, c.y + c.side));
        if (c.depth < 2 && c.side >= 4 && sd > 48) {
            const int hs = c.side / 2;
            // Children are pushed in reverse so the top-left one is popped first. Right-hand
            // children take side - hs, so an odd side of 7 gives a left column of 3 and a right
            // column of 4.
            for (int k = 3; k >= 0; --k)
                vStack.push_back({c.x + (k % 2) * hs, c.y + (k / 2) * hs, k % 2 ? c.side - hs : hs,
                                  c.depth + 1});
        } else {
            vLeaves.push_back(c);
        }
    }

    // Three axes are shared by the whole picture: one within 8 degrees of zero and two diagonals
    // of opposite slope. Each plane is turned to one of them, plus up to 5 degrees.
    const double axes[3] = {DegToRad(RandomReal(-8.0, 8.0)), DegToRad(RandomReal(30.0, 60.0)),
                            DegToRad(RandomReal(-60.0, -30.0))};
    const COLORREF base = m_BaseColor;
    // Dark, middle and light stops: 30% of the base, the base itself, and a mix of the base with a
    // fixed colour.
    const COLORREF ramp[3] = {ScaleColour(base, 0.3), base,
                              MixColours(0.55, RGB(236, 226, 200), base)};
    const double wobble = std::clamp(m_QuadWobblePcent, 0.0, 5.0) * diag;
    // The colour wobble is the percentage divided by 400, so the default 25% gives 0.0625.
    const double colWobble = std::clamp(m_ColorWobblePcent, 0.0, 50.0) / 400.0;
    // Scaled by aa because shading is measured against the plane corners, which are stored in
    // destination pixels.
    const double shadeMax = std::clamp(m_ShadePcent, 0.0, 15.0) * diag * aa;
    // With a zero line width no edge gets an overshoot, so no lines are drawn at all.
    const bool bLines = m_LineWidthPcent > 0;
    std::vector<CPlane> vPlanes(vLeaves.size());
    for (std::size_t i = 0; i < vLeaves.size(); ++i) {
        const CCell& c = vLeaves[i];
        CPlane& pl = vPlanes[i];
        const double cx = c.x + c.side / 2.0, cy = c.y + c.side / 2.0;
        // a lies between 1 and about 1.265, and dividing one half-axis by it while multiplying the
        // other keeps hw * hh at 0.36 side squared. For side 100 and a = 1.2, hw = 72 and hh = 50,
        // so planes reach past their cells and overlap their neighbours.
        const double a = std::sqrt(RandomReal(1.0, 1.6));
        const double hw = 0.6 * c.side * a, hh = 0.6 * c.side / a;
        // Most planes stand near upright; the diagonals cut across them.
        const int pick = RandomInt(0, 9);
        // A pick below 6 takes the first axis, 6 or 7 takes the second, and the rest take the
        // third.
        const double ang =
            axes[pick < 6 ? 0 : (pick < 8 ? 1 : 2)] + DegToRad(RandomReal(-5.0, 5.0));
        const double ca = std::cos(ang), sa = std::sin(ang);
        // Corner jitter is capped at 15% of the cell side, so small cells are not torn apart by a
        // wobble sized for the whole picture.
        const double jit = std::min(wobble, 0.15 * c.side);
        const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        for (const auto& k : corners) {
            // Each corner offset is rotated by ang about the cell centre and jittered, then scaled
            // by aa into destination pixels.
            const double x = cx + k[0] * ca - k[1] * sa + RandomReal(-jit, jit);
            const double y = cy + k[0] * sa + k[1] * ca + RandomReal(-jit, jit);
            pl.pts.push_back({x * aa, y * aa});
        }
        // About one plane in five loses a random corner and becomes a triangle, so every later
        // loop works from pts.size() rather than 4.
        if (RandomReal(0.0, 1.0) < 0.2) pl.pts.erase(pl.pts.begin() + RandomInt(0, 3));
        const int l = c.x, t = c.y, r = c.x + c.side, b = c.y + c.side;
        // The rounded mean stretched tone over the cell picks the ramp colour; the cell's mean
        // photo colour is blended with it before the wobble.
        const int mean = int(satF.Mean(l, t, r, b) + 0.5);
        pl.col = MixColours(0.15, satRgb.MeanRGB(l, t, r, b), ColourFromRamp(mean, ramp, 3));
        pl.col = WobbleColor(pl.col, colWobble);
        pl.shadeEdge = RandomInt(0, int(pl.pts.size()) - 1);
        pl.bTwoEdges = RandomReal(0.0, 1.0) < 0.3;
        // The shade band is capped at half the cell side, measured in destination pixels.
        pl.shadeW = std::min(shadeMax, 0.5 * c.side * aa);
        for (std::size_t e = 0; e < pl.pts.size(); ++e) {
            // Both random draws happen for every edge, so turning lines off does not change the
            // random numbers that later planes receive.
            const bool bLine = RandomReal(0.0, 1.0) < 0.15;
            const double over = RandomReal(0.0, 0.3);
            pl.vOvershoot.push_back(bLines && bLine ? over : -1.0);
        }
        double area = 0;
        // The shoelace sum includes the closing edge; its sign is dropped for the area.
        for (std::size_t k = 0; k < pl.pts.size(); ++k) {
            const gdi::CPointF &p = pl.pts[k], &q = pl.pts[(k + 1) % pl.pts.size()];
            area += p.x * q.y - q.x * p.y;
        }
        pl.area = std::abs(area) / 2;
    }
    // Large planes first, so the small ones on detail lie on top.
    std::stable_sort(vPlanes.begin(), vPlanes.end(),
                     [](const CPlane& a, const CPlane& b) { return a.area > b.area; });
    SetPercent(ctx.progress, 10, 25, 100);

    // The ground under the planes: the photo's masses in the same browns,
    // so gaps between planes carry the subject instead of holes.
    {
        // The stretched field is blurred as floats and sampled bilinearly at each destination
        // pixel, so the ground stays smooth at any aa.
        std::vector<float> vBlur(vF.begin(), vF.end());
        BoxBlur(vBlur.data(), src.Size(), 1, std::max(1, int(diag)), 2);
        for (int y = 0; y < dst.Height(); ++y) {
            std::uint8_t* p = dst.Row(y);
            // Destination pixel centres map to source coordinates: with aa = 2, row 3 samples
            // source row 1.25.
            const double sy = (y + 0.5) / aa - 0.5;
            for (int x = 0; x < dst.Width(); ++x, p += 3) {
                const float v =
                    MapBilinear(vBlur.data(), src.Size(), 1, 0, (x + 0.5) / aa - 0.5, sy);
                const COLORREF c = ColourFromRamp(int(std::clamp(v, 0.0f, 255.0f)), ramp, 3);
                const int k = m_Bkg.m_bImage ? 160 : 255; // the photo shows through a little
                BlendPixel(p, GetBValue(c), GetGValue(c), GetRValue(c), k, EBlend::Over);
            }
        }
    }
    SetPercent(ctx.progress, 25, 100, 0, "Shading the facets...");
    const double strength = std::clamp(m_ShadeStrength, 0.0, 1.0);
    // The pen is never thinner than aa, which is one source pixel in destination units. Otherwise
    // its width is half the line percentage of the destination diagonal unit.
    const double pen = std::max(double(aa), std::clamp(m_LineWidthPcent, 0.0, 1.0) / 2.0 *
                                                PercentOfDiagonal(1.0, dst.Size()));
    const COLORREF colLine = ScaleColour(base, 0.3);
    for (std::size_t i = 0; i < vPlanes.size(); ++i) {
        const CPlane& pl = vPlanes[i];
        const int n = int(pl.pts.size());
        // Inward unit normals of the shaded edges: distance from an edge is
        // then one dot product per pixel.
        double ex[2] = {0, 0}, ey[2] = {0, 0}, ec[2] = {0, 0};
        // This is the doubled signed area. Its sign tells which perpendicular of an edge points
        // into the plane, whichever way the corners wind.
        double orient = 0;
        for (int k = 0; k < n; ++k) {
            const gdi::CPointF &p = pl.pts[k], &q = pl.pts[(k + 1) % n];
            orient += p.x * q.y - q.x * p.y;
        }
        const int nEdges = pl.bTwoEdges ? 2 : 1;
        for (int j = 0; j < nEdges; ++j) {
            const int k = (pl.shadeEdge + j) % n;
            const gdi::CPointF &p = pl.pts[k], &q = pl.pts[(k + 1) % n];
            const double dx = q.x - p.x, dy = q.y - p.y, len = std::max(1e-9, std::hypot(dx, dy));
            const double sgn = orient > 0 ? 1.0 : -1.0;
            // For the square (0,0), (1,0), (1,1), (0,1), orient is 2 and the first edge gets the
            // normal (0, 1), which points inside. ec makes d the signed distance from the edge
            // line, positive inside.
            ex[j] = -dy / len * sgn, ey[j] = dx / len * sgn;
            ec[j] = -(ex[j] * p.x + ey[j] * p.y);
        }
        // At least one pixel, so d / sw never divides by zero.
        const double sw = std::max(1.0, pl.shadeW);
        const int r = GetRValue(pl.col), g = GetGValue(pl.col), b = GetBValue(pl.col);
        FillPolygonShaded(
            dst, pl.pts,
            [&](int x, int y) {
                double dark = 0;
                for (int j = 0; j < nEdges; ++j) {
                    const double d = ex[j] * (x + 0.5) + ey[j] * (y + 0.5) + ec[j];
                    // Darkness falls off with the square of the distance across the band, so
                    // strength 0.5 at the band's middle gives 0.125. Where two bands meet, the
                    // larger darkness wins rather than the sum.
                    if (d >= 0 && d < sw) {
                        const double t = 1.0 - d / sw;
                        dark = std::max(dark, strength * t * t);
                    }
                }
                const double k = 1.0 - dark;
                return RGB(int(r * k + 0.5), int(g * k + 0.5), int(b * k + 0.5));
            },
            0.68);
        // A few broken dark lines run along plane edges and past their corners.
        for (int k = 0; k < n; ++k) {
            if (pl.vOvershoot[k] < 0) continue;
            const gdi::CPointF &p = pl.pts[k], &q = pl.pts[(k + 1) % n];
            const double o = pl.vOvershoot[k];
            // The line starts at p and runs past q by o times the edge length, so an overshoot of
            // 0.3 on a 100-pixel edge ends 30 pixels beyond the corner.
            const gdi::CPointF seg[2] = {p, {q.x + (q.x - p.x) * o, q.y + (q.y - p.y) * o}};
            PaintPolyline(dst, seg, 2, pen, colLine, nullptr);
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 25, 100, int(i * 100 / vPlanes.size()));
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    // An abort during the last plane still makes the result false.
    return !ctx.AbortRequested();
}
