/*
 * Covers the picture with soap bubbles that lens the photo behind them. Apply reads and stretches
 * the HSV force field, then draws the background both in raster form and, through psOp, in vector
 * form. It then throws darts at the output: each accepted dart becomes a bubble whose radius grows
 * with the field's brightness under it, shrinks as the dart count rises, and is kept apart from
 * the others by a CDiscGrid. Every bubble is then painted by PaintBubble; when psOp is open, it is
 * also written as a filled circle, a stroked rim and an optional highlight ellipse.
 */
#include "Bubbles.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "engine/Geometry.h"
#include "engine/HsvSelection.h"
#include "engine/PsOp.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Analysing soap...", "Background...", nullptr};
const char* const STAGE_TEXTS[] = {"Blowing bubbles...", nullptr};

// Positional fields: dialog id, caption, status texts and stage texts; the other fields keep their
// defaults.
const CFilterInfo INFO = {172, "Bubble Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CBubbles::CBubbles() {
    // Apply writes the bubbles to ctx.psOp as well as to the raster whenever psOp is open.
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CBubbles::Info() const {
    return INFO;
}

void CBubbles::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_BubbleDiam", m_BubbleDiam, 5.25).Limits(0.5, 10).Caption("Bubble Diameter");
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Fore Color");
    t.Colour("m_colHilite", m_colHilite, RGB(0, 255, 0)).Caption("Highlight Color");
    // Apply reads values 1 to 8 as a light direction and 0 as no highlight.
    t.Enum("m_eDir", m_eDir, 0)
        .Caption("Direction")
        .Labels(DIRECTION_LABELS)
        .Show(EShowAs::DirectionGrid);
}

void CBubbles::AutoChoose(CHsvSelection&, SIZE) {
    m_Bkg.ChooseRandomBkg(0.4, 60, 30);
    m_BubbleDiam = RandomReal(2, 9);
    // About seven bubbles in ten get a white film; the rest get a random colour brightened by 1.5.
    m_colFore = RandomInt(1, 100) <= 70 ? RGB(255, 255, 255) : ScaleColour(RandomColour(), 1.5);
    double r, g, b;
    HsvToRgb(RandomReal(0, 359.9), 0.7, 1.0, r, g, b);
    // The hue is random, at saturation 0.7 and full value; the 0-to-1 components are rounded to
    // bytes.
    m_colHilite = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
    m_eDir = RandomInt(0, 8);
}

