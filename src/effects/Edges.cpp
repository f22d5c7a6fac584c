/*
 * Draws the photo's colour edges as lines. Per-channel Sobel gradients are taken over a slightly
 * blurred copy of the source, scaled so that the 99th percentile reaches 255, and optionally
 * weighted by the force field. Each destination pixel samples these three maps bilinearly and
 * turns them through the threshold into three strengths, one per edge colour. How the colours
 * combine depends on the background under that pixel: painted over a photo, added as light over a
 * dark tone and multiplied as ink over a light one. AutoChoose picks the background and edge
 * colours together.
 */
#include "Edges.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Edges...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// Defaults: edges found in the red, green and blue channels draw in those colours.
constexpr COLORREF DEFAULT_EDGECOLS[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

const CFilterInfo INFO = {280, "Edges Settings", STATUS_TEXTS, STAGE_TEXTS};

// The value below which the given share (0..1) of the map lies, from a
// 256-bin histogram of the values clamped to 0..255.
float Percentile(const std::vector<float>& v, double dShare) {
    std::vector<std::size_t> hist(256, 0);
    for (float f : v)
        ++hist[std::size_t(std::clamp(int(f), 0, 255))];
    const std::size_t nWant = std::size_t(dShare * double(v.size()));
    std::size_t nSum = 0;
    for (int i = 0; i < 256; ++i) {
        nSum += hist[std::size_t(i)];
        if (nSum >= nWant) return float(i + 1);
    }
    return 256.0f;
}

} // namespace

CEdges::CEdges() {
    SetTableDefaults();
}

const CFilterInfo& CEdges::Info() const {
    return INFO;
}

void CEdges::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iThresh", m_iThresh, 50).Caption("Edge threshold").UiRange(0, 240);
    t.Colours("m_Edgecols", m_Edgecols, 3, DEFAULT_EDGECOLS)
        .Caption("Colours of the red, green and blue edges");
}

// The background is black 55% of the time, near white 20%, a random background 15% and the photo
// 10%; the random-background case keeps bDark true and so takes the dark-background edge colours.
void CEdges::AutoChoose(CHsvSelection& hsv, SIZE) {
    const int k = RandomInt(1, 100);
    bool bDark = true;
    if (k <= 55) {
        m_Bkg = CBkg();
        m_Bkg.m_col1 = m_Bkg.m_col2 = RGB(0, 0, 0);
    } else if (k <= 75) {
        m_Bkg = CBkg();
        const int r = RandomInt(225, 255), g = RandomInt(225, 255), b = RandomInt(225, 255);
        m_Bkg.m_col1 = m_Bkg.m_col2 = RGB(r, g, b);
        bDark = false;
    } else if (k <= 90) {
        m_Bkg.ChooseRandomBkg(0.4, 0, 100);
    } else {
        m_Bkg = CBkg();
        m_Bkg.m_bImage = true;
        bDark = false;
    }
    m_iThresh = RandomInt(20, 90);
    if (bDark) {
        // Over a dark background the edges are the default red, green and blue 45% of the time,
        // three hues 120 degrees apart 35%, and one shared tint 20%.
        const int c = RandomInt(1, 100);
        if (c <= 45) {
            std::copy(DEFAULT_EDGECOLS, DEFAULT_EDGECOLS + 3, m_Edgecols);
        } else if (c <= 80) {
            const double h0 = RandomReal(0, 360);
            for (int i = 0; i < 3; ++i) {
                float r, g, b;
                HsvToRgbF(float(h0 + 120 * i), 1.0f, 1.0f, r, g, b);
                m_Edgecols[i] = RGB(int(r * 255), int(g * 255), int(b * 255));
            }
        } else {
            float r, g, b;
            HsvToRgbF(float(RandomReal(0, 360)), float(RandomReal(0.3, 1)), 1.0f, r, g, b);
            m_Edgecols[0] = m_Edgecols[1] = m_Edgecols[2] =
                RGB(int(r * 255), int(g * 255), int(b * 255));
        }
    } else {
        // On light backgrounds random colours are halved in brightness, so the ink stays visible
        // on paper.
        for (COLORREF& c : m_Edgecols)
            c = ScaleColour(RandomColour(), 0.5);
    }
    if (RandomInt(1, 100) <= 25)
        hsv.ChooseRandom(20, false);
    else
        hsv.SetDefault();
}

