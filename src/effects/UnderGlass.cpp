/*
 * Draws a round lens over the picture. DrawBackground first fills ctx.pdcFil, then only the pixels
 * in a square around the lens are repainted. Each of them is built from a drop shadow, a bevelled
 * frame ring, the refracted and tinted source, and a highlight crescent and glint, blended by
 * one-pixel coverage values. The percent parameters become pixel sizes at the destination scale,
 * so the lens grows with the anti-alias level.
 */
#include "UnderGlass.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const STATUS_TEXTS[] = {"...under glass...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 309,
                          .pszDialogCaption = "Under Glass",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .eMixRule = EMixRule::None};

} // namespace

CUnderGlass::CUnderGlass() {
    SetTableDefaults();
}

const CFilterInfo& CUnderGlass::Info() const {
    return INFO;
}

void CUnderGlass::Describe(CParamTable& t) {
    t.Colour("m_colGlass", m_colGlass, RGB(0, 0, 255)).Caption("Glass Color");
    t.Colour("m_colFrame", m_colFrame, RGB(0, 0, 0)).Caption("Frame Color");
    t.Colour("m_colHilite", m_colHilite, RGB(215, 215, 255)).Caption("Highlight Color");
    t.Real("m_GlassFracPcent", m_GlassFracPcent, 20.0).Caption("Glass Tint %").UiRange(0, 50);
    t.Real("m_FrameSizePcent", m_FrameSizePcent, 1.0).Caption("Frame Width %").UiRange(0, 4);
    t.Real("m_HiliteSizePcent", m_HiliteSizePcent, 1.0).Caption("Highlight Size %").UiRange(0, 2);
    t.Real("m_DistortionPcent", m_DistortionPcent, 60.0).Caption("Bulge %").UiRange(0, 95);
    t.Real("m_DiamPcent", m_DiamPcent, 80.0).Caption("Diameter % of Shorter Side").UiRange(10, 150);
    t.Real("m_Posx", m_Posx, 0.0).Caption("Centre X").UiRange(-1, 1);
    t.Real("m_Posy", m_Posy, 0.0).Caption("Centre Y").UiRange(-1, 1);
    m_Bkg.Describe(t);
}

