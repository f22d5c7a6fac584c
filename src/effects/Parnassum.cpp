/*
 * Draws a mosaic of stamped octagons from a brightened copy of the photo, then outlines shapes
 * placed on the photo's edges: a mountain, a door at its foot, a sun and smaller random figures.
 * Apply tone-stretches the source and builds a flow field from the colour-selection force map to
 * place the shapes. It then paints each tile as a ground rectangle plus an octagon, dots the tile
 * corners, and strokes each shape's outline with a trembling pen. Tiles whose centres lie inside
 * shapes turn warmer, so the figures also show in the mosaic.
 */
#include "Parnassum.h"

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
#include <optional>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"off to Parnassum...", "Climbing the mountain...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 262,
                          .pszDialogCaption = "Parnassus Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CParnassum::CParnassum() {
    SetTableDefaults();
}

const CFilterInfo& CParnassum::Info() const {
    return INFO;
}

void CParnassum::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    // Whatever is stored here, Apply clamps the shape count to 0..30, the line width to 0.1..2 and
    // the tiles across to 8..300.
    t.Int("m_iNumPolys", m_iNumPolys, 6).Caption("Number of Polys").UiRange(1, 20);
    t.Real("m_LineWidthPcent", m_LineWidthPcent, 1.05).Limits(0.1, 2).Caption("Line Width %");
    t.Int("m_iNumXTiles", m_iNumXTiles, 40).Caption("Number of XTiles").UiRange(8, 150);
}

namespace {

// An outline shape of the picture, in source pixels: a polygon, or a circle
// (a sun) when the radius is set.
struct CShape {
    std::vector<CRealPoint> pts;
    double cx = 0, cy = 0, r = 0;

    bool Contains(double x, double y) const {
        if (r > 0) return std::hypot(x - cx, y - cy) < r;
        bool in = false;
        // j trails i, starting at the last vertex, so the closing edge from the last point back to
        // the first is tested too.
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const CRealPoint &a = pts[i], &b = pts[j];
            // Even-odd test: each edge crossed by a horizontal ray running right from (x, y) flips
            // the result, so an odd number of crossings means inside.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    }
};

} // namespace

void CParnassum::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_Bkg.ChooseRandomBkg(1.0, 0, 0);
    m_iNumPolys = RandomInt(3, 7);
    m_LineWidthPcent = RandomReal(0.4, 1.6);
    m_iNumXTiles = RandomInt(25, 90);
    hsv.SetSmooth(3);
}

