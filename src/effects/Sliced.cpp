/*
 * Renders the picture cut into parallel strips over a drawn background, each strip slid along its
 * length by an amount taken from a random, triangle or sine wave across the strips. Describe and
 * AutoChoose fill the four settings, and Apply clamps them again before use. Apply draws the
 * background, tabulates each strip's slide, then tabulates the strip index and slat shade for each
 * position across. The per-pixel loop only looks these up and samples the source at the unslid
 * position. Pixels slid in from beyond the picture keep the background, and thin gutters darken
 * it.
 */
#include "Sliced.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Empty null-terminated text lists: Apply sets no status text of its own, only the empty string at
// the end.
const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 271,
                          .pszDialogCaption = "Sliced Image Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CSliced::CSliced() {
    SetTableDefaults();
}

const CFilterInfo& CSliced::Info() const {
    return INFO;
}

void CSliced::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    // A fraction of the strip length; Apply clamps it to 0..1, so a full slide can leave a strip
    // showing only background.
    t.Real("m_Amplitude", m_Amplitude, 0.25)
        .Caption("Largest Slide (Fraction of Length)")
        .UiRange(0.02, 1);
    t.Enum("m_eWaveType", m_eWaveType, 2).Labels(WAVE_TYPE_LABELS).Caption("Wave Type");
    // The number of wave periods spanning all strips: strip k sits at phase freq * k / N.
    t.Real("m_Freq", m_Freq, 2.525).Limits(0.05, 5).Caption("Waves Across the Slices");
    t.Int("m_iNumSlices", m_iNumSlices, 201).Limits(2, 400).Caption("Number of Slices");
}

void CSliced::AutoChoose(CHsvSelection&, SIZE) {
    // Half the picks give few wide strips (8..40), half many narrow ones (40..250).
    m_iNumSlices = RandomInt(0, 1) ? RandomInt(8, 40) : RandomInt(40, 250);
    m_eWaveType = RandomInt(0, 2);
    m_Freq = RandomReal(0.3, 3.0);
    // Type 0, independent random slides per strip, draws from a smaller amplitude range than the
    // two waves.
    m_Amplitude = m_eWaveType == 0 ? RandomReal(0.02, 0.15) : RandomReal(0.03, 0.3);
    m_Bkg.ChooseRandomBkg(1.0, 10, 40);
}

bool CSliced::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    if (ctx.AbortRequested()) return false;

    // Draws in a fixed order: orientation, phase, then one per strip for the
    // shredded kind.
    const bool bVertical = RandomInt(0, 1) == 1;
    const double phase = RandomReal(0.0, 1.0);
    // Clamped to the Describe limits (amplitude to 0..1) whatever values are stored.
    const int N = std::clamp(m_iNumSlices, 2, 400);
    const double A = std::clamp(m_Amplitude, 0.0, 1.0);
    const double freq = std::clamp(m_Freq, 0.05, 5.0);
    const int across = bVertical ? W : H; // the axis the strips are laid along
    const int along = bVertical ? H : W;  // the axis they slide along

    // Slide of each strip in destination pixels along its length.
    std::vector<double> vSlide(N);
    // Example: with along = 600, A = 0.25 and the sine at its peak, s = 0.25 gives a 150-pixel
    // slide.
    for (int k = 0; k < N; ++k) {
        const double t = freq * k / N + phase;
        double s;
        switch (m_eWaveType) {
        case 0:
            s = RandomReal(-A, A);
            break;
        case 1: {
            const double f = t - std::floor(t); // triangle wave, -1..1
            // Traced: f = 0 gives -1, 0.25 gives 0, 0.5 gives +1, 0.75 gives 0, so each period
            // rises and then falls.
            s = A * (f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
            break;
        }
        default:
            s = A * std::sin(TWO_PI * t);
            break;
        }
        vSlide[k] = s * along;
    }

    // Per position across: the strip, whether it is gutter, and the slat shade.
    const double stripW = double(across) / N;
    // Gutters appear only when a strip is at least 4 * aa pixels wide: with W = 800 and N = 201 at
    // aa 1, stripW is about 3.98, so there are none.
    const bool bGutter = stripW >= 4 * aa;
    const double gutterW = std::max(double(aa), 0.12 * stripW);
    std::vector<int> vStrip(across);
    std::vector<float> vShade(across);
    for (int i = 0; i < across; ++i) {
        // min keeps the last position in strip N - 1 despite rounding; p runs 0..1 across the
        // strip.
        const int k = std::min(N - 1, int((i + 0.5) / stripW));
        // The shade is 1 at a strip's middle and 0.92 at its edges, so each strip reads as a
        // slightly rounded slat.
        const double p = (i + 0.5 - k * stripW) / stripW;
        vStrip[i] = k;
        // The gutter is the last gutterW of each strip: with stripW 20 and gutterW 2.4, strip 0's
        // columns 18 and 19 (centres past 17.6) are gutter.
        if (bGutter && (i + 0.5) > (k + 1) * stripW - gutterW)
            vShade[i] = -1.0f; // gutter: shadowed background
        else
            vShade[i] = float(1.0 - 0.08 * std::abs(2 * p - 1));
    }

    auto put = [](std::uint8_t* p, const float bgr[3], float f) {
        for (int c = 0; c < 3; ++c)
            p[c] = std::uint8_t(std::clamp(bgr[c] * f + 0.5f, 0.0f, 255.0f));
    };
    float bgr[3];
    for (int y = 0; y < H; ++y) {
        std::uint8_t* p = dst.Row(y);
        for (int x = 0; x < W; ++x, p += 3) {
            const int i = bVertical ? x : y;
            // Gutter pixels darken the background already drawn to 70% and take nothing from the
            // source.
            if (vShade[i] < 0) {
                for (int c = 0; c < 3; ++c)
                    p[c] = std::uint8_t(p[c] * 0.7f);
                continue;
            }
            const double s = vSlide[vStrip[i]];
            // u is where this pixel lay before the slide; positions slid in from outside the
            // picture keep the background.
            const double u = (bVertical ? y : x) - s; // destination position before sliding
            if (u < 0 || u >= along) continue;
            const double dx = bVertical ? x : u, dy = bVertical ? u : y;
            // Destination coordinates are scaled down by aa to source pixels, with pixel centres
            // aligned.
            SampleBilinear(src, (dx + 0.5) / aa - 0.5, (dy + 0.5) / aa - 0.5, bgr);
            put(p, bgr, vShade[i]);
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 0, 100, y * 100 / H, nullptr);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    // Returns false when an abort arrived after the last row's check.
    return !ctx.AbortRequested();
}
