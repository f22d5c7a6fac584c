/*
 * Turns the picture into coloured chrome whose reflection bands follow a height field. Apply ranks
 * the force-field levels into heights, box-blurs them and derives a slope from the light. Height
 * plus slope gives each output pixel a phase in a cosine band profile. That band is mixed into the
 * source brightness, saturation is boosted, and pixels near band crests are blended towards the
 * highlight colour. AutoChoose randomises the parameters and also sets no smoothing and an
 * occasional invert on the selection it is given.
 */
#include "ColoredChrome.h"

#include "EffectHelpers.h"
#include "Sampler.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"C h r o m i n g . . . ", nullptr};

const CFilterInfo INFO = {.iDialogId = 326,
                          .pszDialogCaption = "Colored Chrome Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 0,
                          .eMixRule = EMixRule::None};

} // namespace

CColoredChrome::CColoredChrome() {
    SetTableDefaults();
}

const CFilterInfo& CColoredChrome::Info() const {
    return INFO;
}

void CColoredChrome::Describe(CParamTable& t) {
    t.Int("m_iRippleFreq", m_iRippleFreq, 64)
        .Caption("Reflection band width (grey levels)")
        .UiRange(8, 255);
    t.Real("m_ChromeEffect", m_ChromeEffect, 1.0).Caption("Chrome strength").UiRange(0, 2);
    t.Real("m_SatBoost", m_SatBoost, 0.5).Limits(0, 1).Caption("Colour boost");
    t.Real("m_ValBoost", m_ValBoost, 0.5).Limits(0, 1).Caption("Brightness lift");
    t.Colour("m_colChrome", m_colChrome, RGB(255, 255, 255)).Caption("Highlight colour");
}

void CColoredChrome::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_iRippleFreq = RandomInt(24, 110);
    m_ChromeEffect = RandomReal(0.7, 1.6);
    m_SatBoost = RandomReal(0.2, 1.0);
    m_ValBoost = RandomReal(0.1, 0.8);
    // Draws 1 or 2 give white, 3 gives one of three warm metal tints, and 4 gives a random colour
    // scaled by 1.5.
    const int k = RandomInt(1, 4);
    if (k <= 2) {
        m_colChrome = RGB(255, 255, 255);
    } else if (k == 3) {
        static const COLORREF METALS[3] = {RGB(255, 215, 120), RGB(255, 170, 120),
                                           RGB(255, 190, 210)};
        m_colChrome = METALS[RandomInt(0, 2)];
    } else {
        m_colChrome = ScaleColour(RandomColour(), 1.5);
    }
    // The effect smooths the heights itself; extra smoothing only flattens the bands.
    hsv.SetSmooth(0);
    hsv.SetInvert(RandomInt(1, 100) <= 20);
}

