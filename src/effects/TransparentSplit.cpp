/*
 * Splits the picture into colour layers, shifts each by its own offset around a circle, and adds
 * them back with per-channel weights, so areas where the layers line up keep their colours and
 * edges fringe. Apply reads ctx.pdcIn and writes ctx.pdcFil one row at a time through a float
 * accumulator, rounds each row to bytes, and then checks for abort.
 */
#include "TransparentSplit.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {" splurge and blurge ", nullptr};

const CFilterInfo INFO = {.iDialogId = 303,
                          .pszDialogCaption = "Transparent Split Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CTransparentSplit::CTransparentSplit() {
    SetTableDefaults();
}

const CFilterInfo& CTransparentSplit::Info() const {
    return INFO;
}

void CTransparentSplit::Describe(CParamTable& t) {
    t.Real("m_RadiusPcent", m_RadiusPcent, 10.0).Caption("Drift % of Diagonal").UiRange(0.5, 20);
    t.Int("m_iNumSplits", m_iNumSplits, 3).Caption("Number of Colour Layers").UiRange(1, 10);
}

void CTransparentSplit::AutoChoose(CHsvSelection&, SIZE) {
    const int r = RandomInt(1, 100);
    // With r in 1..100, r ≤ 40 gives 3 layers, 41 to 60 gives 2, and the remaining 40 draws give 4
    // to 8.
    m_iNumSplits = r <= 40 ? 3 : (r <= 60 ? 2 : RandomInt(4, 8));
    m_RadiusPcent = RandomReal(0.8, 7.0);
}

namespace {

// Reflects a coordinate into [0, n - 1], so shifted layers never smear the border.
double Mirror(double v, int n) {
    if (n <= 1) return 0.0;
    const double period = 2.0 * (n - 1);
    v = std::fmod(std::abs(v), period);
    return v > n - 1 ? period - v : v;
}

} // namespace

bool CTransparentSplit::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    const int w = src.Width(), h = src.Height();
    SetStatusText(ctx.progress, " splurge and blurge ");

    // Clamping keeps at least one layer, so the vectors are never empty and nothing is divided by
    // n = 0.
    const int n = std::clamp(m_iNumSplits, 1, 12);
    const double R = PercentOfDiagonal(std::clamp(m_RadiusPcent, 0.0, 50.0), dst.Size());
    // Offsets sit at evenly spaced angles from a random start, for n = 3 120 degrees apart, each
    // radius jittered by 0.8 to 1.2.
    const double theta0 = RandomReal(0.0, TWO_PI);
    std::vector<double> vOx(n), vOy(n);
    for (int i = 0; i < n; ++i) {
        const double f = RandomReal(0.8, 1.2);
        const double a = theta0 + TWO_PI * i / n;
        vOx[i] = R * f * std::cos(a);
        vOy[i] = R * f * std::sin(a);
    }
    // Layer i is a colour filter centred on hue 360 i / n; each channel
    // (blue 240, green 120, red 0) takes a hat-shaped share of the layers
    // whose weights sum to one, so aligned layers rebuild the photo.
    std::vector<float> vWeight(std::size_t(n) * 3);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            // With n = 1 the hat formula would give blue only 2/3, so a single layer takes every
            // channel whole.
            if (n == 1) {
                vWeight[i * 3 + c] = 1.0f;
                continue;
            }
            const double chanHue = (2 - c) * 120.0;
            // For n = 2 the layer hues are 0 and 180, with width 180: blue at 240 gets 1 - 120/180
            // = 1/3 from layer 0 and 1 - 60/180 = 2/3 from layer 1.
            double d = std::abs(360.0 * i / n - chanHue);
            d = std::min(d, 360.0 - d);
            vWeight[i * 3 + c] = float(std::max(0.0, 1.0 - d / (360.0 / n)));
        }

    std::vector<float> vAcc(std::size_t(W) * 3);
    float bgr[3];
    for (int y = 0; y < H; ++y) {
        std::fill(vAcc.begin(), vAcc.end(), 0.0f);
        for (int i = 0; i < n; ++i) {
            const float* wt = &vWeight[i * 3];
            // This is the destination pixel centre minus the layer offset, scaled to the source by
            // aa: with aa = 2, y = 5 and no offset it is 2.25.
            const double sy = Mirror((y - vOy[i] + 0.5) / aa - 0.5, h);
            float* acc = vAcc.data();
            for (int x = 0; x < W; ++x, acc += 3) {
                const double sx = Mirror((x - vOx[i] + 0.5) / aa - 0.5, w);
                SampleBilinear(src, sx, sy, bgr);
                acc[0] += wt[0] * bgr[0], acc[1] += wt[1] * bgr[1], acc[2] += wt[2] * bgr[2];
            }
        }
        std::uint8_t* p = dst.Row(y);
        // Adding 0.5 before the truncating cast rounds the sum, and the clamp catches sums past
        // 255.
        for (int k = 0; k < W * 3; ++k)
            p[k] = std::uint8_t(std::clamp(vAcc[k] + 0.5f, 0.0f, 255.0f));
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 0, 100, y * 100 / H, nullptr);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
