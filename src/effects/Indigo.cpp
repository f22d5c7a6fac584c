/*
 * Imitates indigo resist-dyed cloth in three passes over the destination. A force field is built
 * from the source under the user's HSV selection. A box-blurred copy of it drives the dye shading,
 * and a smoothed copy, reduced to quarter size for images of at least 80 pixels, drives the
 * contours. The first pass shades each pixel between pale and deep by the contour band its field
 * value falls in, varies the shade per square tile, creases tile edges and adds grain. Contour
 * then traces levels on the reduced map and hands each line to DrawResistDots, registered once for
 * this filter type, which stamps spaced dot groups. A last pass mottles brightness with value
 * noise.
 */
#include "Indigo.h"

#include "EffectHelpers.h"
#include "Grid.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/Geometry.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Dialog listing order of the decoration values; -1 ends the list.
const int DECORATION_ORDER[] = {0, 2, 1, 3, -1};

// By value; the dialog lists them in the order 0, 2, 1, 3.
const char* const DECORATION_TYPE_LABELS[] = {"Single dot", "2 horizontal dots", "2 vertical dots",
                                              "Diamond (4 dots)", nullptr};

const char* const STATUS_TEXTS[] = {"Collecting the plant matter...", "indigofera",
                                    "dyed genuine indigo blue...", "real vegetable dye...",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {249, "Indigo Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CIndigo::CIndigo() {
    SetTableDefaults();
}

const CFilterInfo& CIndigo::Info() const {
    return INFO;
}

void CIndigo::Describe(CParamTable& t) {
    t.Colour("m_colBkg", m_colBkg, RGB(47, 72, 145)).Caption("Background Color");
    t.Colour("m_colDecor", m_colDecor, RGB(217, 255, 255)).Caption("Decor Color");
    t.Real("m_ColorVar", m_ColorVar, 0.0).Caption("Color Variation").UiRange(0, 0.5);
    // Above 254 no contour level is left to trace.
    t.Int("m_iBkgLevel", m_iBkgLevel, 32).Caption("Background Level").UiRange(0, 254);
    t.Int("m_iNumBkgTiles", m_iNumBkgTiles, 30)
        .Limits(10, 50)
        .Caption("Number of Background Tiles");
    t.Int("m_iLineDen", m_iLineDen, 5).Limits(1, 10).Caption("Line Den");
    t.Real("m_DotRadius", m_DotRadius, 1.05).Limits(0.1, 2).Caption("Dot Radius");
    // The default of 3 is the four-dot diamond.
    t.Enum("m_eDecoration", m_eDecoration, 3)
        .Labels(DECORATION_TYPE_LABELS)
        .Caption("Decoration")
        .Order(DECORATION_ORDER);
}

void CIndigo::AutoChoose(CHsvSelection& hsv, SIZE) {
    float r, g, b;
    // Background is a dark, fairly saturated colour with hue between 215 and 235 degrees.
    const double dh = RandomReal(215, 235), ds = RandomReal(0.55, 0.85), dv = RandomReal(0.35, 0.6);
    HsvToRgbF(float(dh), float(ds), float(dv), r, g, b);
    m_colBkg = RGB(Clamp8(r * 255), Clamp8(g * 255), Clamp8(b * 255));
    // 80% of the time the decoration is near white with each channel in 225..255; otherwise it is
    // a pale, slightly bluish tint.
    if (RandomInt(1, 100) <= 80) {
        const int cr = RandomInt(225, 255), cg = RandomInt(225, 255), cb = RandomInt(225, 255);
        m_colDecor = RGB(cr, cg, cb);
    } else {
        HsvToRgbF(220, 0.25f, 0.95f, r, g, b);
        m_colDecor = RGB(Clamp8(r * 255), Clamp8(g * 255), Clamp8(b * 255));
    }
    m_ColorVar = RandomReal(0, 0.15);
    m_iBkgLevel = RandomInt(16, 64);
    m_iNumBkgTiles = RandomInt(10, 50);
    m_iLineDen = RandomInt(2, 8);
    m_DotRadius = RandomReal(0.4, 1.6);
    m_eDecoration = RandomInt(0, 3);
    hsv.SetSmooth(RandomInt(3, 6));
    hsv.SetInvert(RandomBool());
}

namespace {

// What the resist dots along the contours need.
struct CIndigoDots {
    CDADC* pDst;
    double r;      // a dot's radius
    double dReach; // how far a decoration reaches from its point
    int eDecoration;
    COLORREF colDecor;
    // One grid shared by every traced line, so dots from neighbouring levels keep their distance
    // from each other.
    CDiscGrid* pPlaced;
    // Span buffer reused for every dot, refilled by each ContourSpans call.
    std::vector<gdi::CRowSpan>* pSpans;
};

// Contour calls this for each traced polyline. The points are multiplied by the destination size
// to give destination pixels, and the data comes through req.pModeData.
void DrawResistDots(const CContourRequest& req, double, const CRealPoint* pPts, int nPts) {
    const CIndigoDots& d = *static_cast<const CIndigoDots*>(req.pModeData);
    // Crumbs of lines would print as stray dots.
    if (nPts < 6) return;
    // Copied because the incoming points are const and must be rescaled.
    std::vector<CRealPoint> vLine(pPts, pPts + nPts);
    for (CRealPoint& p : vLine)
        p = {p.x * req.iDestWidth, p.y * req.iDestHeight};
    const double r = d.r, f = d.dReach;
    // Offsets are in units of the dot radius, one row per decoration value; with r = 4 the
    // diamond's dots sit 6 pixels from the centre.
    static const CRealPoint OFFSETS[4][4] = {{{0, 0}},
                                             {{-1.3, 0}, {1.3, 0}},
                                             {{0, -1.3}, {0, 1.3}},
                                             {{-1.5, 0}, {1.5, 0}, {0, -1.5}, {0, 1.5}}};
    static const int COUNTS[4] = {1, 2, 2, 4};
    CDADC& dst = *d.pDst;
    // Spacing along the line is the larger of 4.5r and 2 * reach + r; for a diamond with r = 4,
    // reach is 10 and the step is max(18, 24) = 24 pixels.
    WalkPolyline(
        vLine.data(), nPts, std::max(4.5 * r, 2 * f + r), 0, [&](CRealPoint p, CRealPoint) {
            // Close levels on a steep edge would fuse into bars.
            if (!d.pPlaced->Fits(p.x, p.y, f, 0.5 * r)) return;
            d.pPlaced->Add(p.x, p.y, f);
            const int x = std::clamp(int(p.x), 0, dst.Width() - 1),
                      y = std::clamp(int(p.y), 0, dst.Height() - 1);
            // Reads the already dyed pixel under the group's centre and mixes the decoration
            // colour with it at 0.9, so each dot carries a trace of the local shade.
            const std::uint8_t* q = dst.Row(y) + std::size_t(x) * 3;
            const COLORREF col = MixColours(0.9, d.colDecor, RGB(q[2], q[1], q[0]));
            for (int k = 0; k < COUNTS[d.eDecoration]; ++k) {
                const CRealPoint c{p.x + OFFSETS[d.eDecoration][k].x * r,
                                   p.y + OFFSETS[d.eDecoration][k].y * r};
                // The dye bleeds a little round each resist dot.
                ContourSpans(EllipsePoly(c, 1.35 * r, 1.35 * r, 0, 16), dst.Height(), *d.pSpans);
                BlendSpans(dst, *d.pSpans, col, 50);
                ContourSpans(BlobPoly(c, r, 0.15, 8), dst.Height(), *d.pSpans);
                dst.GetDC()->FillSpans(*d.pSpans, col);
            }
        });
}

} // namespace

bool CIndigo::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    static std::once_flag once;
    // call_once registers the callback a single time even if several Apply calls start together.
    std::call_once(once, [] { RegisterContourMode(CIndigo::FILTER_TYPE, DrawResistDots); });
    SetPercent(ctx.progress, 0, 10, 0, "Collecting the plant matter...");
    CFieldHold ff;
    ff.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    // Nothing has been drawn yet, so failing to build the field leaves the destination untouched.
    if (!ff.pFF) return false;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    // The contours are traced on a quarter-size map, smoothed: on the full
    // field they would be thousands of crumbs.
    const bool bReduce = w >= 80 && h >= 80;
    const SIZE szMap = bReduce ? SIZE{w / 4, h / 4} : sz;
    CFieldHold q;
    if (bReduce) {
        q.pFF = CreateResizedForceField(ff.pFF, sz, szMap);
    } else if ((q.pFF = AcquireForceFieldRam(sz)) != nullptr) {
        // Small images copy the field into separately acquired memory, so smoothing the contour
        // map leaves ff unchanged for the dye pass.
        std::copy(ff.pFF, ff.pFF + n, q.pFF);
    }
    if (!q.pFF) return false;
    SmoothForceField(q.pFF, szMap, 3, ctx.progress);
    if (!q.pFF) return false;
    // The dye bath reads a smoothed field too.
    std::vector<float> vDye(ff.pFF, ff.pFF + n);
    BoxBlur(vDye.data(), sz, 1, 3, 1);

    SetPercent(ctx.progress, 10, 50, 0, "indigofera");
    const int L0 = std::clamp(m_iBkgLevel, 0, 254);
    const int nLevels = std::clamp(m_iLineDen, 1, 10);
    // The cloth is dyed in dips whose edges lie on the contour levels, so the
    // resist dots trace the borders between shades.
    const int I = std::max(4, (255 - L0) / (nLevels + 1) / 4 * 4);
    const CSquareGrid tiles(dst.Size(), std::clamp(m_iNumBkgTiles, 10, 50));
    const int tx = int(tiles.Nx()), ty = int(tiles.Ny());
    std::vector<double> vOffset(std::size_t(tx) * std::size_t(ty));
    const double dVar = std::clamp(m_ColorVar, 0.0, 0.5);
    // Each tile gets its own random shade offset, at most the clamped colour variation either way.
    for (double& o : vOffset)
        o = RandomReal(-1, 1) * dVar;
    const COLORREF colDeep = ScaleColour(m_colBkg, 0.6);
    const COLORREF colPale = MixColours(0.4, m_colDecor, m_colBkg);
    // A fresh salt each run makes the grain pattern differ between runs.
    const std::uint32_t salt = std::uint32_t(RandomInt(0, 32767));
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* p = dst.Row(Y);
        const int j = std::min(ty - 1, int(std::int64_t(Y) * ty / H));
        // fy is the pixel's offset from the top of its tile row, and th is the tile height in
        // pixels.
        const double fy = Y + 0.5 - double(j) * H / ty, th = double(H) / ty;
        for (int X = 0; X < W; ++X, p += 3) {
            const double f =
                MapBilinear(vDye.data(), sz, 1, 0, (X + 0.5) / aa - 0.5, (Y + 0.5) / aa - 0.5);
            double dip = 0;
            // Below the background level the dip stays 0. Above it the dip counts the levels
            // passed, starting at 1 at L0, and rises smoothly over the last 15% of each band. For
            // example L0 = 32, I = 36 and f = 100 give x = 2.89, k = 2 and a dip of about 2.17.
            if (f >= L0) {
                const double x = (f - L0) / I + 1;
                const double k = std::floor(x);
                dip = k + SmoothStep(0.85, 1.0, x - k);
            }
            const int i = std::min(tx - 1, int(std::int64_t(X) * tx / W));
            const double fx = X + 0.5 - double(i) * W / tx, tw = double(W) / tx;
            // The dip as a fraction of nLevels + 1 bands, scaled by the tile's offset and clamped
            // to [0, 1]; a dip of 2.17 with 5 levels gives about 0.36 before the offset.
            const double t =
                std::clamp(dip / (nLevels + 1) *
                               (1 + vOffset[std::size_t(j) * std::size_t(tx) + std::size_t(i)]),
                           0.0, 1.0);
            COLORREF c = MixColours(t, colPale, colDeep);
            // Soft pale creases where the cloth was folded; a band narrower
            // than a pixel of the original is widened and paled to match, so
            // small squares crease alike at every level.
            const double e = std::min(fy < th - fy ? fy : th - fy, std::min(fx, tw - fx));
            const double band = std::max(0.08 * std::min(tw, th), 1.0 * aa);
            // With 100-pixel tiles the band is 8 pixels and the fold strength is 0.10. With
            // 10-pixel tiles at aa = 2 the band widens from 0.8 to 2 pixels and the strength drops
            // to 0.04.
            const double dFold = 0.10 * std::min(1.0, 0.08 * std::min(tw, th) / band);
            // The fold fades quadratically from the edge to the inner side of the band.
            if (e < band) c = MixColours(dFold * (1 - e / band) * (1 - e / band), m_colDecor, c);
            // Grain adds an offset from -3 to 3 to all three channels alike.
            const int g = int(HashNoise(salt, X, Y) % 7) - 3;
            p[0] = Clamp8(GetBValue(c) + g), p[1] = Clamp8(GetGValue(c) + g),
            p[2] = Clamp8(GetRValue(c) + g);
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 10, 50, int(std::int64_t(Y) * 100 / H));
    }

    SetPercent(ctx.progress, 50, 90, 0, "dyed genuine indigo blue...");
    // Dots under a pixel and a half of the original lose their shape at level 1.
    const double r =
        std::max(1.5 * aa, PercentOfDiagonal(0.3 * std::clamp(m_DotRadius, 0.1, 2.0), dst.Size()));
    const int eDec = std::clamp(m_eDecoration, 0, 3);
    // A single dot reaches r, a pair reaches 1.3r + r rounded up to 2.3r, and the diamond reaches
    // 1.5r + r = 2.5r.
    const double dReach = eDec == 0 ? r : (eDec == 3 ? 2.5 * r : 2.3 * r);
    CDiscGrid placed(dst.Size(), dReach);
    std::vector<gdi::CRowSpan> vSpans;
    const CIndigoDots dots{&dst, r, dReach, eDec, m_colDecor, &placed, &vSpans};
    CContourRequest req;
    req.pMap = q.pFF;
    req.iMapWidth = szMap.cx;
    req.iMapHeight = szMap.cy;
    // The first traced level is never below 1, even when the background level is 0.
    req.dFirstLevel = std::max(1, L0);
    req.dInterval = I;
    req.iAALevel = aa;
    req.iDestWidth = W;
    req.iDestHeight = H;
    req.iProgressLow = 50;
    req.iProgressHigh = 90;
    req.pProgress = ctx.progress;
    // iMode selects the callback registered above, and pModeData hands it the dot settings on this
    // stack frame.
    req.iMode = CIndigo::FILTER_TYPE;
    req.pModeData = &dots;
    Contour(req);
    if (ctx.AbortRequested()) return false;

    SetPercent(ctx.progress, 90, 100, 0, "real vegetable dye...");
    // Vegetable dye never takes evenly.
    CValueNoise mottle(12, 12, 4);
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* p = dst.Row(Y);
        for (int X = 0; X < W; ++X, p += 3) {
            // The mottle scales all three channels of a pixel by the same factor, so it changes
            // brightness without shifting hue.
            const double m = 0.95 + 0.1 * mottle.At((X + 0.5) / W, (Y + 0.5) / H);
            p[0] = Clamp8(p[0] * m), p[1] = Clamp8(p[1] * m), p[2] = Clamp8(p[2] * m);
        }
        if (ctx.AbortRequested()) return false;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
