/*
 * Scatters starbursts over a background. Points from a jittered grid each get a main burst and up
 * to two smaller satellites. Each spoke runs out from the hub until the force field differs from
 * the hub's value by more than 45, so outlines in the photo cut the stars short. Every spoke and
 * hub is filled both into the raster, through spans, and into the vector output through ctx.psOp,
 * so the two outputs match. Colours come from the source pixel under the hub, lightened, and
 * larger stars land on bright parts of the field.
 */
#include "Reyes.h"

#include "EffectHelpers.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Reying...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 286,
                          .pszDialogCaption = "Reyes Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CReyes::CReyes() {
    // Set because Apply writes every shape to the vector output as well as to the raster.
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CReyes::Info() const {
    return INFO;
}

void CReyes::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumReyes", m_iNumReyes, 140).Caption("Number of Reyes").UiRange(1, 5000);
    t.Int("m_iNumBranches", m_iNumBranches, 7).Caption("Number of Branches").UiRange(2, 32);
    t.Real("m_RadiusPcent", m_RadiusPcent, 7.0).Caption("Radius %").UiRange(0.5, 50);
    t.Real("m_WidthPcent", m_WidthPcent, 0.4).Caption("Width %").UiRange(0.05, 5);
}

void CReyes::AutoChoose(CHsvSelection& hsv, SIZE) {
    // Mostly a dark ground, where the bright spokes read.
    m_Bkg.ChooseRandomBkg(0.4, 35, 40);
    m_iNumBranches = RandomInt(5, 16);
    m_RadiusPcent = RandomReal(4, 12);
    // About a thousand stars at radius 7 map the scene; fewer as they grow.
    m_iNumReyes =
        std::clamp(int(350 * std::pow(7 / m_RadiusPcent, 1.5) * RandomReal(0.7, 1.3)), 60, 3000);
    // The spoke width is 4-12% of the radius. As a worked example of the count above, radius 4
    // gives about 350*2.31, or 810 groups, and radius 12 about 156, each varied by up to 30%.
    m_WidthPcent = m_RadiusPcent * RandomReal(0.04, 0.12);
    hsv.SetSmooth(3);
}

