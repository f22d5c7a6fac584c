/*
 * Paints the photo as draped silk strung with pearls. A fine blur of the colour-selection force
 * map sets the silk's tone. A coarse drape map gives the folds' shading and sheen and the bend of
 * the weave, and its level L sets both the outline the pearl strings follow and the area where
 * loose pearls fall. Apply paints the silk pixel by pixel and strings touching beads along the
 * level lines, longest first, up to 85 % of the count. It scatters the rest inside the area, then
 * shades each pearl as a lit sphere over a soft shadow.
 */
#include "Pearls.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/Geometry.h"
#include "engine/HsvSelection.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Silk worms breed...", nullptr};
const char* const STAGE_TEXTS[] = {"Oysters open...", nullptr};

const CFilterInfo INFO = {.iDialogId = 225,
                          .pszDialogCaption = "Pearls on Silk",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CPearls::CPearls() {
    SetTableDefaults();
}

const CFilterInfo& CPearls::Info() const {
    return INFO;
}

void CPearls::Describe(CParamTable& t) {
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(0, 100);
    // Apply reduces both schemes modulo 6, where 5 means colours taken from the photo.
    t.UInt("m_iColScheme0", m_iColScheme0, 0).Caption("Color Scheme 0").UiRange(0, 5);
    t.UInt("m_iColScheme1", m_iColScheme1, 1).Caption("Color Scheme 1").UiRange(0, 5);
    t.UInt("m_iNumPearls", m_iNumPearls, 250).Caption("Number of Pearls").UiRange(1, 500);
    t.Real("m_PearlSizePcent", m_PearlSizePcent, 1.0).Limits(0.5, 1.5).Caption("Pearl Size %");
}

namespace {

// Silks: crimson, ivory, midnight, emerald, black; 5 is the photo's own
// colours, desaturated.
const COLORREF SILKS[5] = {RGB(150, 20, 40), RGB(235, 225, 200), RGB(25, 35, 90), RGB(20, 100, 60),
                           RGB(28, 26, 30)};
// Pearls and the colour their rims shift towards (the orient): white with
// pink, cream with gold, Tahitian with green, pink with lilac, silver with
// blue; 5 is the photo's colour lightened, with a pink orient.
const COLORREF PEARLS[6][2] = {
    {RGB(245, 242, 235), RGB(255, 190, 200)}, {RGB(240, 220, 170), RGB(235, 190, 90)},
    {RGB(60, 60, 72), RGB(70, 140, 110)},     {RGB(245, 200, 205), RGB(200, 170, 240)},
    {RGB(200, 205, 215), RGB(150, 185, 250)}, {RGB(255, 255, 255), RGB(255, 190, 200)}};

struct CPearl {
    float x, y, r;
};

// Divides by the length. Here it only receives the light, the halfway vector, and normals whose z
// is 1 before scaling, all of nonzero length.
void Normalise(double v[3]) {
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] /= n;
}

} // namespace

void CPearls::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_iAreaPcent = unsigned(RandomInt(20, 80));
    m_iColScheme0 = unsigned(RandomInt(0, 5));
    m_iColScheme1 = unsigned(RandomInt(0, 5));
    // White pearls on ivory silk vanish: draw the pearls once more.
    const bool bPale0 = m_iColScheme0 == 1, bPale1 = m_iColScheme1 <= 1 || m_iColScheme1 == 4;
    const bool bDark0 = m_iColScheme0 == 4 || m_iColScheme0 == 2, bDark1 = m_iColScheme1 == 2;
    if ((bPale0 && bPale1) || (bDark0 && bDark1)) m_iColScheme1 = unsigned(RandomInt(0, 5));
    m_iNumPearls = unsigned(RandomInt(150, 500));
    m_PearlSizePcent = RandomReal(0.8, 1.5);
    hsv.SetSmooth(RandomInt(3, 6));
}