namespace {

struct CBubble {
    // Centre and radius are in destination pixels; phase shifts the rim's colour bands so
    // neighbouring bubbles differ.
    float x, y, r, phase;
};

// One bubble: a mild lens over the photo, a thin-film rim in banded colours
// with a darker inner ring, and, lit from a side, a window highlight with a
// faint reflection opposite.
void PaintBubble(CDADC& dst, const CDADC& src, int aa, const CBubble& b, COLORREF colFore,
                 COLORREF colHilite, CRealPoint u, bool bLit) {
    // u is the light direction from m_eDir; with bLit false, neither highlight is drawn.
    const double r = b.r;
    // The film stays at least a pixel or so wide on small bubbles.
    const double dRimIn = std::min(0.8, 1.0 - 1.6 * aa / r);
    // The film is strongest 83% of the way across its width.
    const double dRimPeak = dRimIn + 0.83 * (1.0 - dRimIn);
    // The window centre sits 0.55 r towards u, and the reflection 0.6 r away from it.
    const double wx = b.x + 0.55 * r * u.x, wy = b.y + 0.55 * r * u.y;
    const double qx = b.x - 0.6 * r * u.x, qy = b.y - 0.6 * r * u.y;
    const double wa = 0.14 * r, wb = 0.28 * r; // window: radius along u, across u
    // The box around the disc has a pixel of margin and is clipped to the destination.
    const int x0 = std::max(0, int(std::floor(b.x - r - 1))),
              x1 = std::min(dst.Width(), int(std::ceil(b.x + r + 1)));
    const int y0 = std::max(0, int(std::floor(b.y - r - 1))),
              y1 = std::min(dst.Height(), int(std::ceil(b.y + r + 1)));
    const std::uint8_t fb = GetBValue(colFore), fg = GetGValue(colFore), fr = GetRValue(colFore);
    float bgr[3];
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* p = dst.Row(y) + std::size_t(x0) * 3;
        const double dy = y + 0.5 - b.y;
        for (int x = x0; x < x1; ++x, p += 3) {
            const double dx = x + 0.5 - b.x;
            const double dist = std::sqrt(dx * dx + dy * dy);
            // This antialiases the edge: a pixel centre exactly on the circle gets half coverage.
            const double cover = std::clamp(r - dist + 0.5, 0.0, 1.0);
            if (cover <= 0) continue;
            const double d = std::min(1.0, dist / r);
            // Lens: the photo behind, slightly magnified towards the middle.
            const double k = 0.7 + 0.3 * d * d;
            SampleBilinear(src, (b.x + dx * k) / aa - 0.5, (b.y + dy * k) / aa - 0.5, bgr);
            // The alpha is at most 217 of 255, so some of what lies under the bubble stays
            // visible.
            BlendPixel(p, std::uint8_t(bgr[0] + 0.5f), std::uint8_t(bgr[1] + 0.5f),
                       std::uint8_t(bgr[2] + 0.5f), int(217 * cover + 0.5), EBlend::Over);
            // The film reflects more towards the edge, so the disc reads as a sphere.
            const double d2 = d * d, sheen = d2 * d2 * d2;
            if (sheen > 0.02)
                BlendPixel(p, fb, fg, fr, int(110 * sheen * cover + 0.5), EBlend::Over);
            if (d > dRimIn) {
                // t rises from 0 at dRimIn to 1 at the peak and falls back to 0 at the edge.
                const double t =
                    SmoothStep(dRimIn, dRimPeak, d) * (1 - SmoothStep(dRimPeak, 1.0, d));
                const double theta = std::atan2(dy, dx);
                // Three colour cycles run around the rim, shifted by the bubble's phase and by
                // distance, and blend colHilite with colFore.
                const double mix = 0.5 + 0.5 * std::sin(3 * theta + b.phase + 6 * d);
                // The darker inner ring of the film.
                const double ring =
                    1.0 - 0.12 * (1 - SmoothStep(0.0, 0.5,
                                                 std::fabs(d - dRimIn - 0.3 * (1 - dRimIn)) /
                                                     (0.25 * (1 - dRimIn))));
                const COLORREF c = ScaleColour(MixColours(mix, colHilite, colFore), ring);
                BlendPixel(p, GetBValue(c), GetGValue(c), GetRValue(c), int(225 * t * cover + 0.5),
                           EBlend::Over);
            }
            if (!bLit) continue;
            // Window highlight: a soft ellipse lying along the rim.
            const double ex = x + 0.5 - wx, ey = y + 0.5 - wy;
            // ea and eb are the pixel's offsets along and across u, divided by the semi-axes, so q
            // < 1 exactly inside the ellipse.
            const double ea = (ex * u.x + ey * u.y) / wa, eb = (-ex * u.y + ey * u.x) / wb;
            const double q = ea * ea + eb * eb;
            // Alpha is 200 while q is below 0.45 and fades to 0 at the ellipse edge.
            if (q < 1)
                BlendPixel(p, fb, fg, fr, int(200 * (1 - SmoothStep(0.45, 1.0, q)) * cover),
                           EBlend::Over);
            // A smaller, fainter spot in colHilite, at most alpha 70, is drawn at the reflection
            // point.
            const double sx = (x + 0.5 - qx) / (0.6 * wa), sy = (y + 0.5 - qy) / (0.6 * wb);
            const double ra = (sx * u.x + sy * u.y), rb = (-sx * u.y + sy * u.x);
            const double q2 = ra * ra + rb * rb;
            if (q2 < 1)
                BlendPixel(p, GetBValue(colHilite), GetGValue(colHilite), GetRValue(colHilite),
                           int(70 * (1 - SmoothStep(0.3, 1.0, q2)) * cover), EBlend::Over);
        }
    }
}

} // namespace

