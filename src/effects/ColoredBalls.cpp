/*
 * Paints the picture as a heap of shaded, glossy balls over a chosen background. AutoChoose draws
 * random settings and ties the ball count to the diameter; Describe gives each field its default
 * and limits. Apply draws the background and builds unit light and half vectors from the highlight
 * direction. It then scatters balls on a jittered grid, colouring each from the source under its
 * centre, and sorts them by height. Each ball gets a dark elliptical shadow and is then painted by
 * PaintBall, with abort checks and progress updates every 64 balls.
 */
#include "ColoredBalls.h"

#include "EffectHelpers.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "engine/Geometry.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"bouncing...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// Dialog id, caption, status texts and stage texts, given by position.
const CFilterInfo INFO = {260, "Colored Balls Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CColoredBalls::CColoredBalls() {
    SetTableDefaults();
}

const CFilterInfo& CColoredBalls::Info() const {
    return INFO;
}

void CColoredBalls::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colHilite", m_colHilite, RGB(255, 255, 255)).Caption("Highlight Color");
    t.Real("m_DiamBall", m_DiamBall, 2.75).Limits(0.5, 5).Caption("Diameter Ball");
    t.Real("m_DiamVar", m_DiamVar, 0.5).Limits(0, 1).Caption("Diameter Variation");
    t.Enum("m_eHiliteDir", m_eHiliteDir, 1)
        .Caption("Highlight")
        .Labels(DIRECTION_LABELS)
        .Show(EShowAs::DirectionGrid);
    t.Int("m_iNumBalls", m_iNumBalls, 1005).Limits(10, 2000).Caption("Number of Balls");
}

void CColoredBalls::AutoChoose(CHsvSelection&, SIZE) {
    m_Bkg.ChooseRandomBkg(0.5, 25, 35);
    // 80 in 100 draws keep a white highlight; the rest scale a random colour by 1.6.
    m_colHilite = RandomInt(1, 100) <= 80 ? RGB(255, 255, 255) : ScaleColour(RandomColour(), 1.6);
    m_DiamVar = RandomReal(0, 0.7);
    m_eHiliteDir = RandomInt(1, 8);
    // Tie the count to the size, so the balls cover the picture 1.1 to 1.8
    // times; sizes too small for that within 2000 balls are not chosen.
    const double c = RandomReal(1.1, 1.8), f = 1 - m_DiamVar / 2;
    // f is the mean scale of a diameter, since Apply shrinks each one by dVar times a uniform
    // draw. For example, with c = 1.5 and m_DiamVar = 0.5, f = 0.75 and dMinPcent = 100 *
    // sqrt(0.72 / 883.1), about 2.86.
    const double dMinPcent = 100 * std::sqrt(c * 0.48 / (0.785 * 2000 * f * f));
    m_DiamBall = RandomReal(std::max(1.0, dMinPcent), 4.5);
    const double s = m_DiamBall / 100;
    // Continuing that example, m_DiamBall = 3 gives s = 0.03 and 0.72 / (0.785 * 0.0009 * 0.5625),
    // about 1811 balls. At dMinPcent the count comes to exactly 2000.
    m_iNumBalls = std::clamp(int(c * 0.48 / (0.785 * s * s * f * f)), 10, 2000);
}

namespace {

// Centre and radius are in output pixels; col is the source colour sampled at the centre.
struct CBall {
    float x, y, r;
    COLORREF col;
};

// A glossy ball lit from the light vector, with a specular highlight and an
// edge smoothed from its distance.
void PaintBall(CDADC& dst, const CBall& b, const double l[3], const double hv[3], COLORREF colHi) {
    const double r = b.r;
    const double base[3] = {double(GetBValue(b.col)), double(GetGValue(b.col)),
                            double(GetRValue(b.col))};
    const double hi[3] = {double(GetBValue(colHi)), double(GetGValue(colHi)),
                          double(GetRValue(colHi))};
    // The box reaches one pixel past the radius so the half-pixel soft edge fits inside it.
    const RECT rc{int(std::floor(b.x - r - 1)), int(std::floor(b.y - r - 1)),
                  int(std::ceil(b.x + r + 1)), int(std::ceil(b.y + r + 1))};
    ShadeBox(dst, rc, [&](int x, int y) -> std::optional<CShade> {
        const double dx = x + 0.5 - b.x, dy = y + 0.5 - b.y;
        // Coverage ramps linearly from 1 at distance r - 0.5 to 0 at r + 0.5. A pixel centre
        // exactly at r gets 0.5, which becomes alpha 128.
        const double cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
        if (cover <= 0) return std::nullopt;
        // The normal of a hemisphere. The max keeps sqrt off negatives in the fringe where the
        // distance exceeds r.
        const double nx = dx / r, ny = dy / r, nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        const double diff = std::max(0.0, nx * l[0] + ny * l[1] + nz * l[2]);
        const double spec = std::pow(std::max(0.0, nx * hv[0] + ny * hv[1] + nz * hv[2]), 40);
        // Ambient 0.25 plus diffuse up to 0.85. A point facing the light gets 1.1, which is why
        // each channel is capped at 255.
        const double k = 0.25 + 0.85 * diff;
        int c[3];
        for (int j = 0; j < 3; ++j)
            c[j] = int(std::min(255.0, base[j] * k + hi[j] * spec) + 0.5);
        // base and hi hold channels in blue, green, red order, so c is reversed back into RGB
        // here.
        return CShade{RGB(c[2], c[1], c[0]), int(255 * cover + 0.5)};
    });
}

} // namespace

