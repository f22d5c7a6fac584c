#include "LiquidDrops.h"

#include "EffectHelpers.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/ParamGroups.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Drip drip drip...", nullptr};

const CFilterInfo INFO = {320, "Liquid Drops And Drips Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CLiquidDrops::CLiquidDrops() {
    SetTableDefaults();
}

const CFilterInfo& CLiquidDrops::Info() const {
    return INFO;
}

void CLiquidDrops::Describe(CParamTable& t) {
    t.Colour("m_colLiquid", m_colLiquid, RGB(200, 200, 200)).Caption("Liquid Color");
    t.Colour("m_colShadow", m_colShadow, RGB(0, 0, 50)).Caption("Shadow Color");
    t.Colour("m_colHighlight", m_colHighlight, RGB(255, 255, 255)).Caption("Highlight Color");
    t.Int("m_iNumDrops", m_iNumDrops, 75).Limits(1, 150).Caption("Number of Drops");
    t.Real("m_Transparency", m_Transparency, 0.495).Limits(0, 0.99).Caption("Transparency");
    t.Real("m_ShadowHardness", m_ShadowHardness, 0.5).Limits(0, 1).Caption("Shadow Hardness");
    t.Real("m_ShadowOffset", m_ShadowOffset, 1.0).Limits(0, 2).Caption("Shadow Offset");
    t.Real("m_RadiusPcent", m_RadiusPcent, 2.25).Limits(0.5, 4).Caption("Radius %");
    t.Real("m_Variability", m_Variability, 0.25).Limits(0, 0.5).Caption("Variability");
}

void CLiquidDrops::AutoChoose(CHsvSelection&, SIZE) {
    m_RadiusPcent = RandomReal(1.5, 4);
    // Tie the count to the radius, so the drops always cover a visible share.
    const double s = m_RadiusPcent / 100, c = RandomReal(0.15, 0.35);
    m_iNumDrops = std::clamp(int(c * 0.48 / (3.14159265358979 * s * s)), 20, 150);
    m_Variability = RandomReal(0.1, 0.5);
    m_Transparency = RandomReal(0.55, 0.95);
    m_ShadowHardness = RandomReal(0.2, 0.8);
    m_ShadowOffset = RandomReal(0.3, 1.5);
    if (RandomInt(1, 100) <= 70) {
        const int r = RandomInt(200, 255), g = RandomInt(200, 255);
        m_colLiquid = RGB(r, g, RandomInt(200, 255));
    } else {
        m_colLiquid = ScaleColour(RandomColour(), 1.2);
        m_Transparency = std::max(m_Transparency, 0.4);
    }
    m_colShadow = ScaleColour(m_colLiquid, 0.15);
    if (RandomInt(1, 100) <= 85) {
        m_colHighlight = RGB(255, 255, 255);
    } else {
        const int r = RandomInt(220, 255), g = RandomInt(220, 255);
        m_colHighlight = RGB(r, g, RandomInt(220, 255));
    }
}

namespace {

// A drop, or a run: a round cone from the drop's disc (a, r1) up to its
// trail's top (b, r2).
struct CDrop {
    double ax, ay, r1, bx, by, r2;
    double L, sn, cs; // axis length, sine and cosine of the flank's tilt
    double ux, uy;    // unit axis
    double phase;
};

CDrop MakeDrop(double ax, double ay, double r1, double bx, double by, double r2, double phase) {
    CDrop d{ax, ay, r1, bx, by, r2, 0, 0, 1, 1, 0, phase};
    d.L = std::hypot(bx - ax, by - ay);
    if (d.L > 1e-9) d.ux = (bx - ax) / d.L, d.uy = (by - ay) / d.L;
    // One disc inside the other: the cone is the bigger disc.
    if (d.L <= std::fabs(r1 - r2)) {
        d.L = 0;
        d.r1 = std::max(r1, r2);
    } else {
        d.sn = (r1 - r2) / d.L;
        d.cs = std::sqrt(1 - d.sn * d.sn);
    }
    return d;
}

double Pow30(double x) {
    const double x2 = x * x, x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8;
    return x16 * x8 * x4 * x2;
}

// Signed distance to the cone's outline: negative inside. In the axis frame
// the flank touches both discs along the normal (sin, cos); points before or
// past the touching points are nearest to a disc.
double ConeDistance(const CDrop& d, double x, double y) {
    const double px = x - d.ax, py = y - d.ay;
    if (d.L == 0) return std::hypot(px, py) - d.r1;
    const double u = px * d.ux + py * d.uy, v = std::fabs(-px * d.uy + py * d.ux);
    const double s = u * d.cs - v * d.sn;
    if (s < 0) return std::hypot(u, v) - d.r1;
    if (s > d.L * d.cs) return std::hypot(u - d.L, v) - d.r2;
    return u * d.sn + v * d.cs - d.r1;
}

} // namespace