bool CEdges::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, aa = ctx.GetAALevel();
    SetPercent(ctx.progress, 0, 10, 100, "Edges...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);

    // vSrc holds floats interleaved as r, g, b, converted from the blue-first pixel bytes.
    const std::size_t n = std::size_t(w) * h;
    std::vector<float> vSrc(3 * n);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) // r, g, b
                vSrc[3 * (std::size_t(y) * w + x) + c] = p[3 * x + 2 - c];
    }
    // Against JPEG noise, which would otherwise light up as specks.
    BoxBlur(vSrc.data(), sz, 3, std::max(1, int(std::lround(PercentOfDiagonal(0.1, sz)))), 1);

    std::vector<float> vMag(3 * n, 0.0f);
    // Coordinates outside the image are clamped to the nearest border pixel.
    auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return vSrc[3 * (std::size_t(y) * w + x) + c];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // Each Sobel sum reaches at most 4*255, so (|gx| + |gy|)/8 stays within 0..255.
                const float gx = at(x + 1, y - 1, c) + 2 * at(x + 1, y, c) + at(x + 1, y + 1, c) -
                                 at(x - 1, y - 1, c) - 2 * at(x - 1, y, c) - at(x - 1, y + 1, c);
                const float gy = at(x - 1, y + 1, c) + 2 * at(x, y + 1, c) + at(x + 1, y + 1, c) -
                                 at(x - 1, y - 1, c) - 2 * at(x, y - 1, c) - at(x + 1, y - 1, c);
                vMag[3 * (std::size_t(y) * w + x) + c] = (std::fabs(gx) + std::fabs(gy)) / 8;
            }
    // Soft and crisp photos draw alike at one threshold.
    const float fNorm = std::max(4.0f, Percentile(vMag, 0.99));
    std::vector<float> vForce;
    // The force field is only built when the hsv selection is not neutral; otherwise every edge
    // keeps its full strength.
    if (!ctx.hsv.IsNeutral()) {
        std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
        if (!pFF) return false;
        vForce.assign(pFF, pFF + n);
        ReleaseForceFieldRam(pFF);
    }
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            float& m = vMag[3 * i + c];
            m = std::min(255.0f, 255.0f * m / fNorm);
            // Example: a force of 0 leaves a quarter of the edge strength and 255 leaves all of
            // it.
            if (!vForce.empty()) m *= 0.25f + 0.75f * vForce[i] / 255.0f;
        }

    const double T = KeepWithinRange(double(m_iThresh), 0.0, 240.0);
    float col[3][3];
    for (int c = 0; c < 3; ++c) {
        col[c][0] = GetRValue(m_Edgecols[c]) / 255.0f;
        col[c][1] = GetGValue(m_Edgecols[c]) / 255.0f;
        col[c][2] = GetBValue(m_Edgecols[c]) / 255.0f;
    }
    const int W = dst.Width(), H = dst.Height();
    for (int Y = 0; Y < H; ++Y) {
        // Maps the destination pixel centre into source coordinates; with aa = 2, Y = 0 gives
        // -0.25.
        const double fy = (Y + 0.5) / aa - 0.5;
        std::uint8_t* pOut = dst.Row(Y);
        for (int X = 0; X < W; ++X) {
            const double fx = (X + 0.5) / aa - 0.5;
            float a[3];
            for (int c = 0; c < 3; ++c)
                a[c] = float(SmoothStep(T, T + 64, MapBilinear(vMag.data(), sz, 3, c, fx, fy)));
            std::uint8_t* p = pOut + 3 * X;
            const float B[3] = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f};
            // Dark or light is decided per pixel from the background drawn there, not from
            // AutoChoose's choice.
            const bool bDark = 0.299f * B[0] + 0.587f * B[1] + 0.114f * B[2] < 0.5f;
            if (m_Bkg.m_bImage) {
                // Over the photo neither light nor ink shows everywhere: the lines
                // are laid on as paint in their own colours.
                for (int k = 0; k < 3; ++k) {
                    float o = B[k];
                    for (int c = 0; c < 3; ++c)
                        o += a[c] * (col[c][k] - o);
                    p[2 - k] = std::uint8_t(std::lround(std::clamp(o, 0.0f, 1.0f) * 255));
                }
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                float t = 1.0f, o;
                if (bDark) {
                    // Light adds up: the three channels' edges together give white.
                    for (int c = 0; c < 3; ++c)
                        t *= 1 - a[c] * col[c][k];
                    o = 1 - (1 - B[k]) * t;
                } else {
                    // Inks darken as in print, so lines stay visible on paper.
                    for (int c = 0; c < 3; ++c)
                        t *= 1 - a[c] * (1 - col[c][k]);
                    o = B[k] * t;
                }
                p[2 - k] = std::uint8_t(std::lround(std::clamp(o, 0.0f, 1.0f) * 255));
            }
        }
        if (Y == 0) SetPercent(ctx.progress, 10, 100, 0, "Edges...");
        SetPercent(ctx.progress, 10, 100, int(std::int64_t(Y) * 100 / H));
        // An abort stops after the current row; the return then gives false.
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
