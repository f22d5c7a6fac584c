/*
 * Paints the photo as a loose watercolour with drifting, boosted hues. Apply samples the source
 * with noise-driven offsets into float RGB, box-blurs it, and simplifies it with Kuwahara. It then
 * builds a rim map from colour gradients, normalised against its top levels. A final pass per
 * pixel shifts hue, lifts the darks while keeping their chroma, and boosts saturation. Greys get a
 * noise hue, the paint is darkened by bloom and rim, and light areas go to paper white, with grain
 * on top. Value-noise fields sampled at pixel centres in 0..1 coordinates drive every varying
 * step.
 */
#include "PsychedelicWatercolor.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Setting up the easel...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// Positional fields: dialog id, caption, status texts, stage texts.
const CFilterInfo INFO = {305, "Psychedelic Watercolor Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPsychedelicWatercolor::CPsychedelicWatercolor() {
    SetTableDefaults();
}

const CFilterInfo& CPsychedelicWatercolor::Info() const {
    return INFO;
}

void CPsychedelicWatercolor::Describe(CParamTable& t) {
    // Apply clamps each setting to the range shown here: 0..1, 0..1 and 0.3..1.
    t.Real("m_SatBoost", m_SatBoost, 0.95).Caption("Colour boost").UiRange(0, 1);
    t.Real("m_ValBoostLimit", m_ValBoostLimit, 0.5).Caption("Lift of the darks").UiRange(0, 1);
    t.Real("m_ValLimit", m_ValLimit, 0.8).Caption("Paper left white above").UiRange(0.3, 1);
}

namespace {

// Edge-preserving simplification: each pixel takes the mean colour of the
// one of its four corner squares whose luminance varies least. Running sums
// keep it O(1) a pixel whatever the radius.
std::vector<float> Kuwahara(const std::vector<float>& vRgb, int w, int h, int r) {
    // Summed-area tables carry an extra zero row and column, so sums that start at the edge need
    // no special case.
    const std::size_t W1 = std::size_t(w) + 1;
    // Four interleaved channels per cell: red, green, blue and squared luminance. Luminance itself
    // goes in lum.
    std::vector<double> sum(4 * W1 * (h + 1), 0.0); // r, g, b, lum^2 (lum from the sums)
    std::vector<double> lum(W1 * (h + 1), 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float* p = &vRgb[3 * (std::size_t(y) * w + x)];
            const double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            const double v[4] = {p[0], p[1], p[2], l * l};
            // Each cell is the pixel plus the cell above and the cell to the left, minus the
            // diagonal cell counted twice.
            const std::size_t i = (y + 1) * W1 + x + 1, iU = y * W1 + x + 1, iL = (y + 1) * W1 + x,
                              iUL = y * W1 + x;
            for (int c = 0; c < 4; ++c)
                sum[4 * i + c] = v[c] + sum[4 * iU + c] + sum[4 * iL + c] - sum[4 * iUL + c];
            lum[i] = l + lum[iU] + lum[iL] - lum[iUL];
        }
    // Sum over the inclusive rectangle l..rr, t..b, with stride st and channel c. For l = rr = t =
    // b = 0 every term but the first reads the zero border, giving pixel (0,0) alone.
    auto box = [&](const std::vector<double>& s, int st, int c, int l, int t, int rr, int b) {
        return s[st * ((b + 1) * W1 + rr + 1) + c] - s[st * (t * W1 + rr + 1) + c] -
               s[st * ((b + 1) * W1 + l) + c] + s[st * (t * W1 + l) + c];
    };
    std::vector<float> vOut(vRgb.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The four quadrants share the centre row and column. They are clipped at the image
            // edge, which is why cnt is recomputed for each one.
            const int xs[2][2] = {{std::max(0, x - r), x}, {x, std::min(w - 1, x + r)}};
            const int ys[2][2] = {{std::max(0, y - r), y}, {y, std::min(h - 1, y + r)}};
            double best = 1e300;
            int qx = 0, qy = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const int l = xs[i][0], rr = xs[i][1], t = ys[j][0], b = ys[j][1];
                    const double cnt = double(rr - l + 1) * (b - t + 1);
                    const double m = box(lum, 1, 0, l, t, rr, b) / cnt;
                    // The variance is E[l²] − m², both taken from the tables.
                    const double var = box(sum, 4, 3, l, t, rr, b) / cnt - m * m;
                    // A strict comparison keeps the earlier quadrant on a tie, in the order
                    // top-left, top-right, bottom-left, bottom-right.
                    if (var < best) best = var, qx = i, qy = j;
                }
            const int l = xs[qx][0], rr = xs[qx][1], t = ys[qy][0], b = ys[qy][1];
            const double cnt = double(rr - l + 1) * (b - t + 1);
            for (int c = 0; c < 3; ++c)
                vOut[3 * (std::size_t(y) * w + x) + c] = float(box(sum, 4, c, l, t, rr, b) / cnt);
        }
    return vOut;
}

} // namespace

