/*
 * Renders the lower part of the image as a rippled water reflection of the part above a horizon
 * line. Rows above the horizon are resampled straight from the source at the anti-aliasing scale.
 * Rows below it sample a flipped and vertically squeezed source row, displaced by a sine wave,
 * then darkened, glinted and tinted toward the water colour. The sine's phase grows with the
 * square root of depth and is perturbed by value noise. Describe registers the parameters,
 * AutoChoose randomises them, and Apply clamps each one before using it.
 */
#include "HorizonRipples.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Horizon Ripples...", "Rippling....", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 281,
                          .pszDialogCaption = "Horizon Ripples Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0};

// The lookup masks its index with SINE_STEPS - 1, so this must stay a power of two; 4096 entries
// give about 0.088 degrees per step.
constexpr int SINE_STEPS = 4096;

} // namespace

CHorizonRipples::CHorizonRipples() {
    SetTableDefaults();
}

const CFilterInfo& CHorizonRipples::Info() const {
    return INFO;
}

void CHorizonRipples::Describe(CParamTable& t) {
    t.Colour("m_colWater", m_colWater, RGB(0, 0, 255)).Caption("Water Color");
    t.Real("m_RippleFreq", m_RippleFreq, 50.0)
        .Limits(0, 100)
        .Caption("Ripples from Horizon to Bottom");
    t.Real("m_WaterFrac", m_WaterFrac, 0.0).Caption("Water Tint").UiRange(0, 1);
    t.Real("m_RipplePcent", m_RipplePcent, 5.0).Caption("Ripple Width % of Width").UiRange(0, 20);
    t.Real("m_HorizonPcent", m_HorizonPcent, 50.0).Caption("Horizon % from Top").UiRange(5, 95);
}

void CHorizonRipples::AutoChoose(CHsvSelection&, SIZE) {
    m_HorizonPcent = RandomReal(40.0, 72.0);
    m_RippleFreq = RandomReal(8.0, 70.0);
    m_RipplePcent = RandomReal(0.5, 6.0);
    m_WaterFrac = RandomReal(0.0, 0.45);
    static const COLORREF WATERS[] = {RGB(0, 40, 120), RGB(0, 110, 120), RGB(60, 80, 40),
                                      RGB(90, 110, 140)};
    // Subtracting one turns the draw from 1 to 4 into an index into the four presets.
    m_colWater = WATERS[RandomInt(1, 4) - 1];
}

bool CHorizonRipples::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 100, "Horizon Ripples...");

    // Horizon row in destination pixels, for example H = 600 at 50% gives 300.
    const double hz = H * std::clamp(m_HorizonPcent, 5.0, 95.0) / 100.0;
    // Full ripple amplitude in pixels at the bottom edge, for example W = 800 at 5% gives 40; rows
    // nearer the horizon scale it down by depth.
    const double A = W * std::clamp(m_RipplePcent, 0.0, 20.0) / 100.0;
    const double freq = std::clamp(m_RippleFreq, 0.0, 100.0);
    const double tintMax = std::clamp(m_WaterFrac, 0.0, 1.0);
    // Stored in blue, green, red order to match the byte order of p[0..2] and of bgr.
    const float water[3] = {float(GetBValue(m_colWater)), float(GetGValue(m_colWater)),
                            float(GetRValue(m_colWater))};
    const CValueNoise noise(3, 6, 3);

    std::vector<float> vSine(SINE_STEPS);
    for (int i = 0; i < SINE_STEPS; ++i)
        vSine[i] = float(std::sin(TWO_PI * i / SINE_STEPS));
    // Reduces phi to its fraction of a turn, with floor keeping negatives correct. For example phi
    // = -pi/2 gives turns -0.25, fraction 0.75, index 3072 and sin(3pi/2) = -1. The mask keeps a
    // fraction that rounds up to 1 inside the table.
    auto sine = [&](double phi) {
        const double turns = phi / TWO_PI;
        const int i = int((turns - std::floor(turns)) * SINE_STEPS) & (SINE_STEPS - 1);
        return vSine[i];
    };
    // Source x of every destination column.
    std::vector<double> vSrcX(W);
    // Maps each destination pixel centre to source pixel coordinates; with aa = 2, x = 3 gives 3.5
    // / 2 - 0.5 = 1.25.
    for (int x = 0; x < W; ++x)
        vSrcX[x] = (x + 0.5) / aa - 0.5;

    // Reflects x back and forth inside [0, W-1] with period 2(W-1). With W = 101, -10 becomes 10
    // and 110 becomes 90. A one-pixel-wide image has period 0 and always maps to 0.
    auto mirror = [W](double x) {
        const double period = 2.0 * (W - 1);
        if (period <= 0) return 0.0;
        x = std::fmod(std::abs(x), period);
        return x > W - 1 ? period - x : x;
    };

    float bgr[3];
    for (int y = 0; y < H; ++y) {
        std::uint8_t* p = dst.Row(y);
        const double sy0 = (y + 0.5) / aa - 0.5;
        if (y < hz) {
            for (int x = 0; x < W; ++x, p += 3) {
                SampleBilinear(src, vSrcX[x], sy0, bgr);
                p[0] = std::uint8_t(bgr[0] + 0.5f), p[1] = std::uint8_t(bgr[1] + 0.5f),
                p[2] = std::uint8_t(bgr[2] + 0.5f);
            }
        } else {
            // Depth grows from the horizon to the bottom; the phase runs with
            // its square root, so the ripples crowd together near the horizon.
            const double d = std::clamp((y + 0.5 - hz) / std::max(1.0, H - hz), 0.0, 1.0);
            // At the bottom (d = 1) the phase has run through exactly freq full turns.
            const double phiY = TWO_PI * freq * std::sqrt(d);
            // Amplitude is zero at the horizon and reaches A at the bottom row.
            const double a = A * d;
            // Glint strength ramps from 0 to its cap of 0.10 by a quarter of the way down.
            const double glint = 0.10 * std::min(1.0, 4.0 * d);
            // Tint runs from half of tintMax at the horizon to all of it at the bottom.
            const double tint = tintMax * (0.5 + 0.5 * d);
            // Reflects about the horizon, squeezed to 0.85 of the distance: with hz = 300, row y =
            // 399 gives 300 - 0.85 * 100 = 215.
            const double yMirror = hz - 0.85 * (y + 0.5 - hz);
            for (int x = 0; x < W; ++x, p += 3) {
                // The noise term shifts the phase by up to 3 radians either way, so crests waver
                // across the row.
                const double phi = phiY + 6.0 * (noise.At(double(x) / W, d) - 0.5);
                // A quarter turn ahead of the sine gives the cosine, which drives the vertical
                // wobble.
                const double s = sine(phi), c = sine(phi + HALF_PI);
                const double dx = mirror(x + a * s);
                // Deep rows reflect far above the horizon and could go past the top, so the row is
                // clamped at 0.
                const double dy = std::max(0.0, yMirror + 0.25 * a * c);
                SampleBilinear(src, (dx + 0.5) / aa - 0.5, (dy + 0.5) / aa - 0.5, bgr);
                // Water is darkened to 0.88 of the reflection, and the same sine that displaces
                // the pixel brightens or darkens it by up to the glint.
                const double shade = 0.88 * (1.0 + glint * s);
                for (int k = 0; k < 3; ++k) {
                    const double v = bgr[k] * shade * (1.0 - tint) + water[k] * tint;
                    p[k] = std::uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
                }
            }
        }
        // Abort is checked once per row, and returning here skips the closing progress call.
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 5, 100, y * 100 / H, y == 0 ? "Rippling...." : nullptr);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