bool CPearls::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, W = dst.Width(), H = dst.Height();
    const double D = Diagonal(dst.Size());

    SetPercent(ctx.progress, 0, 10, 0, "Silk worms breed...");
    std::vector<std::uint8_t> vField;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    // Two maps kept apart: the tone keeps the photo's detail, the drape only
    // its big shapes, which become the folds and the strings' outline.
    const double dSrcDiag = Diagonal(sz);
    // The tone blur spans 0.4 % of the source diagonal, the drape 1.2 % with one more pass.
    const std::vector<float> vTone =
        BlurredField(vField, sz, std::max(1, int(0.004 * dSrcDiag)), 2);
    const std::vector<float> vDrape =
        BlurredField(vField, sz, std::max(1, int(0.012 * dSrcDiag)), 3);
    std::vector<std::uint8_t> vDrapeBytes(vDrape.size());
    for (std::size_t i = 0; i < vDrape.size(); ++i)
        vDrapeBytes[i] = std::uint8_t(std::clamp(vDrape[i] + 0.5f, 0.0f, 255.0f));
    const double dArea = std::clamp(double(m_iAreaPcent), 1.0, 100.0);
    // Since dArea is at least 1, the level stays in 0..255. An area of 50 gives the drape level
    // above which half the pixels lie, and those pixels form the main shape.
    const int L = std::min(255, LevelFromTop(vDrapeBytes.data(), vDrapeBytes.size(), dArea));
    if (ctx.AbortRequested()) return false;

    // Per source pixel: the fold shading and the sheen of the drape's relief.
    const double dRelief = 0.03 * D / 255.0 / aa; // height per map step, in destination units
    double l[3] = {-0.5, -0.7, 0.6}, hv[3];
    Normalise(l);
    // The light points up and to the left (y grows downward) and toward the viewer. hv is the
    // halfway vector between the light and the view direction (0, 0, 1), used for the highlights.
    hv[0] = l[0], hv[1] = l[1], hv[2] = l[2] + 1;
    Normalise(hv);
    std::vector<float> vShade(vDrape.size()), vSheen(vDrape.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const float* m = vDrape.data();
            // Central differences, one-sided at the borders, where the clamped neighbour is the
            // pixel itself.
            const double gx = (m[std::size_t(y) * w + std::min(w - 1, x + 1)] -
                               m[std::size_t(y) * w + std::max(0, x - 1)]) /
                              2.0;
            const double gy = (m[std::size_t(std::min(h - 1, y + 1)) * w + x] -
                               m[std::size_t(std::max(0, y - 1)) * w + x]) /
                              2.0;
            double n[3] = {-gx * dRelief, -gy * dRelief, 1};
            Normalise(n);
            const double nl = n[0] * l[0] + n[1] * l[1] + n[2] * l[2];
            // Dividing by l[2] makes flat silk exactly 1, so only the folds brighten or darken,
            // within 0.35..1.45.
            vShade[i] = float(std::clamp(nl / l[2], 0.35, 1.45));
            // The sheen is a highlight with exponent 40, adding at most 0.4 of white.
            vSheen[i] = float(
                0.4 * std::pow(std::max(0.0, n[0] * hv[0] + n[1] * hv[1] + n[2] * hv[2]), 40));
        }

    // The silk, row by row.
    const unsigned uSilk = m_iColScheme0 % 6, uPearl = m_iColScheme1 % 6;
    const double dWeavePitch = std::max(2.0, 0.012 * D);
    float bgr[3];
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* p = dst.Row(Y);
        // Maps destination pixel centres to source coordinates, with source pixel centres on
        // integers. At aa = 2, X = 0 and X = 1 sample x = -0.25 and 0.25.
        const double sy = (Y + 0.5) / aa - 0.5;
        for (int X = 0; X < W; ++X, p += 3) {
            const double sx = (X + 0.5) / aa - 0.5;
            const double tone = MapBilinear(vTone.data(), sz, 1, 0, sx, sy) / 255.0;
            const double shade = MapBilinear(vShade.data(), sz, 1, 0, sx, sy);
            const double sheen = MapBilinear(vSheen.data(), sz, 1, 0, sx, sy);
            const double drape = MapBilinear(vDrape.data(), sz, 1, 0, sx, sy) / 255.0;
            // Diagonal stripes run along the unit direction (0.8, 0.6) with a period of
            // dWeavePitch destination pixels. The drape shifts their phase by up to 40 radians, so
            // the stripes bend with the folds.
            const double wv =
                (1 + std::sin(6.283185307 * (0.8 * X + 0.6 * Y) / dWeavePitch + 40 * drape)) / 2;
            const double weave = 1 + 0.06 * wv * wv;
            double c[3];
            if (uSilk == 5) {
                SampleBilinear(src, sx, sy, bgr);
                const double lum = 0.114 * bgr[0] + 0.587 * bgr[1] + 0.299 * bgr[2];
                // Photo silk is 70 % colour and 30 % grey, scaled 0.75..1.10 by the tone. The
                // fixed silks scale 0.3..1.15.
                for (int j = 0; j < 3; ++j)
                    c[j] = (0.7 * bgr[j] + 0.3 * lum) * (0.75 + 0.35 * tone);
            } else {
                const COLORREF s = SILKS[uSilk];
                c[0] = GetBValue(s), c[1] = GetGValue(s), c[2] = GetRValue(s);
                for (double& v : c)
                    v *= 0.3 + 0.85 * tone;
            }
            for (int j = 0; j < 3; ++j)
                p[j] =
                    std::uint8_t(std::clamp(c[j] * shade * weave + 255 * sheen + 0.5, 0.0, 255.0));
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 10, 50, Y * 100 / H);
    }

    // Strings of touching pearls along the outline of the main shape, then
    // loose pearls inside it.
    SetStatusText(ctx.progress, "Oysters open...");
    // d is a pearl's diameter, 0.5 to 1.5 % of the destination diagonal. The grid cell is just
    // over a radius.
    const double d = PercentOfDiagonal(std::clamp(m_PearlSizePcent, 0.5, 1.5), dst.Size());
    const int nWanted = int(std::min(m_iNumPearls, 20000u));
    CDiscGrid grid(dst.Size(), 0.55 * d);
    std::vector<CPearl> vPearls;
    std::vector<std::vector<CRealPoint>> vLines;
    TraceLevelLines(vDrapeBytes.data(), sz, L, 8, ctx.progress, 50, 55, vLines);
    if (ctx.AbortRequested()) return false;
    // Longest lines come first, so the main outline is strung before small islands. The stable
    // sort keeps the tracer's order among lines of equal length.
    std::stable_sort(vLines.begin(), vLines.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    const int nStrung = nWanted * 85 / 100;
    for (const auto& line : vLines) {
        if (int(vPearls.size()) >= nStrung) break;
        // Beads at chord distance d, each where the line first leaves the
        // circle about the one before, so neighbours touch.
        CRealPoint last{line[0].x * W, line[0].y * H};
        // Line points are fractions 0..1 of the picture and are scaled here to destination pixels.
        bool bFirst = true;
        for (std::size_t i = 1; i < line.size() && int(vPearls.size()) < nStrung; ++i) {
            const CRealPoint a{line[i - 1].x * W, line[i - 1].y * H},
                b{line[i].x * W, line[i].y * H};
            CRealPoint c = a;
            if (!bFirst) {
                const double bx = b.x - last.x, by = b.y - last.y;
                // A segment ending within d of the last bead holds no new bead, and the walk moves
                // on to the next segment.
                if (bx * bx + by * by < d * d) continue;
                // Solve |a + t (b - a) - last| = d for the t in [0, 1].
                const double ex = b.x - a.x, ey = b.y - a.y, fx = a.x - last.x, fy = a.y - last.y;
                const double qa = ex * ex + ey * ey, qb = 2 * (ex * fx + ey * fy),
                             qc = fx * fx + fy * fy - d * d;
                const double disc = std::max(0.0, qb * qb - 4 * qa * qc);
                // The larger root is where the segment leaves the circle of radius d about the
                // last bead. The clamp and the qa = 0 case fall back to the segment's ends.
                const double t =
                    qa > 0 ? std::clamp((-qb + std::sqrt(disc)) / (2 * qa), 0.0, 1.0) : 1.0;
                c = {a.x + ex * t, a.y + ey * t};
            }
            bFirst = false;
            last = c;
            const double r = 0.5 * d * RandomReal(0.92, 1.04);
            // A rejected bead still becomes last, so the string leaves a one-bead gap there.
            // Strung beads are tested with a margin of -0.04 d, loose ones below with d.
            if (c.x < 0 || c.y < 0 || c.x >= W || c.y >= H || !grid.Fits(c.x, c.y, r, -0.04 * d))
                continue;
            grid.Add(c.x, c.y, r);
            vPearls.push_back({float(c.x), float(c.y), float(r)});
            --i; // the next bead may lie on the same segment
        }
    }
    POINT pt;
    // Loose pearls get up to 4 × nWanted tries and stop early if no source pixel reaches L. Each
    // lands at a random spot within its chosen pixel, scaled by aa.
    for (int tries = 0; int(vPearls.size()) < nWanted && tries < 4 * nWanted; ++tries) {
        if (!RandomFieldPoint(
                vDrapeBytes.data(), sz, [L](int v) { return v >= L; }, pt))
            break;
        const double x = (pt.x + RandomReal(0, 1)) * aa, y = (pt.y + RandomReal(0, 1)) * aa;
        const double r = 0.5 * d * RandomReal(0.92, 1.04);
        if (!grid.Fits(x, y, r, d)) continue;
        grid.Add(x, y, r);
        vPearls.push_back({float(x), float(y), float(r)});
    }

    // Each pearl: a contact shadow, a lit body whose rim turns towards the
    // orient colour, a broad and a sharp highlight, silk light on its lower rim.
    const COLORREF colSilkMean = uSilk == 5 ? RGB(128, 118, 110) : SILKS[uSilk];
    const int n = int(vPearls.size());
    for (int k = 0; k < n; ++k) {
        const CPearl& pr = vPearls[std::size_t(k)];
        const double r = pr.r;
        COLORREF colBody = PEARLS[uPearl][0];
        if (uPearl == 5) {
            SampleBilinear(src, pr.x / aa - 0.5, pr.y / aa - 0.5, bgr);
            // Photo pearls are the sampled colour lightened toward white. Samples come in blue,
            // green, red order, hence the reversed RGB.
            colBody =
                MixColours(0.4, RGB(255, 255, 255), RGB(int(bgr[2]), int(bgr[1]), int(bgr[0])));
        }
        const COLORREF colOrient = PEARLS[uPearl][1];
        // The shadow falls down and to the right, away from the light, offset by 0.3 r and 0.4 r.
        // It is at most 110 of 255 and fades out between 0.6 r and 1.15 r.
        const double sdx = 0.3 * r, sdy = 0.4 * r;
        const RECT rcShadow{int(pr.x + sdx - r - 2), int(pr.y + sdy - r - 2),
                            int(pr.x + sdx + r + 3), int(pr.y + sdy + r + 3)};
        ShadeBox(dst, rcShadow, [&](int X, int Y) -> std::optional<CShade> {
            const double dx = X + 0.5 - pr.x - sdx, dy = Y + 0.5 - pr.y - sdy;
            const double q = std::sqrt(dx * dx + dy * dy) / r;
            if (q >= 1.15) return std::nullopt;
            return CShade{RGB(0, 0, 0), int(110 * (1 - SmoothStep(0.6, 1.15, q)))};
        });
        const RECT rc{int(pr.x - r - 1), int(pr.y - r - 1), int(pr.x + r + 2), int(pr.y + r + 2)};
        ShadeBox(dst, rc, [&](int X, int Y) -> std::optional<CShade> {
            const double dx = X + 0.5 - pr.x, dy = Y + 0.5 - pr.y;
            const double dist = std::sqrt(dx * dx + dy * dy);
            const double cover = std::clamp(r - dist + 0.5, 0.0, 1.0);
            if (cover <= 0) return std::nullopt;
            // The normal of a sphere seen from the front: nz is 1 at the centre and 0 at the rim.
            const double nx = dx / r, ny = dy / r,
                         nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            const double nl = std::max(0.0, nx * l[0] + ny * l[1] + nz * l[2]);
            const double nh = std::max(0.0, nx * hv[0] + ny * hv[1] + nz * hv[2]);
            // The rim term shifts the body up to 55 % toward the orient colour near the edge.
            const double rim = std::pow(1 - nz, 1.5);
            COLORREF c = MixColours(0.55 * rim, colOrient, colBody);
            c = ScaleColour(c, 0.45 + 0.6 * nl);
            // Silk light is added only on the lower rim, where ny > 0 below the centre.
            c = MixColours(0.2 * std::max(0.0, ny) * rim, colSilkMean, c);
            // A broad highlight (exponent 12, weight 0.6) plus a sharp one (exponent 80), capped
            // at pure white.
            const double hi = 0.6 * std::pow(nh, 12) + std::pow(nh, 80);
            c = MixColours(std::min(1.0, hi), RGB(255, 255, 255), c);
            return CShade{c, int(255 * cover + 0.5)};
        });
        if ((k & 31) == 31) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 55, 100, k * 100 / n);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