namespace {

// 0 below e0, 1 above e1, a smooth cubic between.
double EdgeRamp(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

} // namespace

void CUnderGlass::AutoChoose(CHsvSelection&, SIZE) {
    if (RandomInt(1, 100) <= 45) {
        m_Bkg.m_bImage = true;
    } else {
        m_Bkg.m_bImage = false;
        m_Bkg.ChooseRandomBkg(0.8, 0, 60);
    }
    m_DiamPcent = RandomReal(35.0, 90.0);
    // Lenses wider than 70 % of the shorter side stay within 0.2 of the centre; smaller ones may
    // move up to 0.4.
    const double reach = m_DiamPcent > 70.0 ? 0.2 : 0.4;
    m_Posx = RandomReal(-reach, reach);
    m_Posy = RandomReal(-reach, reach);
    m_DistortionPcent = RandomReal(25.0, 75.0);
    m_GlassFracPcent = RandomReal(0.0, 30.0);
    m_FrameSizePcent = RandomReal(0.0, 3.0);
    m_HiliteSizePcent = RandomReal(0.3, 2.0);
    double r, g, b;
    const double hue = RandomReal(0.0, 359.9);
    // HsvToRgb gives channels in 0..1, which are scaled and rounded to bytes; a value of 1.0 keeps
    // the glass bright.
    HsvToRgb(hue, RandomReal(0.2, 0.8), 1.0, r, g, b);
    m_colGlass = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
    const int frame = RandomInt(1, 100);
    if (frame <= 40)
        m_colFrame = RGB(0, 0, 0);
    else if (frame <= 70)
        m_colFrame = RGB(180, 140, 60);
    else
        m_colFrame = ScaleColour(RandomColour(), 0.4);
    m_colHilite = MixColours(0.85, RGB(255, 255, 255), m_colGlass);
}

bool CUnderGlass::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    // The background takes the first 5 % of the progress bar, and its pixels are read back below
    // as what lies under the shadow.
    SetPercent(ctx.progress, 0, 5, 100, "...under glass...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    if (ctx.AbortRequested()) return false;

    const SIZE szDst = dst.Size();
    // A position of -1..1 spans the width. y is negated, so a positive m_Posy moves the lens up.
    // With W = 800 and m_Posx = 0.5, cx = 400 + 200 = 600.
    const double cx = W / 2.0 + W / 2.0 * std::clamp(m_Posx, -1.0, 1.0);
    const double cy = H / 2.0 - H / 2.0 * std::clamp(m_Posy, -1.0, 1.0);
    // The radius is half the diameter percentage of the shorter side: 80 % of 600 gives R = 240,
    // and R never drops below 2 pixels.
    const double R = std::max(2.0, std::max(0.0, m_DiamPcent) / 200.0 * std::min(W, H));
    const double Fw = PercentOfDiagonal(std::max(0.0, m_FrameSizePcent), szDst);
    const double Hs = PercentOfDiagonal(std::max(0.0, m_HiliteSizePcent), szDst);
    // Capping D at 0.95 keeps 1 - D, the sampling factor at the centre, at least 0.05.
    const double D = std::clamp(m_DistortionPcent / 100.0, 0.0, 0.95);
    const double tintMax = std::clamp(m_GlassFracPcent / 100.0, 0.0, 1.0);
    const double Ro = R + Fw; // outer edge of the frame
    const double shOff = 0.06 * R;
    const float glass[3] = {float(GetBValue(m_colGlass)), float(GetGValue(m_colGlass)),
                            float(GetRValue(m_colGlass))};
    const float frame[3] = {float(GetBValue(m_colFrame)), float(GetGValue(m_colFrame)),
                            float(GetRValue(m_colFrame))};
    const float hilite[3] = {float(GetBValue(m_colHilite)), float(GetGValue(m_colHilite)),
                             float(GetRValue(m_colHilite))};
    // The glint sits 0.42 R up and to the left of the centre on each axis, towards the light.
    const double glintX = cx - 0.42 * R, glintY = cy - 0.42 * R;
    const double crescentMid = R - std::max(1.0, 0.7 * Hs); // just inside the rim

    // Only the lens and its shadow are painted; the rest is the background.
    const double reach = Ro + 2 * shOff + 0.03 * R + 2;
    // The box is clamped to the image. y1 and x1 are exclusive, so the +1 keeps the last partly
    // covered row and column.
    const int y0 = std::max(0, int(std::floor(cy - reach)));
    const int y1 = std::min(H, int(std::ceil(cy + reach)) + 1);
    const int x0 = std::max(0, int(std::floor(cx - reach)));
    const int x1 = std::min(W, int(std::ceil(cx + reach)) + 1);
    const double inv2 = 1.0 / std::sqrt(2.0);

    float bgr[3];
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* p = dst.Row(y) + std::size_t(x0) * 3;
        const double dy = y + 0.5 - cy;
        for (int x = x0; x < x1; ++x, p += 3) {
            const double dx = x + 0.5 - cx;
            const double r = std::sqrt(dx * dx + dy * dy);
            float out[3] = {float(p[0]), float(p[1]), float(p[2])};
            // Shadow on whatever lies around, offset to the lower right.
            const double sdx = dx - shOff, sdy = dy - shOff;
            const double rs = std::sqrt(sdx * sdx + sdy * sdy);
            // Shade is 0.55 inside the offset disc and ramps to 1 beyond Ro + 0.06 R. Pixels under
            // the lens are darkened as well, and the lens then covers them by aLens.
            const double shade = 1.0 - 0.45 * (1.0 - EdgeRamp(Ro - 0.03 * R, Ro + 0.06 * R, rs));
            for (float& v : out)
                v = float(v * shade);
            // Coverage is 1 for r ≤ Ro - 0.5 and 0 for r ≥ Ro + 0.5; a pixel centred on the outer
            // edge gets 0.5.
            const double aLens = std::clamp(Ro - r + 0.5, 0.0, 1.0);
            if (aLens <= 0.0) {
                for (int k = 0; k < 3; ++k)
                    p[k] = std::uint8_t(out[k] + 0.5f);
                continue;
            }
            const double aGlass = std::clamp(R - r + 0.5, 0.0, 1.0);
            // Cosine of the angle to the light at the upper left: the bevel
            // and the crescent both follow it.
            const double towardsLight = r > 0 ? -(dx + dy) * inv2 / r : 0.0;
            float ring[3] = {0, 0, 0};
            if (aGlass < 1.0 && Fw > 0) {
                const double q = std::clamp((r - R) / Fw, 0.0, 1.0);
                // Ridge is 0.6 at both edges of the frame (q = 0 or 1) and 1.0 at its middle (q =
                // 0.5).
                const double ridge = 0.6 + 0.4 * (1.0 - (2 * q - 1) * (2 * q - 1));
                // Bevel runs from 0.4 on the side away from the light to 1.1 on the side facing
                // it.
                const double bevel = 0.75 + 0.35 * towardsLight;
                // A faint sheen keeps a dark frame's bevel visible.
                const double sheen = 45.0 * std::max(0.0, towardsLight) * ridge;
                for (int k = 0; k < 3; ++k)
                    ring[k] = float(std::min(255.0, frame[k] * bevel * ridge + sheen));
            }
            float lens[3] = {0, 0, 0};
            if (aGlass > 0.0) {
                // Dome refraction: the centre magnified 1 / (1 - D), the rim
                // squeezed, continuous at the edge.
                const double rho = std::min(r / R, 0.999);
                // With D = 0.6 and rho = 0.5, rhoS = 0.2 + 0.6 × 0.134 ≈ 0.28 and f ≈ 0.56. As rho
                // nears 1, f nears 1, and at the centre f tends to 1 - D = 0.4.
                const double rhoS = rho * (1 - D) + D * (1 - std::sqrt(1 - rho * rho));
                // Near the centre the square-root term vanishes faster than rho, so its limit 1 -
                // D is used rather than dividing by zero.
                const double f = rho > 1e-9 ? rhoS / rho : 1 - D;
                const double sx = cx + dx * f, sy = cy + dy * f;
                SampleBilinear(src, sx / aa - 0.5, sy / aa - 0.5, bgr);
                const double lum = (0.114 * bgr[0] + 0.587 * bgr[1] + 0.299 * bgr[2]) / 255.0;
                // Tint strength goes from half of tintMax at the centre to all of it at the rim,
                // and the outer 15 % of the radius darkens by up to 25 %.
                const double t = tintMax * (0.5 + 0.5 * rho * rho);
                const double rim = 1.0 - 0.25 * EdgeRamp(0.85, 1.0, rho);
                for (int k = 0; k < 3; ++k) {
                    const double tinted = std::min(255.0, glass[k] * lum * 1.2);
                    lens[k] = float(((1 - t) * bgr[k] + t * tinted) * rim);
                }
                if (Hs > 0) {
                    const double band =
                        1.0 - std::clamp(std::abs(r - crescentMid) / (0.5 * Hs + 0.5), 0.0, 1.0);
                    const double crescent =
                        0.85 * band * band * (3 - 2 * band) * EdgeRamp(0.5, 0.95, towardsLight);
                    const double gx = x + 0.5 - glintX, gy = y + 0.5 - glintY;
                    const double glint =
                        1.0 - EdgeRamp(Hs - 0.5, Hs + 0.5, std::sqrt(gx * gx + gy * gy));
                    const double a = std::max(crescent, glint);
                    for (int k = 0; k < 3; ++k)
                        lens[k] = float((1 - a) * lens[k] + a * hilite[k]);
                }
            }
            for (int k = 0; k < 3; ++k) {
                // Glass covers the ring by aGlass, then the whole lens covers the shaded
                // background by aLens.
                const double inner = aGlass * lens[k] + (1 - aGlass) * ring[k];
                const double v = aLens * inner + (1 - aLens) * out[k];
                p[k] = std::uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
            }
        }
        if (ctx.AbortRequested()) return false;
        // The rows of the box fill the 5 to 100 span of the progress bar; max(1, ...) guards
        // against an empty box.
        SetPercent(ctx.progress, 5, 100, (y - y0) * 100 / std::max(1, y1 - y0));
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