bool CBubbles::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();

    SetPercent(ctx.progress, 0, 10, 0, "Analysing soap...");
    std::vector<std::uint8_t> vField;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    // Levels spread over the whole range, so a night scene still sketches
    // its shapes.
    StretchField(vField);
    SetPercent(ctx.progress, 10, 20, 0, "Background...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    WriteVectorBackground(ctx.psOp, m_Bkg, dst.Size());
    if (ctx.AbortRequested()) return false;

    // Dart throwing with shrinking radii: the first darts place the big
    // bubbles of the light parts, the late ones fill the gaps with froth.
    SetStatusText(ctx.progress, "Blowing bubbles...");
    // R is the largest radius in destination pixels: half the diameter percentage of the output
    // diagonal, never below 4 aa.
    const double R =
        std::max(PercentOfDiagonal(std::clamp(m_BubbleDiam, 0.5, 10.0), dst.Size()) / 2, 4.0 * aa);
    const double dMinR = 1.5 * aa;
    const double dArea = std::max(1.0, 3.14159265358979 * (0.45 * R) * (0.45 * R));
    // N is twelve darts per disc of radius 0.45 R that would fit, at most 400000. For a 2000 by
    // 2000 output with R = 40, dArea is about 1018 and N about 47160.
    const int N = int(std::min(400000.0, 12.0 * double(W) * double(H) / dArea));
    CDiscGrid grid(dst.Size(), 1.2 * R);
    std::vector<CBubble> vBubbles;
    for (int i = 0; i < N; ++i) {
        const double X = RandomReal(0, 1) * W, Y = RandomReal(0, 1) * H;
        // This reads the field byte under the dart, at its source pixel; the min guards keep a
        // dart at the far edge inside the field.
        const int v = vField[std::size_t(std::min(h - 1, int(Y / aa))) * std::size_t(w) +
                             std::size_t(std::min(w - 1, int(X / aa)))];
        // Full brightness gives R and black gives 0.45 R. The factor in i falls from 1 to 0.35
        // over the darts, and then up to 15% randomness is applied. A bright dart halfway through
        // gets R * 0.675, times 0.85 to 1.15.
        const double r =
            R * (0.45 + 0.55 * v / 255.0) * (1.0 - 0.65 * i / N) * RandomReal(0.85, 1.15);
        // Darts too small to draw, or closer to another bubble than the 0.02 R gap allows, are
        // dropped; only accepted darts enter the grid.
        if (r < dMinR || !grid.Fits(X, Y, r, 0.02 * R)) continue;
        grid.Add(X, Y, r);
        vBubbles.push_back({float(X), float(Y), float(r), float(RandomReal(0, 6.283185307))});
        // Abort is checked once every 4096 darts.
        if ((i & 4095) == 0 && ctx.AbortRequested()) return false;
    }

    const CRealPoint u = DirectionVector(m_eDir);
    // An m_eDir of 0, or any value above 8, leaves the bubbles unlit.
    const bool bLit = m_eDir > 0 && m_eDir <= 8;
    const COLORREF colRim = MixColours(0.5, m_colFore, m_colHilite);
    std::vector<POINT> vPts;
    const int n = int(vBubbles.size());
    for (int i = 0; i < n; ++i) {
        const CBubble& b = vBubbles[std::size_t(i)];
        PaintBubble(dst, src, aa, b, m_colFore, m_colHilite, u, bLit);
        // The vector form has three parts. A circle is filled with the photo colour at the centre,
        // converted from the sampled blue-green-red order. A rim is stroked at 0.97 r, with a
        // width of 6% of r but at least aa. When lit, a 16-point polygon of the window ellipse is
        // added, at the same place and size as in PaintBubble.
        if (ctx.psOp.IsOpen()) {
            float bgr[3];
            SampleBilinear(src, b.x / aa - 0.5, b.y / aa - 0.5, bgr);
            ctx.psOp.SetRGBColor(RGB(int(bgr[2] + 0.5f), int(bgr[1] + 0.5f), int(bgr[0] + 0.5f)));
            ctx.psOp.FillCircle(b.x, b.y, b.r);
            ctx.psOp.SetRGBColor(colRim);
            ctx.psOp.SetLineWidth(std::max(0.06 * b.r, double(aa)));
            ctx.psOp.StrokeCircle(b.x, b.y, b.r * 0.97);
            if (bLit) {
                ContourPoints(EllipsePoly({b.x + 0.55 * b.r * u.x, b.y + 0.55 * b.r * u.y},
                                          0.14 * b.r, 0.28 * b.r, std::atan2(u.y, u.x), 16),
                              vPts);
                ctx.psOp.SetRGBColor(m_colFore);
                ctx.psOp.FillPolygon(vPts.data(), int(vPts.size()));
            }
        }
        // Abort and progress are checked every 64 bubbles.
        if ((i & 63) == 63) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 20, 100, i * 100 / n);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
