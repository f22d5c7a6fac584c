#include "RainbowCircles.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Sun and Rain together...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 317,
                          .pszDialogCaption = "Rainbow Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .eMixRule = EMixRule::TopToBottom};

// Hue at the inner edge of every cycle (violet); it runs down to red outside.
constexpr float HUE_SPAN = 280.0f;

} // namespace

CRainbowCircles::CRainbowCircles() {
    SetTableDefaults();
}

const CFilterInfo& CRainbowCircles::Info() const {
    return INFO;
}

void CRainbowCircles::Describe(CParamTable& t) {
    t.Real("m_Frequency", m_Frequency, 1.0).Caption("Frequency").UiRange(0, 20);
    t.Real("m_SatBoost", m_SatBoost, 1.0).Caption("Sat Boost").UiRange(0, 2);
    t.Real("m_Posx", m_Posx, 0.0).Caption("Posx").UiRange(-1, 1);
    t.Real("m_Posy", m_Posy, 0.0).Caption("Posy").UiRange(-1, 1);
    t.Real("m_StartRadiusPcent", m_StartRadiusPcent, 0.0).Caption("Start Radius %").UiRange(0, 200);
    t.Real("m_EndRadiusPcent", m_EndRadiusPcent, 200.0).Caption("End Radius %").UiRange(0, 500);
}

void CRainbowCircles::AutoChoose(CHsvSelection&, SIZE) {
    switch (RandomInt(1, 3)) {
    case 1: // a bow rising from below the picture
        m_Posx = RandomReal(-0.5, 0.5);
        m_Posy = RandomReal(-1.0, -0.4);
        m_StartRadiusPcent = RandomReal(40.0, 90.0);
        m_EndRadiusPcent = m_StartRadiusPcent + RandomReal(15.0, 40.0);
        m_Frequency = RandomInt(1, 2) * 100.0 / (m_EndRadiusPcent - m_StartRadiusPcent);
        m_SatBoost = RandomReal(0.5, 1.0);
        break;
    case 2: // a halo of rings about a point
        m_Posx = RandomReal(-0.6, 0.6);
        m_Posy = RandomReal(-0.6, 0.6);
        m_StartRadiusPcent = RandomReal(0.0, 30.0);
        m_EndRadiusPcent = RandomReal(m_StartRadiusPcent + 40.0, 200.0);
        m_Frequency = RandomReal(1.0, 6.0);
        m_SatBoost = RandomReal(0.4, 1.2);
        break;
    default: // the whole picture in rings
        m_Posx = RandomReal(-1.0, 1.0);
        m_Posy = RandomReal(-1.0, 1.0);
        m_StartRadiusPcent = 0.0;
        m_EndRadiusPcent = 200.0;
        m_Frequency = RandomReal(0.6, 3.0);
        m_SatBoost = RandomReal(0.3, 0.9);
        break;
    }
}

bool CRainbowCircles::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 100, 0, "Sun and Rain together...");

    const double cx = W / 2.0 + W / 2.0 * std::clamp(m_Posx, -1.0, 1.0);
    const double cy = H / 2.0 - H / 2.0 * std::clamp(m_Posy, -1.0, 1.0);
    const double U = std::max(1.0, 0.5 * std::hypot(double(W), double(H)));
    double r0 = U * std::max(0.0, m_StartRadiusPcent) / 100.0;
    double r1 = U * std::max(0.0, m_EndRadiusPcent) / 100.0;
    if (r1 < r0) std::swap(r0, r1);
    // A zone that lies beyond the farthest corner, or has no width, would
    // leave the photo as it was: keep at least a band of it in the picture.
    const double far = std::hypot(std::max(cx, W - cx), std::max(cy, H - cy));
    r0 = std::min(r0, 0.7 * far);
    r1 = std::max(r1, r0 + 0.15 * U);
    const double freq = std::max(0.0, m_Frequency);
    const double soft = std::max(1.0, 0.03 * (r1 - r0));
    // Each cycle ends in a short run back through magenta to violet, about
    // 1.5 destination pixels wide, so the ring seams are crisp but not jagged.
    const double seam = std::min(0.5, 1.5 * freq / U);
    const float b = float(std::clamp(m_SatBoost, 0.0, 2.0));
    // Saturation always gains a little, so a grey photo still shows its rings.
    const float satGain = 0.2f + 0.8f * std::min(b, 1.0f);
    const float lift = std::max(0.0f, b - 1.0f);
    // Colour shows only where there is light: a dark photo gets a higher
    // floor of value, so night scenes still carry their rings.
    double sum = 0;
    for (int y = 0; y < src.Height(); ++y) {
        const std::uint8_t* q = src.Row(y);
        for (int x = 0; x < src.Width() * 3; ++x)
            sum += q[x];
    }
    const double mean = sum / (255.0 * 3.0 * std::max(1, src.Width() * src.Height()));
    const float floorV = float(std::clamp(0.5 - mean, 0.15, 0.4));

    std::vector<double> vDx2(W);
    for (int x = 0; x < W; ++x) {
        const double dx = x + 0.5 - cx;
        vDx2[x] = dx * dx;
    }
    float bgr[3];
    for (int y = 0; y < H; ++y) {
        std::uint8_t* p = dst.Row(y);
        const double sy = (y + 0.5) / aa - 0.5;
        const double dy = y + 0.5 - cy;
        const double dy2 = dy * dy;
        for (int x = 0; x < W; ++x, p += 3) {
            SampleBilinear(src, (x + 0.5) / aa - 0.5, sy, bgr);
            const double r = std::sqrt(vDx2[x] + dy2);
            const double k = std::min(SmoothStep(r0 - soft, r0 + soft, r),
                                      1.0 - SmoothStep(r1 - soft, r1 + soft, r));
            if (k <= 0.0) {
                p[0] = std::uint8_t(bgr[0] + 0.5f), p[1] = std::uint8_t(bgr[1] + 0.5f),
                p[2] = std::uint8_t(bgr[2] + 0.5f);
                continue;
            }
            const double u = freq * (r - r0) / U;
            const double f = u - std::floor(u);
            float hue;
            if (f < 1.0 - seam)
                hue = float(HUE_SPAN * (1.0 - f / (1.0 - seam)));
            else
                hue = float(-(360.0 - HUE_SPAN) * (f - (1.0 - seam)) / seam);
            float h, s, v;
            RgbToHsvF(bgr[2] / 255.0f, bgr[1] / 255.0f, bgr[0] / 255.0f, h, s, v);
            // Black still shows its colour once the value is lifted a little.
            s = s + satGain * (1.0f - s);
            v = floorV + (1.0f - floorV) * v;
            v += lift * (1.0f - v);
            float rr, gg, bb;
            HsvToRgbF(hue, s, v, rr, gg, bb);
            const float kk = float(k);
            const float out[3] = {bb * 255.0f, gg * 255.0f, rr * 255.0f};
            for (int c = 0; c < 3; ++c)
                p[c] =
                    std::uint8_t(std::clamp(bgr[c] + kk * (out[c] - bgr[c]) + 0.5f, 0.0f, 255.0f));
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 0, 100, y * 100 / H);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
