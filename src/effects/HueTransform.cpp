#include "HueTransform.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Rose colored lenses...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 259,
                          .pszDialogCaption = "Spectral Transform Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CSpectralTransform::CSpectralTransform() {
    SetTableDefaults();
    for (int i = 0; i < 10; ++i)
        m_SourceHue[i] = 40.0 * i;
    m_TransHue[9] = 360.0;
}

const CFilterInfo& CSpectralTransform::Info() const {
    return INFO;
}

void CSpectralTransform::Describe(CParamTable& t) {
    t.Bool("m_bInvertBrightness", m_bInvertBrightness, false).Caption("Invert Brightness");
    t.Bool("m_bInvertSaturation", m_bInvertSaturation, false).Caption("Invert Saturation");
    // The closing target hue (360) is fixed and not part of presets.
    for (int i = 0; i < 9; ++i)
        t.Real("m_TransHue", m_TransHue[i], 40.0 * i)
            .Caption("New hue of this band (degrees)")
            .UiRange(0, 360);
}

namespace {

// A stored hue clamped to the dialog's range, then onto the wheel.
double WheelHue(double d) {
    return std::fmod(KeepWithinRange(d, 0.0, 360.0), 360.0);
}

// d brought into (-180, 180]: the short way round the wheel.
double ShortWay(double d) {
    d = std::fmod(d, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

} // namespace

void CSpectralTransform::AutoChoose(CHsvSelection&, SIZE) {
    double t[9];
    switch (RandomInt(0, 4)) {
    case 0: { // rotate; the offset keeps clear of the identity
        const double dOffset = RandomReal(40, 320);
        for (int i = 0; i < 9; ++i)
            t[i] = 40.0 * i + dOffset;
        break;
    }
    case 1: { // mirror
        const double a = RandomReal(0, 359.99);
        for (int i = 0; i < 9; ++i)
            t[i] = a - 40.0 * i;
        break;
    }
    case 2: // shuffle
        for (int i = 0; i < 9; ++i)
            t[i] = 40.0 * i;
        for (int i = 8; i > 0; --i)
            std::swap(t[i], t[RandomInt(0, i)]);
        break;
    case 3: { // duotone: warm bands to one hue, the rest to another
        const double a = RandomReal(0, 359.99);
        const double b = a + RandomReal(90, 270);
        for (int i = 0; i < 9; ++i)
            t[i] = ((i <= 2 || i == 8) ? a : b) + RandomReal(-15, 15);
        break;
    }
    default: // wild
        for (int i = 0; i < 9; ++i)
            t[i] = RandomReal(0, 359.99);
        break;
    }
    for (int i = 0; i < 9; ++i) {
        double d = std::fmod(t[i], 360.0);
        m_TransHue[i] = RoundToDecimals(d < 0 ? d + 360 : d, 1);
    }
    m_TransHue[9] = 360.0;
    m_bInvertBrightness = RandomInt(1, 100) <= 15;
    m_bInvertSaturation = RandomInt(1, 100) <= 20;
}

bool CSpectralTransform::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int aa = ctx.GetAALevel();
    SetPercent(ctx.progress, 0, 5, 100, "Rose colored lenses...");

    // The wheel in tenths of a degree. The closing band ends at the first
    // target plus a turn, so the wheel closes without a seam; each band moves
    // the short way so an odd target never sweeps the whole wheel.
    double dT[10];
    for (int i = 0; i < 9; ++i)
        dT[i] = WheelHue(m_TransHue[i]);
    dT[9] = dT[0] + 360.0;
    std::vector<float> vWheel(3600);
    for (int j = 0; j < 3600; ++j) {
        const double h = j / 10.0;
        const int i = std::min(int(h / 40.0), 8);
        const double f = (h - 40.0 * i) / 40.0;
        vWheel[std::size_t(j)] = float(dT[i] + f * ShortWay(dT[i + 1] - dT[i]));
    }

    // The neighbourhood's hue as a blurred chroma vector: dark and grey
    // pixels borrow it instead of a noisy red.
    const std::size_t n = std::size_t(sz.cx) * sz.cy;
    std::vector<float> vChroma(2 * n);
    for (int y = 0; y < sz.cy; ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int x = 0; x < sz.cx; ++x, p += 3) {
            float h, s, v;
            RgbToHsvF(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, h, s, v);
            const float c = s * v;
            const std::size_t i = 2 * (std::size_t(y) * sz.cx + x);
            vChroma[i] = c * std::cos(float(DegToRad(h)));
            vChroma[i + 1] = c * std::sin(float(DegToRad(h)));
        }
    }
    std::vector<float> vAround(vChroma);
    BoxBlur(vAround.data(), sz, 2, std::max(1, int(std::lround(PercentOfDiagonal(2, sz)))), 2);

    for (int y = 0; y < sz.cy; ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int x = 0; x < sz.cx; ++x, p += 3) {
            float h, s, v;
            RgbToHsvF(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, h, s, v);
            const std::size_t i = 2 * (std::size_t(y) * sz.cx + x);
            const float c = s * v;
            const float q = float(SmoothStep(0.02, 0.10, c));
            const float vx = (c > 0 ? q * vChroma[i] / c : 0) + (1 - q) * vAround[i];
            const float vy = (c > 0 ? q * vChroma[i + 1] / c : 0) + (1 - q) * vAround[i + 1];
            if (vx != 0 || vy != 0) {
                h = float(RadToDeg(std::atan2(vy, vx)));
                if (h < 0) h += 360;
            }
            const int j = std::clamp(int(h * 10), 0, 3599);
            float s1 = s, v1 = v;
            // Inverted, black noise stays dark instead of lighting up.
            if (m_bInvertSaturation) s1 = float((1 - s) * SmoothStep(0.05, 0.25, v));
            if (m_bInvertBrightness) v1 = 1 - v;
            float r, g, b;
            HsvToRgbF(vWheel[std::size_t(j)], s1, v1, r, g, b);
            PutBlock(dst, x, y, aa, std::uint8_t(std::lround(b * 255)),
                     std::uint8_t(std::lround(g * 255)), std::uint8_t(std::lround(r * 255)));
        }
        SetPercent(ctx.progress, 5, 100, int(std::int64_t(y) * 100 / sz.cy));
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
