/*
 * Fades a picture into a page colour. Apply resamples the input bilinearly to the output size,
 * pulls each pixel partly towards grey, and mixes it into m_colFade at a weight that drops towards
 * a superellipse edge, adding an ordered dither before rounding. Describe exposes the colour,
 * AutoChoose draws a new one that is most often white, and Info hands back the fixed dialog
 * settings.
 */
#include "WebFader.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 204,
                          .pszDialogCaption = "WEB Fading Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 4,
                          .eMixRule = EMixRule::WideVignette};

} // namespace

CWebFader::CWebFader() {
    SetTableDefaults();
}

const CFilterInfo& CWebFader::Info() const {
    return INFO;
}

void CWebFader::Describe(CParamTable& t) {
    t.Colour("m_colFade", m_colFade, RGB(255, 255, 255))
        .Caption("Page colour the picture fades into");
}

void CWebFader::AutoChoose(CHsvSelection&, SIZE) {
    // With k from RandomInt(1, 10): up to 4 gives white, 5-6 a random colour mixed with white at
    // 0.25, 7 black, 8-9 a pale colour with each channel in 215..250, and anything higher a random
    // colour scaled by 1.5.
    const int k = RandomInt(1, 10);
    if (k <= 4) {
        m_colFade = RGB(255, 255, 255);
    } else if (k <= 6) {
        m_colFade = MixColours(0.25, RandomColour(), RGB(255, 255, 255));
    } else if (k == 7) {
        m_colFade = RGB(0, 0, 0);
    } else if (k <= 9) {
        const int r = RandomInt(215, 250), g = RandomInt(215, 250), b = RandomInt(215, 250);
        m_colFade = RGB(r, g, b);
    } else {
        m_colFade = ScaleColour(RandomColour(), 1.5);
    }
}

bool CWebFader::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    // A 4 x 4 ordered threshold: the long smooth fade shows no 8-bit bands.
    static const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const double F[3] = {double(GetBValue(m_colFade)), double(GetGValue(m_colFade)),
                         double(GetRValue(m_colFade))};
    for (int Y = 0; Y < H; ++Y) {
        // Maps the output pixel centre into source rows at level aa; with aa 2, Y 3 gives fy 1.25,
        // so rows 1 and 2 blend at weight 0.25, while Y 0 gives -0.25, which is clamped to row 0
        // at weight 0.
        const double fy = (Y + 0.5) / aa - 0.5;
        // Distance from the centre row: 0 in the middle, approaching 1 at the top and bottom
        // edges. The superellipse below uses it.
        const double v = std::abs(2 * (Y + 0.5) / H - 1);
        const int y0 = std::clamp(int(std::floor(fy)), 0, sz.cy - 1);
        const int y1 = std::min(y0 + 1, sz.cy - 1);
        const double wy = std::clamp(fy - y0, 0.0, 1.0);
        const std::uint8_t* r0 = src.Row(y0);
        const std::uint8_t* r1 = src.Row(y1);
        std::uint8_t* pOut = dst.Row(Y);
        for (int X = 0; X < W; ++X) {
            const double fx = (X + 0.5) / aa - 0.5;
            const int x0 = std::clamp(int(std::floor(fx)), 0, sz.cx - 1);
            const int x1 = std::min(x0 + 1, sz.cx - 1);
            const double wx = std::clamp(fx - x0, 0.0, 1.0);
            double c[3];
            for (int k = 0; k < 3; ++k) {
                const double a = r0[3 * x0 + k] + (r0[3 * x1 + k] - r0[3 * x0 + k]) * wx;
                const double b = r1[3 * x0 + k] + (r1[3 * x1 + k] - r1[3 * x0 + k]) * wx;
                c[k] = a + (b - a) * wy;
            }
            // Rec. 601 luma weights; channel 0 is blue and channel 2 is red, matching the order of
            // F.
            const double lum = 0.114 * c[0] + 0.587 * c[1] + 0.299 * c[2];
            // Superellipse distance: 1 at the edge midpoints, about 1.19 in the corners.
            const double u = std::abs(2 * (X + 0.5) / W - 1);
            const double d = std::pow(std::pow(u, 4) + std::pow(v, 4), 0.25);
            // Weight of the picture against the fade colour: 0.45 in the interior, reduced through
            // SmoothStep as d runs from 0.72 to 1.0; where it is zero the output is F plus dither.
            const double a = 0.45 * (1 - SmoothStep(0.72, 1.0, d));
            // Shifts a Bayer cell of 0..15 to the range -0.46875..+0.46875, so rounding tips
            // either way in a fixed 4 x 4 pattern.
            const double dither = (BAYER[Y & 3][X & 3] + 0.5) / 16.0 - 0.5;
            for (int k = 0; k < 3; ++k) {
                // Moves each channel 35% of the way towards the luma, desaturating the picture
                // before the blend.
                const double ck = c[k] + (lum - c[k]) * 0.35;
                pOut[3 * X + k] = std::uint8_t(
                    std::clamp(std::lround(F[k] + (ck - F[k]) * a + dither), 0L, 255L));
            }
        }
        SetPercent(ctx.progress, 0, 100, int(std::int64_t(Y) * 100 / H));
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
