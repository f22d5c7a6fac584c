/*
 * Draws the background, then a shattered copy of the picture. The impact point is the brightest
 * force-field value among 30 random spots. One triangle is placed per jitter-grid point: either a
 * long splinter or a blunt piece. Fragments grow with their distance from the impact, and those
 * nearer to it are pushed further away and turned more. Each is painted as a half-opaque black
 * shadow, then filled with the source as it lay before the move (or a flat colour shaded by it),
 * then given a translucent light rim. Geometry is worked out in source pixels and scaled by the
 * level aa for output.
 */
#include "TeknoFragmentation.h"

#include "EffectHelpers.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Constructing...", nullptr};
const char* const STAGE_TEXTS[] = {"Preparing the hammer...", "Deconstructing...", nullptr};

// The fields are given by position: dialog id, caption, status texts, stage texts.
const CFilterInfo INFO = {224, "Tekno Fragmentation Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CTeknoFragmentation::CTeknoFragmentation() {
    SetTableDefaults();
}

const CFilterInfo& CTeknoFragmentation::Info() const {
    return INFO;
}

void CTeknoFragmentation::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bBluntIsCol", m_bBluntIsCol, false).Caption("Blunt Is Color");
    t.Bool("m_bSharpIsCol", m_bSharpIsCol, false).Caption("Sharp Is Color");
    t.Colour("m_colBlunt", m_colBlunt, RGB(0, 0, 255)).Caption("Blunt Color");
    t.Colour("m_colSharp", m_colSharp, RGB(255, 255, 0)).Caption("Sharp Color");
    t.UInt("m_iNumTrigs", m_iNumTrigs, 400).Caption("Number of Trigs").UiRange(10, 2000);
    t.Real("m_TrigSizePcent", m_TrigSizePcent, 8.0).Caption("Trig Size %").UiRange(0.5, 20);
}

void CTeknoFragmentation::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_Bkg.ChooseRandomBkg(0.3, 15, 50);
    // Flat colours hide a flat photo entirely, so the wizard keeps them rarer.
    m_bBluntIsCol = RandomInt(0, 100) < 20;
    m_bSharpIsCol = RandomInt(0, 100) < 20;
    const double hue = RandomReal(0.0, 359.9);
    double r, g, b;
    HsvToRgb(hue, 1.0, 1.0, r, g, b);
    // The sharp colour takes the opposite hue, 180 degrees round from the blunt one.
    m_colBlunt = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
    HsvToRgb(std::fmod(hue + 180.0, 360.0), 1.0, 1.0, r, g, b);
    m_colSharp = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
    m_iNumTrigs = unsigned(RandomInt(200, 1500));
    // Size falls with the square root of the count, so coverage stays alike: 1600 fragments give 4
    // x 0.8..1.3, i.e. 3.2..5.2 percent.
    m_TrigSizePcent =
        std::clamp(8.0 * std::sqrt(400.0 / m_iNumTrigs) * RandomReal(0.8, 1.3), 2.0, 20.0);
    hsv.SetSmooth(2);
}

