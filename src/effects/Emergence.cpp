/*
 * Renders a picture coming out of a background. Apply draws the ground, then scores each picture
 * pixel by how far its blurred colour differs from the ground and by its blurred local detail,
 * scaled by the HSV force field when one is chosen. A threshold picks the level above which the
 * share m_Pcent of pixels lies. Around that level a noisy alpha blends each supersampled output
 * pixel from ground to photo. Describe and AutoChoose fill m_Bkg and m_Pcent; Apply only reads
 * them.
 */
#include "Emergence.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"em...", "emerge...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 266,
                          .pszDialogCaption = "Emergence Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CEmergence::CEmergence() {
    SetTableDefaults();
}

const CFilterInfo& CEmergence::Info() const {
    return INFO;
}

void CEmergence::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_Pcent", m_Pcent, 50.0).Limits(0.5, 99.5).Caption("Emerged (% of the picture)");
}

// Picks 1 to 45 give a flat near-white ground with each channel in 225..255, the next 25 a
// near-black one (0..40), then 20 a random ground and the last 10 the photo itself.
void CEmergence::AutoChoose(CHsvSelection& hsv, SIZE) {
    const int k = RandomInt(1, 100);
    if (k <= 45) {
        m_Bkg = CBkg();
        const int r = RandomInt(225, 255), g = RandomInt(225, 255), b = RandomInt(225, 255);
        m_Bkg.m_col1 = m_Bkg.m_col2 = RGB(r, g, b);
    } else if (k <= 70) {
        m_Bkg = CBkg();
        const int r = RandomInt(0, 40), g = RandomInt(0, 40), b = RandomInt(0, 40);
        m_Bkg.m_col1 = m_Bkg.m_col2 = RGB(r, g, b);
    } else if (k <= 90) {
        m_Bkg.ChooseRandomBkg(1.2, 0, 100);
    } else {
        m_Bkg = CBkg();
        m_Bkg.m_bImage = true;
    }
    // One pick in five also draws a random HSV selection.
    m_Pcent = RandomReal(15, 65);
    if (RandomInt(1, 100) <= 20)
        hsv.ChooseRandom(0, false);
    else
        hsv.SetDefault();
}