bool CColoredChrome::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int aa = ctx.GetAALevel();
    SetStatusText(ctx.progress, "C h r o m i n g . . . ");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // pFF holds one level per source pixel, n of them.
    const std::size_t n = std::size_t(sz.cx) * sz.cy;
    std::vector<float> vHeight(n), vSlope(n);
    // Heights by rank, not by level: a dark night scene or a pale snowfield
    // spreads its few levels over all the bands instead of one flat plate.
    std::vector<double> vRank(256, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        vRank[pFF[i]] += 1;
    double dBelow = 0;
    // Turns each count into the fraction of pixels strictly below that level. For example, half
    // the pixels at level 10 and half at 200 give ranks 0 and 0.5.
    for (double& d : vRank) {
        const double dCount = d;
        d = dBelow / double(n); // the darkest level stays mirror-black
        dBelow += dCount;
    }
    for (std::size_t i = 0; i < n; ++i)
        vHeight[i] = float(0.5 * pFF[i] / 255.0 + 0.5 * vRank[pFF[i]]);
    // The field is not read after this point.
    ReleaseForceFieldRam(pFF);
    // Without this pre-blur flat noisy areas break into confetti contours.
    const int r = std::max(1, int(std::lround(PercentOfDiagonal(0.5, sz))));
    BoxBlur(vHeight.data(), sz, 1, r, 2);
    // Reads outside the picture take the nearest edge height.
    auto hAt = [&](int x, int y) {
        return vHeight[std::size_t(std::clamp(y, 0, sz.cy - 1)) * sz.cx +
                       std::clamp(x, 0, sz.cx - 1)];
    };
    // Light from the upper left bends the reflections round the forms.
    for (int y = 0; y < sz.cy; ++y)
        for (int x = 0; x < sz.cx; ++x)
            vSlope[std::size_t(y) * sz.cx + x] =
                std::clamp(-6.0f * (hAt(x + r, y) - hAt(x - r, y) + hAt(x, y + r) - hAt(x, y - r)),
                           -1.0f, 1.0f);

    // The value is a period in grey levels; below 8 the bands turn to noise.
    const double dPeriod = KeepWithinRange(m_iRippleFreq, 8, 255);
    // k above 1 steepens the bands; u, capped at 1, is how much the band replaces the source
    // value.
    const double k = KeepWithinRange(m_ChromeEffect, 0.0, 2.0), u = std::min(k, 1.0);
    // The exponent runs from 1 to 4, so fade(0.5) with exponent 2.5 gives 1 - 0.177 = 0.823.
    const double dSatExp = 1 + 3 * KeepWithinRange(m_SatBoost, 0.0, 1.0);
    // The exponent runs from 1 down to 0.4; the lower it is, the more lift raises dark values.
    const double dValExp = 1 - 0.6 * KeepWithinRange(m_ValBoost, 0.0, 1.0);
    const float hr = GetRValue(m_colChrome) / 255.0f, hg = GetGValue(m_colChrome) / 255.0f,
                hb = GetBValue(m_colChrome) / 255.0f;
    // Tables for the band profile over one period and the value curve.
    const CCurve band([](double f) { return 0.5 - 0.5 * std::cos(TWO_PI * f); });
    const CCurve lift([dValExp](double v) { return std::pow(v, dValExp); });
    const CCurve fade([dSatExp](double s) { return 1 - std::pow(1 - s, dSatExp); });
    const int W = dst.Width(), H = dst.Height();
    for (int Y = 0; Y < H; ++Y) {
        const int sy = std::min(Y / aa, sz.cy - 1);
        // Output pixel centre in source coordinates, for sampling the height and slope maps.
        const double fy = (Y + 0.5) / aa - 0.5;
        const std::uint8_t* pSrc = src.Row(sy);
        std::uint8_t* pOut = dst.Row(Y);
        for (int X = 0; X < W; ++X) {
            const double fx = (X + 0.5) / aa - 0.5;
            const CMapTap tap(sz, fx, fy);
            const double h = tap.Read(vHeight.data());
            const double e = tap.Read(vSlope.data());
            // One turn per dPeriod grey levels of height, plus a slope shift of up to 1.2 radians.
            // For example, h = 0.5 and period 64 give about 1.99 turns.
            const double dTurns = 255.0 * h / dPeriod + 1.2 * e / TWO_PI;
            // The profile is 0 at whole turns and 1 at half turns.
            const double c0 = band(dTurns - std::floor(dTurns));
            double c = c0;
            // Stretches contrast about 0.5 by 1 + 2(k - 1). At k = 2, c = 0.7 becomes 1.1 and is
            // clamped to 1.
            if (k > 1) c = std::clamp(0.5 + (c - 0.5) * (1 + 2 * (k - 1)), 0.0, 1.0);
            // Colour comes from the nearest source pixel, whose bytes are blue, green, red.
            const std::uint8_t* p = pSrc + std::size_t(std::min(X / aa, sz.cx - 1)) * 3;
            float H0, S0, V0;
            RgbToHsvF(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, H0, S0, V0);
            const double v1 = lift((1 - u) * V0 + u * c);
            const double s1 = fade(S0); // greys stay silver
            // The highlight follows the unsteepened crest, so hard metal keeps thin
            // glints instead of flat plates of the chrome colour.
            const double t = SmoothStep(0.8, 1.0, c0) * u;
            float rr, gg, bb;
            // Saturation falls to zero as t nears 1, so crests go grey before the chrome colour is
            // laid on.
            HsvToRgbF(H0, float(s1 * (1 - t)), float(v1), rr, gg, bb);
            auto out = [&](float base, float hi) {
                // The highlight is the chrome colour scaled by the new value v1, mixed in by t.
                return std::uint8_t(
                    std::clamp(std::lround(255.0 * ((1 - t) * base + t * v1 * hi)), 0L, 255L));
            };
            pOut[3 * X] = out(bb, hb);
            pOut[3 * X + 1] = out(gg, hg);
            pOut[3 * X + 2] = out(rr, hr);
        }
        SetPercent(ctx.progress, 10, 100, int(std::int64_t(Y) * 100 / H));
        // On abort the loop stops, and the return below yields false.
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