bool CReyes::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height(), W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 0, "Reying...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    WriteVectorBackground(ctx.psOp, m_Bkg, dst.Size());
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // The field is copied so it can be released at once. It is row-major, indexed y*w+x.
    const std::vector<std::uint8_t> vField(pFF, pFF + std::size_t(w) * h);
    ReleaseForceFieldRam(pFF);
    SetPercent(ctx.progress, 0, 5, 100);

    const double R = PercentOfDiagonal(std::clamp(m_RadiusPcent, 0.5, 50.0), dst.Size());
    // R and b are in destination pixels. b is never below aa, so even the thinnest spoke covers
    // one source pixel.
    const double b =
        std::max(double(aa), PercentOfDiagonal(std::clamp(m_WidthPcent, 0.05, 5.0), dst.Size()));
    const int n = std::clamp(m_iNumBranches, 2, 32);
    const int N = std::clamp(m_iNumReyes, 1, 5000);
    // Takes source coordinates, truncates them and clamps them to the picture, so points outside
    // read the nearest edge cell.
    auto fieldAt = [&](double x, double y) {
        const int sx = std::clamp(int(x), 0, w - 1), sy = std::clamp(int(y), 0, h - 1);
        return int(vField[std::size_t(sy) * w + sx]);
    };
    gdi::CDC* pDC = dst.GetDC();
    std::vector<gdi::CRowSpan> vSpans;
    gdi::CContour poly;
    std::vector<POINT> vPoints;
    // The same outline becomes spans for the DC and a polygon for the vector output.
    auto fill = [&](COLORREF col) {
        ContourSpans(poly, H, vSpans);
        pDC->FillSpans(vSpans, col);
        ContourPoints(poly, vPoints);
        ctx.psOp.SetRGBColor(col);
        ctx.psOp.FillPolygon(vPoints.data(), int(vPoints.size()));
    };
    // One burst: spokes from the hub that run out until the photo changes,
    // so the subject's outlines part the stars.
    auto burst = [&](double cx, double cy, double f) {
        const double a0 = RandomReal(0, TWO_PI);
        // The hub is mapped back to source pixels by dividing by aa and clamped, then its BGR
        // bytes give the colour.
        const int sx = std::clamp(int(cx / aa), 0, w - 1), sy = std::clamp(int(cy / aa), 0, h - 1);
        const std::uint8_t* q = src.Row(sy) + std::size_t(sx) * 3;
        const COLORREF c = LiftedColour(RGB(q[2], q[1], q[0]), 0.3);
        const int v0 = fieldAt(sx, sy);
        // Bright parts get the big stars.
        f *= 0.5 + 0.5 * v0 / 255.0;
        // A full-brightness hub with f=1 reaches R; a black hub reaches only R/2.
        const double dMax = f * R;
        for (int j = 0; j < n; ++j) {
            const double a = a0 + TWO_PI * j / n + RandomReal(-0.15, 0.15);
            const double ux = std::cos(a), uy = std::sin(a);
            double dLen = dMax;
            // The walk steps one source pixel (aa destination pixels) at a time. On the first jump
            // of more than 45, the spoke stops there, but it is kept at least 15% of dMax long.
            // With no jump, it runs the full length.
            for (double s = aa; s < dMax; s += aa)
                if (std::abs(fieldAt((cx + ux * s) / aa, (cy + uy * s) / aa) - v0) > 45) {
                    dLen = std::max(s, 0.15 * dMax);
                    break;
                }
            // A wedge from the root's width to a point, its outer half lighter.
            const double nx = -uy * b / 2, ny = ux * b / 2;
            const gdi::CPointF m{cx + ux * dLen / 2, cy + uy * dLen / 2};
            const gdi::CPointF tip{cx + ux * dLen, cy + uy * dLen};
            const COLORREF colRoot = WobbleColor(c, 0.05);
            poly = {{cx + nx, cy + ny},
                    {m.x + nx / 2, m.y + ny / 2},
                    {m.x - nx / 2, m.y - ny / 2},
                    {cx - nx, cy - ny}};
            fill(colRoot);
            poly = {{m.x + nx / 2, m.y + ny / 2}, tip, {m.x - nx / 2, m.y - ny / 2}};
            // The outer half is the root colour mixed with white at weight 0.15.
            fill(MixColours(0.15, RGB(255, 255, 255), colRoot));
        }
        const COLORREF colHub = ScaleColour(c, 0.8);
        // AppendCapsuleSpans adds to the vector, so the spans left over from the last spoke must
        // be cleared first.
        vSpans.clear();
        AppendCapsuleSpans(cx, cy, cx, cy, b, 0, H, vSpans);
        pDC->FillSpans(vSpans, colHub);
        ctx.psOp.SetRGBColor(colHub);
        ctx.psOp.FillCircle(cx, cy, b);
    };
    // Stars on an even scatter, so the dark parts get them too, each with two
    // smaller ones beside it.
    CJitterGrid grid(dst.Size(), N);
    // The group count, used only to scale progress.
    const int nGroups = grid.Count();
    CRealPoint p;
    for (int i = 0; grid.Next(p); ++i) {
        const double f = RandomReal(0.5, 1.1);
        double aSat[2][3];
        // Two satellites are placed 0.4-0.9 R from the main point, with sizes 0.35-0.6 of the main
        // star's f. Any that fall outside the destination are skipped.
        for (auto& s : aSat) {
            const double d = RandomReal(0.4, 0.9) * R, a = RandomReal(0, TWO_PI);
            s[0] = p.x + d * std::cos(a), s[1] = p.y + d * std::sin(a);
            s[2] = f * RandomReal(0.35, 0.6);
        }
        burst(p.x, p.y, f);
        for (const auto& s : aSat)
            if (s[0] >= 0 && s[1] >= 0 && s[0] < W && s[1] < H) burst(s[0], s[1], s[2]);
        // Abort is checked and progress updated every 8 groups, within the 5..100 band.
        if (i % 8 == 7) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 5, 100, (i + 1) * 100 / nGroups);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
