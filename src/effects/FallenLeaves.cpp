/*
 * Scatters leaf shapes over a background and can also write them as vector output. Apply stretches
 * the force field and finds the level above which the chosen area percentage lies. It then places
 * leaves inside that area, heaped towards the bottom and partly gathered around random drifts when
 * piling is on, and sorts them downwards so lower leaves overlap higher ones. Each leaf gets a
 * shape, an angle and a colour from a ramp or the photo. It is drawn as a shadow, two shaded
 * halves and veins, or as a flat fill with an outline. CheckSettings blocks OK when piling,
 * shading and angling are all off.
 */
#include "FallenLeaves.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/HsvSelection.h"
#include "engine/PsOp.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Drifting...", nullptr};
const char* const STAGE_TEXTS[] = {"Background...", "Falling...", nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    // OK is refused only when all three options are zero; the newline splits the message over two
    // lines.
    return v.Number("m_bPiling") == 0 && v.Number("m_bShading") == 0 && v.Number("m_bAngling") == 0
               ? "You should choose at least one of\nPiling, Shading, Angling"
               : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 222,
                          .pszDialogCaption = "Fallen Leaves Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4,
                          .pfnOkCheck = CheckSettings};

} // namespace

CFallenLeaves::CFallenLeaves() {
    // Apply writes fills and vein lines to ctx.psOp whenever it is open.
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFallenLeaves::Info() const {
    return INFO;
}

void CFallenLeaves::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bAngling", m_bAngling, true).Caption("Angling");
    t.Bool("m_bShading", m_bShading, true).Caption("Shading");
    t.Bool("m_bPiling", m_bPiling, true).Caption("Piling");
    t.Real("m_ColorWobble", m_ColorWobble, 0.1255).Limits(0.075, 0.176).Caption("Color Wobble");
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(1, 100);
    t.UInt("m_iColScheme1", m_iColScheme1, 0).Caption("Color Scheme 1").UiRange(0, 5);
    t.UInt("m_iColScheme2", m_iColScheme2, 1).Caption("Color Scheme 2").UiRange(0, 5);
    t.UInt("m_iNumFleaves", m_iNumFleaves, 1050).Caption("Number of Fleaves").UiRange(1, 2500);
    t.Real("m_LeafSizePcent", m_LeafSizePcent, 6.0).Limits(2, 10).Caption("Leaf Size %");
    t.UInt("m_iLeafShapeScheme", m_iLeafShapeScheme, 2).Caption("Leaf Shape Scheme").UiRange(0, 3);
}

// A clash between the two colour schemes is redrawn once, so they can still match. The leaf count
// follows area over leaf size: size 5%, area 60% and factor 2.5 give 2.5 * 0.6 * 0.48 / (0.45 *
// 0.0025) = 640, clamped to 100..2500.
void CFallenLeaves::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_Bkg.ChooseRandomBkg(0.6, 50, 30);
    m_bAngling = RandomInt(1, 100) <= 80;
    m_bShading = RandomInt(1, 100) <= 75;
    m_bPiling = RandomBool();
    m_ColorWobble = RandomReal(0.075, 0.176);
    m_iAreaPcent = unsigned(RandomInt(35, 90));
    m_iColScheme1 = unsigned(RandomInt(0, 5));
    m_iColScheme2 = unsigned(RandomInt(0, 5));
    if (m_iColScheme2 == m_iColScheme1) m_iColScheme2 = unsigned(RandomInt(0, 5));
    m_LeafSizePcent = RandomReal(3, 8);
    m_iLeafShapeScheme = unsigned(RandomInt(0, 3));
    const double s = m_LeafSizePcent / 100;
    m_iNumFleaves = unsigned(std::clamp(
        int(RandomReal(1.5, 3.5) * (m_iAreaPcent / 100.0) * 0.48 / (0.45 * s * s)), 100, 2500));
    hsv.SetInvert(RandomBool());
}