bool CTeknoFragmentation::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 5, 0, "Constructing...");
    SetStatusText(ctx.progress, "Preparing the hammer...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    std::vector<std::uint8_t> vF;
    // vF holds one value per source pixel, read as vF[y * w + x].
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vF)) return false;
    if (ctx.AbortRequested()) return false;
    // The blow lands on the brightest of a few random spots.
    double ix = 0, iy = 0;
    int best = -1;
    // Because best starts at -1, the first spot is always taken; the strict > keeps the earliest
    // of equal values. The impact sits at the pixel centre.
    for (int i = 0; i < 30; ++i) {
        const int x = RandomInt(0, w - 1), y = RandomInt(0, h - 1);
        if (vF[std::size_t(y) * w + x] > best)
            best = vF[std::size_t(y) * w + x], ix = x + 0.5, iy = y + 0.5;
    }
    // dMax is the distance to the farthest corner, at least 1, so d stays in 0..1; an impact at
    // the centre of 200 x 100 gives about 111.8.
    const double dMax = std::max({std::hypot(ix, iy), std::hypot(w - ix, iy),
                                  std::hypot(ix, h - iy), std::hypot(w - ix, h - iy), 1.0});

    SetStatusText(ctx.progress, "Deconstructing...");
    const int n = int(std::clamp(m_iNumTrigs, 10u, 20000u));
    const double S0 = PercentOfDiagonal(std::clamp(m_TrigSizePcent, 0.5, 40.0), src.Size());
    // The shadow offset and rim width are measured on the output, and the rim is never thinner
    // than one source pixel's width.
    const double shadow = PercentOfDiagonal(0.5, dst.Size());
    const double edgeW = std::max(double(aa), PercentOfDiagonal(0.1, dst.Size()));
    const COLORREF white = RGB(255, 255, 255);
    // Each rim takes the other kind's colour mixed with white.
    const COLORREF edgeOfBlunt = MixColours(0.65, white, m_colSharp);
    const COLORREF edgeOfSharp = MixColours(0.65, white, m_colBlunt);
    CJitterGrid grid(src.Size(), n);
    CRealPoint c;
    gdi::CContour tri(3), moved(3), shade(3);
    gdi::CPointF ring[4];
    for (int i = 0; grid.Next(c); ++i) {
        const double dx = c.x - ix, dy = c.y - iy;
        const double dist = std::hypot(dx, dy), d = std::min(1.0, dist / dMax);
        // Size scales from 0.45 S0 at the impact to S0 at the farthest corner, then is jittered by
        // 0.8..1.2.
        const double S = S0 * (0.45 + 0.55 * d) * RandomReal(0.8, 1.2);
        const bool bSharp = RandomBool();
        const double turn0 = RandomReal(0.0, TWO_PI);
        double ang[3], rad[3];
        if (bSharp) {
            // A long splinter: one far point and two close together behind.
            ang[0] = 0, ang[1] = DegToRad(160 + RandomReal(-10.0, 10.0));
            ang[2] = DegToRad(200 + RandomReal(-10.0, 10.0));
            // The splinter's tip lies at 1.6 S, and its two back vertices at 0.5 S near 160 and
            // 200 degrees.
            rad[0] = 1.6 * S, rad[1] = rad[2] = 0.5 * S;
        } else {
            for (int k = 0; k < 3; ++k) {
                ang[k] = DegToRad(120.0 * k + RandomReal(-25.0, 25.0));
                rad[k] = S * RandomReal(0.8, 1.2);
            }
        }
        // Fragments near the blow turn and fly further.
        const double rot = DegToRad(RandomReal(-35.0, 35.0)) * (1.0 - d);
        // The unit vector points away from the impact; it is zero when the centre sits on the
        // impact, so that fragment is not pushed.
        const double ux = dist > 0 ? dx / dist : 0.0, uy = dist > 0 ? dy / dist : 0.0;
        // The push falls with (1 - d)^2: d = 0 gives 1.1 S, d = 0.5 gives 0.275 S, and d = 1 gives
        // none.
        const double push = 1.1 * S * (1.0 - d) * (1.0 - d);
        const double mx = c.x + ux * push + RandomReal(-0.1, 0.1) * S;
        const double my = c.y + uy * push + RandomReal(-0.1, 0.1) * S;
        const double cr = std::cos(rot), sr = std::sin(rot);
        for (int k = 0; k < 3; ++k) {
            const double vx = std::cos(turn0 + ang[k]) * rad[k],
                         vy = std::sin(turn0 + ang[k]) * rad[k];
            tri[k] = {(c.x + vx) * aa, (c.y + vy) * aa};
            // The vertex offsets are rotated by rot about the moved centre.
            moved[k] = {(mx + vx * cr - vy * sr) * aa, (my + vx * sr + vy * cr) * aa};
            shade[k] = {moved[k].x + shadow, moved[k].y + shadow};
        }
        // The shadow goes first, so the fill hides its inner part and leaves only the offset strip
        // darkened.
        FillPolygonShaded(
            dst, shade, [](int, int) { return RGB(0, 0, 0); }, 0.5);
        const bool bFlat = bSharp ? m_bSharpIsCol : m_bBluntIsCol;
        const COLORREF flat = bSharp ? m_colSharp : m_colBlunt;
        const float fr = GetRValue(flat) / 255.0f, fg = GetGValue(flat) / 255.0f,
                    fb = GetBValue(flat) / 255.0f;
        // Each pixel shows the photo where it lay before the blow; a flat
        // fragment shows its colour shaded by the photo's brightness there,
        // so the subject still reads through the techno colours.
        const double mX = mx * aa, mY = my * aa, cX = c.x * aa, cY = c.y * aa;
        float bgr[3];
        FillPolygonShaded(
            dst, moved,
            [&](int x, int y) {
                const double px = x + 0.5 - mX, py = y + 0.5 - mY;
                // The pixel offset is rotated back by -rot and added to the old centre. Dividing
                // by aa and subtracting 0.5 turns it into source pixel-centre coordinates.
                const double qx = cX + px * cr + py * sr, qy = cY - px * sr + py * cr;
                SampleBilinear(src, qx / aa - 0.5, qy / aa - 0.5, bgr);
                if (bFlat) {
                    // bgr is in blue, green, red order. The factor k runs 0.2..1.15, so bright
                    // spots push the flat colour past itself and are capped at 255.
                    const float lum = 0.114f * bgr[0] + 0.587f * bgr[1] + 0.299f * bgr[2];
                    const float k = 0.2f + 0.95f * lum / 255.0f;
                    return RGB(int(std::min(255.0f, 255.0f * fr * k) + 0.5f),
                               int(std::min(255.0f, 255.0f * fg * k) + 0.5f),
                               int(std::min(255.0f, 255.0f * fb * k) + 0.5f));
                }
                // Unflat fragments show the photo 5 percent brighter, capped at 255.
                return RGB(int(std::min(255.0f, bgr[2] * 1.05f) + 0.5f),
                           int(std::min(255.0f, bgr[1] * 1.05f) + 0.5f),
                           int(std::min(255.0f, bgr[0] * 1.05f) + 0.5f));
            },
            1.0);
        // Repeating vertex 0 as the fourth point closes the rim.
        for (int k = 0; k < 4; ++k)
            ring[k] = moved[k % 3];
        // A half-bright rim catches the light without drawing over the picture.
        PaintPolyline(dst, ring, 4, edgeW, bSharp ? edgeOfSharp : edgeOfBlunt, nullptr, 150);
        // Abort and progress are checked once every 32 fragments; an abort returns false straight
        // away.
        if (i % 32 == 31) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 5, 100, i * 100 / std::max(1, grid.Count()));
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