bool CLiquidDrops::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();

    // The pane: the photo behind the glass.
    SetStatusText(ctx.progress, "Drip drip drip...");
    CBkg pane;
    pane.m_bImage = true;
    DrawBackground(dst, src, pane, ctx.progress);
    if (ctx.AbortRequested()) return false;
    const CValueNoise noise(16, 16, 1);

    // Drops kept apart on the pane; some trail a run upwards.
    const double R =
        std::max(PercentOfDiagonal(std::clamp(m_RadiusPcent, 0.5, 4.0), dst.Size()), 2.0 * aa);
    const double dVar = std::clamp(m_Variability, 0.0, 0.5);
    const int nDrops = std::clamp(m_iNumDrops, 1, 150);
    CDiscGrid grid(dst.Size(), 1.6 * R);
    std::vector<CDrop> vDrops;
    for (int i = 0; i < nDrops; ++i) {
        for (int t = 0; t < 30; ++t) {
            const double x = RandomReal(0, 1) * W, y = RandomReal(0, 1) * H;
            const double r = R * (1 + dVar * RandomReal(-1, 1));
            if (!grid.Fits(x, y, r, 0.1 * r)) continue;
            grid.Add(x, y, r);
            double bx = x, by = y, r2 = r;
            if (RandomReal(0, 1) < 0.2 + dVar) {
                const double len = r * RandomReal(1.5, 5);
                bx = x + RandomReal(-0.3, 0.3) * len, by = y - len, r2 = 0.3 * r;
            }
            vDrops.push_back(MakeDrop(x, y, r, bx, by, r2, double(i) / nDrops));
            break;
        }
    }

    const double dTrans = std::clamp(m_Transparency, 0.0, 0.99);
    const double dHard = std::clamp(m_ShadowHardness, 0.0, 1.0);
    const double dOffset = std::clamp(m_ShadowOffset, 0.0, 2.0);
    const double hv[3] = {-0.2873, -0.3447, 0.8936}; // half vector of a light from the upper left
    float bgr[3];
    const int n = int(vDrops.size());
    for (int k = 0; k < n; ++k) {
        const CDrop& d = vDrops[std::size_t(k)];
        const double r = d.r1;
        // The outline wobbles a little with the angle about the drop, from a
        // table per drop rather than noise per pixel.
        float wobble[257];
        for (int j = 0; j <= 256; ++j)
            wobble[j] = float(0.08 * r * (noise.At(j / 256.0, d.phase) - 0.5));
        auto dist = [&](double x, double y) {
            const double dx = x - d.ax, dy = y - d.ay;
            // Faded out towards the middle, where the angle would tear the dome.
            const double fade = SmoothStep(0.3 * r, 0.9 * r, std::hypot(dx, dy));
            if (fade <= 0) return ConeDistance(d, x, y);
            const double a = std::atan2(dy, dx) / 6.283185307 + 0.5;
            const double fa = a * 256;
            const int ia = std::clamp(int(fa), 0, 255);
            const double wob = wobble[ia] + (wobble[ia + 1] - wobble[ia]) * (fa - ia);
            return ConeDistance(d, x, y) - fade * wob;
        };
        const double x0 = std::min(d.ax - d.r1, d.bx - d.r2),
                     x1 = std::max(d.ax + d.r1, d.bx + d.r2);
        const double y0 = std::min(d.ay - d.r1, d.by - d.r2),
                     y1 = std::max(d.ay + d.r1, d.by + d.r2);

        // The shadow on the glass, shifted down and right, with light focused
        // through the drop at its middle.
        const double o = dOffset * 0.5 * r * 0.70710678;
        const double sw = (1.05 - dHard) * 0.4 * r;
        ShadeBox(dst,
                 RECT{int(x0 + o - sw - 2), int(y0 + o - sw - 2), int(x1 + o + sw + 3),
                      int(y1 + o + sw + 3)},
                 [&](int X, int Y) -> std::optional<CShade> {
                     const double s = dist(X + 0.5 - o, Y + 0.5 - o);
                     const double a = 150 * (1 - SmoothStep(-sw, sw, s));
                     if (a < 0.5) return std::nullopt;
                     return CShade{m_colShadow, int(a + 0.5)};
                 });
        ShadeBox(dst,
                 RECT{int(d.ax + o - r), int(d.ay + o - r), int(d.ax + o + r + 1),
                      int(d.ay + o + r + 1)},
                 [&](int X, int Y) -> std::optional<CShade> {
                     const double q =
                         std::hypot(X + 0.5 - d.ax - o, Y + 0.5 - d.ay - o) / (0.45 * r);
                     if (q >= 1) return std::nullopt;
                     return CShade{m_colHighlight, int(60 * (1 - q * q) + 0.5)};
                 });

        // The body: a lens showing the scene bent and magnified, a glint, a
        // caustic crescent inside the lower right rim, an edge smoothed from
        // the distance.
        ShadeBox(dst, RECT{int(x0 - 2), int(y0 - 2), int(x1 + 3), int(y1 + 3)},
                 [&](int X, int Y) -> std::optional<CShade> {
                     const double px = X + 0.5, py = Y + 0.5;
                     const double s = dist(px, py);
                     const double cover = std::clamp(0.5 - s, 0.0, 1.0);
                     if (cover <= 0) return std::nullopt;
                     const double t = std::clamp(-s / r, 0.0, 1.0);
                     double gx = dist(px + 1, py) - s, gy = dist(px, py + 1) - s;
                     const double g = std::hypot(gx, gy);
                     if (g > 1e-9) gx /= g, gy /= g;
                     const double nx = gx * (1 - t), ny = gy * (1 - t);
                     SampleBilinear(src, (px - nx * 0.6 * r) / aa - 0.5,
                                    (py - ny * 0.6 * r) / aa - 0.5, bgr);
                     COLORREF c = MixColours(
                         dTrans, RGB(int(bgr[2] + 0.5f), int(bgr[1] + 0.5f), int(bgr[0] + 0.5f)),
                         m_colLiquid);
                     c = ScaleColour(c, 0.75 + 0.25 * t);
                     const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
                     const double spec = Pow30(std::max(0.0, nx * hv[0] + ny * hv[1] + nz * hv[2]));
                     double lift = spec;
                     lift += 0.35 * SmoothStep(0.35, 0.75, (nx + ny) * 0.70710678) *
                             (1 - SmoothStep(0.15, 0.4, t));
                     c = MixColours(std::min(1.0, lift), m_colHighlight, c);
                     return CShade{c, int(255 * cover + 0.5)};
                 });
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 10, 100, k * 100 / n);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