namespace {

// Autumn, golden, summer green, dry brown, copper beech; 5 is the photo's colour.
const COLORREF RAMPS[5][4] = {
    {RGB(178, 34, 20), RGB(214, 96, 24), RGB(230, 160, 40), RGB(120, 60, 20)},
    {RGB(240, 200, 60), RGB(220, 170, 40), RGB(200, 140, 30), RGB(245, 225, 120)},
    {RGB(60, 130, 40), RGB(100, 160, 50), RGB(40, 100, 30), RGB(150, 180, 60)},
    {RGB(110, 70, 35), RGB(140, 95, 50), RGB(90, 55, 30), RGB(170, 130, 80)},
    {RGB(120, 40, 50), RGB(150, 60, 60), RGB(90, 30, 40), RGB(180, 90, 80)}};

// A leaf's middle in destination coordinates.
struct CLeaf {
    double x, y;
};

} // namespace

bool CFallenLeaves::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, W = dst.Width(), H = dst.Height();

    SetPercent(ctx.progress, 0, 5, 0, "Drifting...");
    SetStatusText(ctx.progress, "Background...");
    std::vector<std::uint8_t> vField;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    // Levels spread over the whole range: leaves take the scene's light and
    // shade from it, so a night scene still shows them.
    StretchField(vField);
    // The field level at or above which about m_iAreaPcent percent of the field lies; leaves are
    // placed only where the field reaches it.
    const int L = std::min(255, LevelFromTop(vField.data(), vField.size(),
                                             std::clamp(double(m_iAreaPcent), 1.0, 100.0)));
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    WriteVectorBackground(ctx.psOp, m_Bkg, dst.Size());
    if (ctx.AbortRequested()) return false;
    // Maps a destination point to its clamped source pixel in the field.
    auto fieldAt = [&](double X, double Y) {
        return int(vField[std::size_t(std::clamp(int(Y / aa), 0, h - 1)) * w +
                          std::clamp(int(X / aa), 0, w - 1)]);
    };

    // Where the leaves settle: the chosen part, heaped towards the bottom and
    // partly gathered in drifts when piling.
    SetStatusText(ctx.progress, "Falling...");
    const double ell0 = PercentOfDiagonal(std::clamp(m_LeafSizePcent, 2.0, 10.0), dst.Size());
    // The count is capped at 20000, above the dialog's 2500, as a bound on stored values.
    const int nWanted = int(std::min(m_iNumFleaves, 20000u));
    std::vector<CLeaf> vLeaves;
    std::vector<CLeaf> vDrifts;
    // Between 5 and 12 drift centres are drawn from the chosen area; any failed pick is skipped,
    // so vDrifts can stay empty and piling then only skews heights.
    if (m_bPiling) {
        const int K = RandomInt(5, 12);
        POINT pt;
        for (int k = 0; k < K; ++k)
            if (RandomFieldPoint(
                    vField.data(), sz, [L](int v) { return v >= L; }, pt))
                vDrifts.push_back({(pt.x + 0.5) * aa, (pt.y + 0.5) * aa});
    }
    for (int i = 0; i < nWanted; ++i) {
        // 60% of leaves join a random drift. Each offset is a sum of two uniforms, so it peaks at
        // the drift and reaches at most 6 leaf lengths away; the result is clamped into the image.
        if (!vDrifts.empty() && RandomInt(1, 100) <= 60) {
            const CLeaf& c = vDrifts[std::size_t(RandomInt(0, int(vDrifts.size()) - 1))];
            const double dx = (RandomReal(-1, 1) + RandomReal(-1, 1)) * 3 * ell0;
            const double dy = (RandomReal(-1, 1) + RandomReal(-1, 1)) * 3 * ell0;
            vLeaves.push_back(
                {std::clamp(c.x + dx, 0.0, W - 1.0), std::clamp(c.y + dy, 0.0, H - 1.0)});
            continue;
        }
        // Up to 64 tries for a point in the chosen area; if all miss, the leaf is dropped, so
        // fewer than nWanted leaves can result.
        for (int t = 0; t < 64; ++t) {
            const double X = RandomReal(0, 1) * W;
            // The square root of a uniform makes density grow linearly with Y, so 75% of leaves
            // land in the lower half when piling.
            const double Y = (m_bPiling ? std::sqrt(RandomReal(0, 1)) : RandomReal(0, 1)) * H;
            if (fieldAt(X, Y) >= L) {
                vLeaves.push_back({X, Y});
                break;
            }
        }
    }
    // The sort is by y, so leaves nearer the bottom are drawn later and lie on top.
    if (m_bPiling)
        std::stable_sort(vLeaves.begin(), vLeaves.end(),
                         [](const CLeaf& a, const CLeaf& b) { return a.y < b.y; });

    // Schemes of 2 and above mean mixed shapes; 0 is always oval and 1 always maple.
    const unsigned uShapes = std::min(m_iLeafShapeScheme, 2u) == 2 ? 2 : m_iLeafShapeScheme;
    // Both schemes are taken modulo 6; 5 means the photo's own colour instead of a ramp.
    const unsigned uLight = m_iColScheme1 % 6, uDark = m_iColScheme2 % 6;
    std::vector<gdi::CRowSpan> vSpans;
    std::vector<gdi::CContour> vVeins;
    std::vector<gdi::CPointF> vSeg(2);
    std::vector<POINT> vPts;
    gdi::CContour half;
    // Rasterises a contour onto dst; with bWrite and an open vector output, the same polygon is
    // written in the same colour.
    auto fill = [&](const gdi::CContour& c, COLORREF col, bool bWrite) {
        ContourSpans(c, H, vSpans);
        BlendSpans(dst, vSpans, col, 255);
        if (bWrite && ctx.psOp.IsOpen()) {
            ContourPoints(c, vPts);
            ctx.psOp.SetRGBColor(col);
            ctx.psOp.FillPolygon(vPts.data(), int(vPts.size()));
        }
    };
    const int n = int(vLeaves.size());
    for (int i = 0; i < n; ++i) {
        const CLeaf& lf = vLeaves[std::size_t(i)];
        // Sizes vary by ±25% but stay at least 3 * aa pixels.
        const double ell = std::max(ell0 * RandomReal(0.75, 1.25), 3.0 * aa);
        ELeaf eKind = uShapes == 0 ? ELeaf::Oval : uShapes == 1 ? ELeaf::Maple : ELeaf::Oak;
        if (uShapes == 2) {
            const int k = RandomInt(0, 99);
            // Mixed shapes are 40% oval, 35% maple and 25% oak.
            eKind = k < 40 ? ELeaf::Oval : k < 75 ? ELeaf::Maple : ELeaf::Oak;
        }
        // Without angling, -90 degrees ±15 points the tip up in the image's downward y.
        const double ang =
            m_bAngling ? RandomReal(0, 6.283185307) : -1.5707963268 + DegToRad(RandomReal(-15, 15));
        const int v = fieldAt(lf.x, lf.y);
        // A brighter field makes the light scheme likelier: the chance is v / 256.
        const unsigned uScheme = RandomInt(0, 255) < v ? uLight : uDark;
        const int iEntry = RandomInt(0, 3);
        const int x = std::clamp(int(lf.x / aa), 0, w - 1),
                  y = std::clamp(int(lf.y / aa), 0, h - 1);
        const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
        COLORREF col;
        // The photo colour with saturation raised by 20% and capped at 1.
        if (uScheme == 5) {
            double hh, ss, vv, r, g, b;
            RgbToHsv(p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, hh, ss, vv);
            HsvToRgb(std::fmod(hh + 360.0, 360.0), std::min(1.0, ss * 1.2), vv, r, g, b);
            col = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
        } else {
            // The ramp colour is scaled from 0.55 on dark field to 1.15 on bright field.
            col = ScaleColour(RAMPS[uScheme][iEntry], 0.55 + 0.6 * v / 255.0);
        }
        col = WobbleColor(col, std::clamp(m_ColorWobble, 0.0, 0.176));

        // The leaf hangs from its stalk end: the position is its middle.
        const double ca = std::cos(ang), sa = std::sin(ang);
        // The base sits half a length behind the middle along the angle, and LeafPoly grows the
        // leaf from there.
        const CRealPoint base{lf.x - 0.5 * ell * ca, lf.y - 0.5 * ell * sa};
        const gdi::CContour leaf = LeafPoly(eKind, base, ang, ell, 0.6 * ell);
        const COLORREF colVein = ScaleColour(col, 0.6);
        const double dPen = std::max(double(aa), ell / 60);
        vVeins.clear();
        auto vein = [&](double x0, double y0, double x1, double y1) {
            vSeg[0] = {x0, y0}, vSeg[1] = {x1, y1};
            gdi::StrokeContours(vSeg, dPen, false, vVeins);
            if (ctx.psOp.IsOpen()) {
                ctx.psOp.SetRGBColor(colVein);
                ctx.psOp.SetLineWidth(dPen);
                ctx.psOp.WriteLine(x0, y0, x1, y1);
            }
        };
        if (m_bShading) {
            // The shadow is the outline offset by 6% and 8% of the length, blended black at 80.
            gdi::CContour shadow = leaf;
            for (gdi::CPointF& q : shadow)
                q.x += 0.06 * ell, q.y += 0.08 * ell;
            ContourSpans(shadow, H, vSpans);
            BlendSpans(dst, vSpans, RGB(0, 0, 0), 80);
            // Two halves about the midrib, one in shade.
            const std::size_t nHalf = leaf.size() / 2 + 1;
            half.assign(leaf.begin(), leaf.begin() + std::ptrdiff_t(nHalf));
            fill(half, col, true);
            half.assign(leaf.begin() + std::ptrdiff_t(nHalf - 1), leaf.end());
            half.push_back(leaf[0]);
            fill(half, ScaleColour(col, 0.82), true);
            const double tx = base.x + ell * ca, ty = base.y + ell * sa;
            // The midrib runs from 15% behind the base to the tip. Three pairs of side veins start
            // at 40%, 60% and 80% along, 0.8 radians either side, each 0.17 lengths long.
            vein(base.x - 0.15 * ell * ca, base.y - 0.15 * ell * sa, tx, ty);
            for (int k = 1; k <= 3; ++k) {
                const double t = 0.2 + 0.2 * k;
                const double mx = base.x + t * ell * ca, my = base.y + t * ell * sa;
                const double reach = 0.17 * ell;
                for (int side : {-1, 1}) {
                    const double va = ang + side * 0.8;
                    vein(mx, my, mx + reach * std::cos(va), my + reach * std::sin(va));
                }
            }
        } else {
            // Unshaded leaves get a flat fill and an outline stroked aa wide; the outline goes
            // only to the raster, not to the vector output.
            fill(leaf, col, true);
            for (std::size_t k = 0; k < leaf.size(); ++k) {
                const gdi::CPointF& a = leaf[k];
                const gdi::CPointF& b = leaf[(k + 1) % leaf.size()];
                vSeg[0] = a, vSeg[1] = b;
                gdi::StrokeContours(vSeg, double(aa), false, vVeins);
            }
        }
        vSpans.clear();
        // All vein strokes are rasterised together under the winding rule, so where strokes
        // overlap the colour is blended once.
        gdi::RasterisePolygons(vVeins, 2 /* winding */, 0, H, vSpans);
        BlendSpans(dst, vSpans, colVein, 255);
        if ((i & 63) == 63) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 5, 100, i * 100 / n);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