bool CParnassum::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 5, 0, "off to Parnassum...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    std::vector<std::uint8_t> vF;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vF)) return false;
    if (ctx.AbortRequested()) return false;
    // The photo's tones spread over the whole range (colours scaled with
    // their brightness), so a dark photo gives the same bright mosaic.
    CDADC bright(src);
    {
        std::vector<std::uint8_t> vLum(std::size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* p = src.Row(y);
            for (int x = 0; x < w; ++x, p += 3)
                vLum[std::size_t(y) * w + x] =
                    std::uint8_t((29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8);
        }
        std::uint8_t tone[256];
        ToneStretchTable(vLum.data(), vLum.size(), tone);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* p = bright.Row(y);
            for (int x = 0; x < w; ++x, p += 3) {
                const int l = vLum[std::size_t(y) * w + x];
                // Each channel is scaled by tone[l] / l to keep the hue. A pixel of luminance 64
                // mapped to 128 has every channel doubled, capped at 255, and black pixels become
                // the grey tone[0].
                const double k = l > 0 ? double(tone[l]) / l : 1.0;
                for (int c = 0; c < 3; ++c)
                    p[c] = std::uint8_t(std::min(255.0, l > 0 ? p[c] * k : tone[0]));
            }
        }
    }
    const CIntegralImage sat(bright);
    // Only its edge Strength is read, to place shape points and snap them to edges.
    const CFlowField flow(vF.data(), src.Size(), 8);
    const double D = PercentOfDiagonal(100.0, src.Size());

    // The strongest edge among samples of a region (fractions of the picture).
    const auto Strongest = [&](double fx0, double fx1, double fy0, double fy1) {
        // Starts at the region's centre, then samples the centres of a 16 by 16 grid of cells. The
        // first sample with the highest strength wins.
        CRealPoint best{(fx0 + fx1) / 2 * w, (fy0 + fy1) / 2 * h};
        double bestS = -1;
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) {
                const double x = (fx0 + (fx1 - fx0) * (i + 0.5) / 16) * w;
                const double y = (fy0 + (fy1 - fy0) * (j + 0.5) / 16) * h;
                const double st = flow.Strength(x, y);
                if (st > bestS) bestS = st, best = {x, y};
            }
        return best;
    };
    const int nPolys = std::clamp(m_iNumPolys, 0, 30);
    std::vector<CShape> vShapes;
    if (nPolys >= 1) {
        // The mountain rises on the photo's strongest shapes.
        // It stands on level ground, its peak between its feet.
        CShape m;
        // The feet come from the bottom 30 % at the left (x < 0.35 w) and right (x > 0.65 w). So
        // right.x exceeds left.x by more than 0.3 w, and the apex clamp below never has an empty
        // range.
        const CRealPoint right = Strongest(0.65, 1.0, 0.7, 1.0),
                         left = Strongest(0.0, 0.35, 0.7, 1.0);
        CRealPoint apex = Strongest(0.25, 0.75, 0.05, 0.45);
        const double base = std::max(right.y, left.y), bw = right.x - left.x;
        // Feet at x 100 and 500 give bw 400, so the peak is held between x 220 and 380.
        apex.x = std::clamp(apex.x, left.x + 0.3 * bw, right.x - 0.3 * bw);
        // The base is the lower foot, the one with the larger y. The peak stands at least a
        // quarter of the picture height above it.
        apex.y = std::min(apex.y, base - 0.25 * h);
        m.pts = {apex, {right.x, base}, {left.x, base}};
        vShapes.push_back(m);
    }
    if (nPolys >= 2) {
        // Its door stands on the middle of the base.
        const CRealPoint &apex = vShapes[0].pts[0], &b1 = vShapes[0].pts[1],
                         &b2 = vShapes[0].pts[2];
        const double baseW = std::abs(b1.x - b2.x),
                     height = std::max(1.0, (b1.y + b2.y) / 2 - apex.y);
        // The door is at least 4 % of the diagonal wide and 6 % tall. It grows to 12 % of the base
        // width and 30 % of the mountain's height when those are larger.
        const double dw = std::max(0.04 * D, 0.12 * baseW), dh = std::max(0.06 * D, 0.3 * height);
        const double mx = (b1.x + b2.x) / 2, my = (b1.y + b2.y) / 2;
        CShape d;
        d.pts = {
            {mx - dw / 2, my}, {mx - dw / 2, my - dh}, {mx + dw / 2, my - dh}, {mx + dw / 2, my}};
        vShapes.push_back(d);
    }
    if (nPolys >= 3) {
        // The sun at the brightest place of the upper third.
        std::vector<float> vBlur = BlurredField(vF, src.Size(), std::max(1, int(0.03 * D)), 2);
        CShape s;
        float best = -1;
        // Scans only the top third, at least one row. With a strict >, a tie keeps the first
        // maximum found.
        for (int y = 0; y < std::max(1, h / 3); ++y)
            for (int x = 0; x < w; ++x)
                if (vBlur[std::size_t(y) * w + x] > best)
                    best = vBlur[std::size_t(y) * w + x], s.cx = x + 0.5, s.cy = y + 0.5;
        s.r = RandomReal(0.04, 0.07) * D;
        vShapes.push_back(s);
    }
    const double snap = 0.03 * D;
    // Tries 12 random points within ±3 % of the diagonal, clamped into the picture, and keeps the
    // strongest. p itself survives only if no try scores above -1.
    const auto Snap = [&](CRealPoint p) {
        CRealPoint best = p;
        double bestS = -1;
        for (int k = 0; k < 12; ++k) {
            const double x = std::clamp(p.x + RandomReal(-snap, snap), 0.0, w - 1.0);
            const double y = std::clamp(p.y + RandomReal(-snap, snap), 0.0, h - 1.0);
            const double st = flow.Strength(x, y);
            if (st > bestS) bestS = st, best = {x, y};
        }
        return best;
    };
    for (int i = 3; i < nPolys; ++i) {
        // With s between 8 and 20 % of the diagonal: kind 0 is a triangle 0.9 s wide and 0.85 s
        // tall, kind 1 an upright 0.4 s by 0.7 s rectangle, and kind 2 a circle of radius s / 3.
        const int kind = RandomInt(0, 2);
        const POINT c = PickByField(vF.data(), src.Size(), EPick::Edge, 20, &flow);
        const double s = RandomReal(0.08, 0.2) * D, cx = c.x + 0.5, cy = c.y + 0.5;
        CShape sh;
        if (kind == 0) {
            sh.pts = {{cx, cy - 0.425 * s},
                      {cx + 0.45 * s, cy + 0.425 * s},
                      {cx - 0.45 * s, cy + 0.425 * s}};
        } else if (kind == 1) {
            sh.pts = {{cx - 0.2 * s, cy + 0.35 * s},
                      {cx - 0.2 * s, cy - 0.35 * s},
                      {cx + 0.2 * s, cy - 0.35 * s},
                      {cx + 0.2 * s, cy + 0.35 * s}};
        } else {
            sh.cx = cx, sh.cy = cy, sh.r = s / 3;
        }
        // Only polygon vertices snap. A circle has no points, so it stays on the picked pixel.
        for (CRealPoint& p : sh.pts)
            p = Snap(p);
        vShapes.push_back(sh);
    }

    // The mosaic: a stamped square per tile on a mostly cream ground, warmer
    // inside the shapes, with pale dots where the tiles meet.
    const int nx = std::clamp(m_iNumXTiles, 8, 300);
    // Tile side in source pixels. With w = 800 and 40 tiles the side is 20, and h = 610 then needs
    // ceil(30.5) = 31 rows, the last running past the bottom.
    const double tile = double(w) / nx;
    const int ny = std::max(1, int(std::ceil(h / tile)));
    const COLORREF cream = RGB(236, 226, 204), warm = RGB(235, 150, 60), pale = RGB(255, 252, 240);
    gdi::CContour oct(8);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int l = int(i * tile), t = int(j * tile);
            const int r = std::max(l + 1, int((i + 1) * tile)),
                      b = std::max(t + 1, int((j + 1) * tile));
            const COLORREF m = sat.MeanRGB(l, t, r, b);
            const double tcx = (i + 0.5) * tile, tcy = (j + 0.5) * tile;
            int k = 0;
            for (const CShape& sh : vShapes)
                k += sh.Contains(tcx, tcy);
            // The edges come from the same truncated products as the neighbouring tiles use, so
            // adjacent ground rectangles meet without gaps or overlaps.
            dst.GetDC()->FillSolidRect(int(i * tile * aa), int(j * tile * aa),
                                       int((i + 1) * tile * aa) - int(i * tile * aa),
                                       int((j + 1) * tile * aa) - int(j * tile * aa),
                                       MixColours(0.75, cream, m));
            const double hs = 0.38 * tile * RandomReal(0.88, 1.12);
            const double ox = RandomReal(-0.08, 0.08) * tile, oy = RandomReal(-0.08, 0.08) * tile;
            COLORREF col = WobbleColor(m, 0.06);
            double hh, ss, vv, rr, gg, bb;
            RgbToHsv(GetRValue(col) / 255.0, GetGValue(col) / 255.0, GetBValue(col) / 255.0, hh, ss,
                     vv);
            HsvToRgb(hh, std::min(1.0, ss * 1.2), vv, rr, gg, bb);
            col = RGB(int(rr * 255 + 0.5), int(gg * 255 + 0.5), int(bb * 255 + 0.5));
            // Warmth rises by 0.25 for each shape containing the tile centre and is full from four
            // shapes on. A tile inside both the mountain and the sun gets 0.5.
            col = MixColours(std::min(1.0, 0.25 * k), warm, col);
            const double cut = 0.25 * hs, sx = (tcx + ox) * aa, sy = (tcy + oy) * aa;
            const double a = hs * aa, c = (hs - cut) * aa;
            // a is the half-size and c the half-size less a 25 % corner cut. The vertices run
            // clockwise from the top edge.
            oct = {{sx - c, sy - a}, {sx + c, sy - a}, {sx + a, sy - c}, {sx + a, sy + c},
                   {sx + c, sy + a}, {sx - c, sy + a}, {sx - a, sy + c}, {sx - a, sy - c}};
            FillPolygonShaded(
                dst, oct, [col](int, int) { return col; }, 1.0);
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 5, 70, j * 100 / ny);
    }
    // Pale dots sit at the interior corners where four tiles meet. Their radius is 7 % of a tile
    // but at least half a pixel per aa step.
    const double dotR = std::max(0.5 * aa, 0.07 * tile * aa);
    for (int j = 1; j < ny; ++j)
        for (int i = 1; i < nx; ++i) {
            const double cx = i * tile * aa, cy = j * tile * aa;
            const RECT rc = {int(cx - dotR - 1), int(cy - dotR - 1), int(cx + dotR + 2),
                             int(cy + dotR + 2)};
            ShadeBox(dst, rc, [&](int x, int y) -> std::optional<CShade> {
                // Coverage is 1 inside the radius and falls to 0 over one pixel at the rim. Pixels
                // outside return no shade.
                const double a =
                    std::clamp(dotR - std::hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5, 0.0, 1.0);
                if (a <= 0) return std::nullopt;
                return CShade{pale, int(a * 255 + 0.5)};
            });
        }

    SetPercent(ctx.progress, 70, 100, 0, "Climbing the mountain...");
    // A line width of 1.05 gives 0.63 % of the destination diagonal, and the pen is never thinner
    // than aa.
    const double pen = std::max(double(aa), 0.6 * std::clamp(m_LineWidthPcent, 0.1, 2.0) *
                                                PercentOfDiagonal(1.0, dst.Size()));
    const double jitter = PercentOfDiagonal(0.2, src.Size());
    std::vector<gdi::CPointF> vPath;
    for (std::size_t s = 0; s < vShapes.size(); ++s) {
        const CShape& sh = vShapes[s];
        // Shape 0, the mountain when there is one, is drawn dark violet; the rest reddish brown.
        const COLORREF col = s == 0 ? RGB(52, 40, 62) : RGB(150, 60, 30);
        vPath.clear();
        if (sh.r > 0) {
            // The ring has 33 points. The last one gets no wobble and is then set equal to the
            // first, closing the ring exactly.
            for (int k = 0; k <= 32; ++k) {
                const double a = TWO_PI * k / 32;
                const double jr = k == 32 ? 0.0 : RandomReal(-jitter, jitter);
                vPath.push_back({(sh.cx + (sh.r + jr) * std::cos(a)) * aa,
                                 (sh.cy + (sh.r + jr) * std::sin(a)) * aa});
            }
            vPath.back() = vPath.front();
        } else {
            // Each edge a slightly trembling hand-drawn line.
            for (std::size_t e = 0; e < sh.pts.size(); ++e) {
                const CRealPoint &p = sh.pts[e], &q = sh.pts[(e + 1) % sh.pts.size()];
                // Each edge gets five points, at t = 0, 0.2 ... 0.8. Only the corner point at t =
                // 0 is left unjittered, so vertices stay put and the next edge supplies the far
                // corner.
                for (int k = 0; k < 5; ++k) {
                    const double t = k / 5.0;
                    const bool bCorner = k == 0;
                    const double jx = bCorner ? 0 : RandomReal(-jitter, jitter);
                    const double jy = bCorner ? 0 : RandomReal(-jitter, jitter);
                    vPath.push_back(
                        {(p.x + (q.x - p.x) * t + jx) * aa, (p.y + (q.y - p.y) * t + jy) * aa});
                }
            }
            vPath.push_back(vPath.front());
        }
        PaintPolyline(dst, vPath.data(), int(vPath.size()), pen, col, nullptr);
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 70, 100, int(s * 100 / vShapes.size()));
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