bool CColoredBalls::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int H = dst.Height();

    SetPercent(ctx.progress, 0, 5, 0, "bouncing...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    if (ctx.AbortRequested()) return false;

    const CRealPoint u = DirectionVector(m_eHiliteDir);
    // The z of 0.8 lifts the light off the picture plane before normalising.
    double l[3] = {u.x, u.y, 0.8}; // towards the light
    const double ln = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    for (double& c : l)
        c /= ln;
    // The viewer looks along +z, so the normalised sum of two unit vectors is the Blinn half
    // vector used for the specular term.
    double hv[3] = {l[0], l[1], l[2] + 1};
    const double hn = std::sqrt(hv[0] * hv[0] + hv[1] * hv[1] + hv[2] * hv[2]);
    for (double& c : hv)
        c /= hn;

    // Even cover without clumps; each ball takes the photo's colour under it.
    const double dMax = PercentOfDiagonal(std::clamp(m_DiamBall, 0.5, 5.0), dst.Size());
    const double dVar = std::clamp(m_DiamVar, 0.0, 1.0);
    CJitterGrid grid(dst.Size(), std::clamp(m_iNumBalls, 10, 2000));
    std::vector<CBall> vBalls;
    vBalls.reserve(std::size_t(grid.Count()));
    CRealPoint pt;
    float bgr[3];
    while (grid.Next(pt)) {
        // Each diameter shrinks by up to dVar of dMax but never below two source pixels (2 * aa).
        // For example, dMax 40 with dVar 0.5 gives 20 to 40.
        const double d = std::max(dMax * (1 - dVar * RandomReal(0, 1)), 2.0 * aa);
        // pt is in output pixels; dividing by aa and subtracting 0.5 moves it to source
        // pixel-centre coordinates.
        SampleBilinear(src, pt.x / aa - 0.5, pt.y / aa - 0.5, bgr);
        vBalls.push_back({float(pt.x), float(pt.y), float(d / 2),
                          RGB(int(bgr[2] + 0.5f), int(bgr[1] + 0.5f), int(bgr[0] + 0.5f))});
    }
    // Top to bottom, so lower balls lie over upper ones like a heap seen from the front.
    std::stable_sort(vBalls.begin(), vBalls.end(),
                     [](const CBall& a, const CBall& b) { return a.y < b.y; });

    std::vector<gdi::CRowSpan> vSpans;
    const int n = int(vBalls.size());
    for (int i = 0; i < n; ++i) {
        const CBall& b = vBalls[std::size_t(i)];
        const double d = 2 * b.r;
        // The shadow ellipse is 0.52 d by 0.4 d with 24 vertices. It is shifted 0.18 d away from
        // the light and 0.1 d down.
        ContourSpans(EllipsePoly({b.x - 0.18 * d * u.x, b.y - 0.18 * d * u.y + 0.1 * d}, 0.52 * d,
                                 0.4 * d, 0, 24),
                     H, vSpans);
        // Each shadow is drawn just before its ball, so it also darkens balls painted earlier.
        BlendSpans(dst, vSpans, RGB(0, 0, 0), 90, EBlend::Over);
        PaintBall(dst, b, l, hv, m_colHilite);
        // Aborts and progress are checked only once every 64 balls.
        if ((i & 63) == 63) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 5, 100, i * 100 / n);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