bool CEmergence::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, aa = ctx.GetAALevel();
    SetPercent(ctx.progress, 0, 10, 100, "em...");
    // dst is aa times the source size; the ground drawn here is what each output pixel is later
    // blended from.
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    // Washed-out example: a channel of 100 becomes 100 + 0.8 * 155 = 224.
    const bool bImage = m_Bkg.m_bImage;
    // Over the photo itself nothing could emerge: the ground is the photo
    // washed out towards white.
    auto washed = [](float c) { return c + 0.8f * (255 - c); };

    const std::size_t n = std::size_t(w) * h;
    // The source is copied to floats in its B, G, R order and box-blurred by about 0.4% of the
    // diagonal, at least 1 pixel, so grain does not count as difference or detail.
    std::vector<float> vSmooth(3 * n);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) // b, g, r
                vSmooth[3 * (std::size_t(y) * w + x) + c] = p[3 * x + c];
    }
    BoxBlur(vSmooth.data(), sz, 3, std::max(1, int(std::lround(PercentOfDiagonal(0.4, sz)))), 2);

    // How far each part stands out from the ground it has to come out of.
    std::vector<float> vStrength(n);
    for (int y = 0; y < h; ++y) {
        // The ground is read at the centre sample of each aa by aa block of the output.
        const std::uint8_t* pB = dst.Row(y * aa + aa / 2);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const float* s = &vSmooth[3 * i];
            float d[3];
            for (int c = 0; c < 3; ++c) {
                const float b = bImage ? washed(s[c]) : pB[3 * (x * aa + aa / 2) + c];
                d[c] = std::fabs(s[c] - b);
            }
            // Green counts twice: differences of 10, 20, 30 in B, G, R give (10 + 40 + 30) / 4 =
            // 20.
            vStrength[i] = (d[0] + 2 * d[1] + d[2]) / 4;
        }
    }
    // Difference from the ground alone changes little where the picture is
    // hidden (it is close to the ground there); detail decides as well, so
    // features come out first and flat areas sink into the ground.
    std::vector<float> vDetail(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            // Right and lower neighbours are clamped at the last column and row, so edge pixels
            // add nothing in that direction.
            const std::size_t iR = std::size_t(y) * w + std::min(x + 1, w - 1);
            const std::size_t iD = std::size_t(std::min(y + 1, h - 1)) * w + x;
            float d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::fabs(vSmooth[3 * iR + c] - vSmooth[3 * i + c]) +
                     std::fabs(vSmooth[3 * iD + c] - vSmooth[3 * i + c]);
            vDetail[i] = d;
        }
    BoxBlur(vDetail.data(), sz, 1, std::max(1, int(std::lround(PercentOfDiagonal(1.5, sz)))), 2);
    // The 1e-3 floors keep a flat picture, whose maxima are 0, from dividing by zero.
    const float fDetailMax = std::max(1e-3f, *std::max_element(vDetail.begin(), vDetail.end()));
    const float fDistMax = std::max(1e-3f, *std::max_element(vStrength.begin(), vStrength.end()));
    for (std::size_t i = 0; i < n; ++i)
        vStrength[i] = 0.4f * vStrength[i] / fDistMax + vDetail[i] / fDetailMax;
    if (!ctx.hsv.IsNeutral()) {
        std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
        if (!pFF) return false;
        for (std::size_t i = 0; i < n; ++i)
            vStrength[i] *= 0.5f + pFF[i] / 510.0f;
        ReleaseForceFieldRam(pFF);
    }
    const float fMax = std::max(1e-3f, *std::max_element(vStrength.begin(), vStrength.end()));
    for (float& s : vStrength)
        s *= 255 / fMax;
    // The level above which exactly the asked share of the picture lies.
    const double dPcent = KeepWithinRange(m_Pcent, 0.5, 99.5);
    std::vector<float> vSorted(vStrength);
    // Rank k has the share 1 - m_Pcent/100 below it: with n = 1000 and 30%, k = 700, and the 300
    // values from rank 700 up lie at or above L.
    const std::size_t k = std::min(n - 1, std::size_t(double(n) * (1 - dPcent / 100)));
    std::nth_element(vSorted.begin(), vSorted.begin() + std::ptrdiff_t(k), vSorted.end());
    const double L = vSorted[k];
    vSorted = {};

    // A mottled, grainy front rather than a clean cut-out; a faint ghost of
    // the composition stays where nothing has emerged yet.
    const CValueNoise mottle(8, 8, 4);
    const std::uint32_t key = std::uint32_t(RandomDraw());
    std::vector<float> vAlpha(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const double N = mottle.At((x + 0.5) / w, (y + 0.5) / h);
            // Hash noise spread over -1..1: 0 gives -1 and 0xffff gives 1.
            const double g = (HashNoise(key, x, y) & 0xffff) / 32767.5 - 1;
            // Strength is counted in steps of 26 around L; with N = 0.5 and g = 0, a pixel 39
            // above L gets t = 1.5 and alpha 1, and one 39 below gets t = -1.5 and alpha 0.1, the
            // ghost.
            const double t = (vStrength[i] - L + 26 * (0.5 * (2 * N - 1) + 0.3 * g)) / 26;
            vAlpha[i] = float(0.1 + 0.9 * SmoothStep(-1.5, 1.5, t));
        }

    const int W = dst.Width(), H = dst.Height();
    for (int Y = 0; Y < H; ++Y) {
        if (Y == 0) SetPercent(ctx.progress, 10, 100, 0, "emerge...");
        // Output pixel centres in source pixel units: with aa = 2, X = 3 gives 1.25.
        const double fy = (Y + 0.5) / aa - 0.5;
        std::uint8_t* pOut = dst.Row(Y);
        for (int X = 0; X < W; ++X) {
            const double fx = (X + 0.5) / aa - 0.5;
            float s[3];
            SampleBilinear(src, fx, fy, s);
            const float a = MapBilinear(vAlpha.data(), sz, 1, 0, fx, fy);
            std::uint8_t* p = pOut + 3 * X;
            for (int c = 0; c < 3; ++c) {
                const float b = bImage ? washed(s[c]) : p[c];
                p[c] = std::uint8_t(std::lround(std::clamp(b + (s[c] - b) * a, 0.0f, 255.0f)));
            }
        }
        SetPercent(ctx.progress, 10, 100, int(std::int64_t(Y) * 100 / H));
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