// Random values stay inside the ranges Apply clamps to; the selection is left as it is.
void CPsychedelicWatercolor::AutoChoose(CHsvSelection&, SIZE) {
    m_SatBoost = RandomReal(0.6, 1);
    m_ValBoostLimit = RandomReal(0.2, 0.7);
    m_ValLimit = RandomReal(0.7, 0.95);
}

bool CPsychedelicWatercolor::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, aa = ctx.GetAALevel();
    SetPercent(ctx.progress, 0, 10, 100, "Setting up the easel...");
    const double dSatBoost = KeepWithinRange(m_SatBoost, 0.0, 1.0);
    const double dLiftLimit = KeepWithinRange(m_ValBoostLimit, 0.0, 1.0);
    const double dPaper = KeepWithinRange(m_ValLimit, 0.3, 1.0);

    const CValueNoise bleedX(4, 4, 3), bleedY(4, 4, 3);
    const CValueNoise hueDrift(2, 2, 2), greyHue(3, 3, 2), bloom(6, 6, 3), grain(100, 100, 1);

    // Wet bleed: washes wander off the photo's edges.
    const std::size_t n = std::size_t(w) * h;
    // Each pixel reads the source offset by dBleed·(2·At − 1) per axis, which spans ±dBleed when
    // At covers 0..1.
    const double dBleed = PercentOfDiagonal(0.6, sz);
    std::vector<float> vRgb(3 * n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w, v = (y + 0.5) / h;
            float bgr[3];
            SampleBilinear(src, x + dBleed * (2 * bleedX.At(u, v) - 1),
                           y + dBleed * (2 * bleedY.At(u, v) - 1), bgr);
            float* p = &vRgb[3 * (std::size_t(y) * w + x)];
            // Sampled pixels are blue, green, red; vRgb is stored red, green, blue.
            p[0] = bgr[2], p[1] = bgr[1], p[2] = bgr[0];
        }
    // Three channels, radius 0.15% of the diagonal and at least 1.
    BoxBlur(vRgb.data(), sz, 3, std::max(1, int(std::lround(PercentOfDiagonal(0.15, sz)))), 2);
    if (ctx.AbortRequested()) return false;
    // Kuwahara radius is 0.6% of the diagonal and at least 1.
    vRgb = Kuwahara(vRgb, w, h, std::max(1, int(std::lround(PercentOfDiagonal(0.6, sz)))));
    if (ctx.AbortRequested()) return false;

    // Pigment gathers where washes meet: darker rims along the strongest edges.
    std::vector<float> vRim(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Neighbours are clamped at the border, so edge pixels use a one-sided difference.
            const std::size_t iR = 3 * (std::size_t(y) * w + std::min(x + 1, w - 1));
            const std::size_t iL = 3 * (std::size_t(y) * w + std::max(x - 1, 0));
            const std::size_t iD = 3 * (std::size_t(std::min(y + 1, h - 1)) * w + x);
            const std::size_t iU = 3 * (std::size_t(std::max(y - 1, 0)) * w + x);
            float g = 0;
            // Rim strength is the largest horizontal-plus-vertical difference of any one channel.
            for (int c = 0; c < 3; ++c)
                g = std::max(g, std::fabs(vRgb[iR + c] - vRgb[iL + c]) +
                                    std::fabs(vRgb[iD + c] - vRgb[iU + c]));
            vRim[std::size_t(y) * w + x] = g;
        }
    BoxBlur(vRim.data(), sz, 1, 1, 1);
    // fTop is floored at 1e-3, and fLevel is held to at most 0.9·fTop. The span fTop − fLevel is
    // thus at least 0.1·fTop and never zero. With fTop = 100 and a quarter level of 95, fLevel is
    // 90, and a rim of 95 maps to 0.5.
    const float fTop = std::max(1e-3f, LevelFromTop(vRim, 0.01));
    const float fLevel = std::min(0.9f * fTop, LevelFromTop(vRim, 0.25));
    for (float& g : vRim)
        g = std::clamp((g - fLevel) / (fTop - fLevel), 0.0f, 1.0f);

    for (int y = 0; y < h; ++y) {
        if (y == 0) SetPercent(ctx.progress, 10, 100, 0);
        const double v = (y + 0.5) / h;
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w;
            const std::size_t i = std::size_t(y) * w + x;
            const float* p = &vRgb[3 * i];
            float H, S, V;
            RgbToHsvF(p[0] / 255, p[1] / 255, p[2] / 255, H, S, V);
            // Shifts hue by up to ±70 degrees when the noise covers 0..1.
            H += float(70 * (2 * hueDrift.At(u, v) - 1));
            // Lift the darks, keeping their chroma so lifted noise stays grey.
            const double dLift = std::min(dLiftLimit, 0.8 * (1 - V));
            const double V2 = V + dLift * (1 - V);
            // Keeps S2·V2 equal to S·V. In the example above, S = 0.5 gives S2 = 0.1 / 0.6 ≈ 0.17.
            double S2 = V2 > 0 ? S * V / V2 : 0;
            const double q = SmoothStep(0.06, 0.2, S * V);
            // Saturation moves toward 1 by dSatBoost, only as far as q trusts the colour.
            S2 += dSatBoost * (1 - S2) * q;
            // Greys and unreliable colours take a rainbow wash instead.
            const double dGrey = 0.45 * dSatBoost * (1 - q);
            if (dGrey > S2) {
                S2 = dGrey;
                H = float(720 * greyHue.At(u, v) + 40);
            }
            float rgb[3];
            HsvToRgbF(H, float(std::clamp(S2, 0.0, 1.0)), float(std::clamp(V2, 0.0, 1.0)), rgb[0],
                      rgb[1], rgb[2]);
            // Exponent about 0.75..1.25, raised by up to 60% on rims. Since paint ≤ 1, a larger
            // exponent darkens: 0.5 raised to 1.2 is about 0.435.
            const double d = (0.75 + 0.5 * bloom.At(u, v)) * (1 + 0.6 * vRim[i]);
            const double lum = 0.299 * p[0] / 255 + 0.587 * p[1] / 255 + 0.114 * p[2] / 255;
            // Source pixels brighter than dPaper fade to white over a band of ±0.04.
            const double pw = SmoothStep(dPaper - 0.04, dPaper + 0.04, lum);
            const double g = 0.93 + 0.07 * grain.At(u, v);
            std::uint8_t o[3];
            for (int c = 0; c < 3; ++c) {
                const double paint = std::pow(std::max(0.0f, rgb[c]), d);
                o[c] = std::uint8_t(
                    std::lround(255 * std::clamp(g * (paint * (1 - pw) + pw), 0.0, 1.0)));
            }
            // o is red, green, blue; PutBlock takes blue first.
            PutBlock(dst, x, y, aa, o[2], o[1], o[0]);
        }
        SetPercent(ctx.progress, 10, 100, int(std::int64_t(y) * 100 / h));
        // After a break, the final return reports the abort as false.
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
