/*
 * Renders the picture in two colours under drifting fog banks. The force field is turned into a
 * lightly blurred copy and a heavily blurred copy. A fog opacity map is built once per source
 * pixel from domain-warped value noise. Each output pixel reads all three maps bilinearly, blends
 * sharp towards blurred as the fog thickens (more so towards the bottom), and maps the result
 * between the shadow and mist colours. AutoChoose fills the five fields that Describe exposes;
 * Apply clamps the frequencies and the density before use.
 */
#include "Mist.h"

#include "EffectHelpers.h"
#include "Sampler.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Mystification...", "Evaporation...", nullptr};
const char* const STAGE_TEXTS[] = {"Condensation...", nullptr};

const CFilterInfo INFO = {.iDialogId = 180,
                          .pszDialogCaption = "Mist Formation Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CMist::CMist() {
    SetTableDefaults();
}

const CFilterInfo& CMist::Info() const {
    return INFO;
}

void CMist::Describe(CParamTable& t) {
    t.Colour("m_colBack", m_colBack, RGB(0, 0, 0)).Caption("Shadow colour");
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Mist colour");
    t.Real("m_xFreq", m_xFreq, 1.0).Caption("Mist banks across").UiRange(0.25, 10);
    t.Real("m_yFreq", m_yFreq, 1.0).Caption("Mist banks down").UiRange(0.25, 10);
    // Apply multiplies this by 12 and caps it at 1: 0.055 becomes 0.66 at the thickest bank.
    t.Real("m_ValModifier", m_ValModifier, 0.055).Caption("Mist density").UiRange(0, 0.1);
}

void CMist::AutoChoose(CHsvSelection& hsv, SIZE) {
    // Dark shadow colour first, light mist colour second, in each pair.
    static const COLORREF PAIRS[5][2] = {{RGB(0, 0, 0), RGB(255, 255, 255)},
                                         {RGB(10, 14, 40), RGB(215, 235, 255)},
                                         {RGB(40, 20, 10), RGB(250, 235, 200)},
                                         {RGB(20, 40, 30), RGB(220, 255, 230)},
                                         {RGB(60, 0, 60), RGB(255, 200, 240)}};
    // Five chances in six take a preset pair; otherwise a dark random shadow (scaled by 0.3) and a
    // pale random mist.
    const int k = RandomInt(1, 6);
    if (k <= 5) {
        m_colBack = PAIRS[k - 1][0];
        m_colFore = PAIRS[k - 1][1];
    } else {
        m_colBack = ScaleColour(RandomColour(), 0.3);
        m_colFore = MixColours(0.3, RandomColour(), RGB(255, 255, 255));
    }
    m_xFreq = RandomReal(0.5, 2.5);
    // Half the time there are 1.5 to 4 times as many banks down as across, giving long flat banks;
    // otherwise the two are within 30 % of each other.
    m_yFreq = RandomBool() ? m_xFreq * RandomReal(1.5, 4) : m_xFreq * RandomReal(0.7, 1.3);
    m_ValModifier = RandomReal(0.035, 0.085);
    hsv.SetInvert(RandomInt(1, 100) <= 15);
}

bool CMist::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int aa = ctx.GetAALevel();
    SetPercent(ctx.progress, 0, 10, 100, "Mystification...");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    const std::size_t n = std::size_t(sz.cx) * sz.cy;
    std::vector<float> vSharp(n);
    for (std::size_t i = 0; i < n; ++i)
        vSharp[i] = pFF[i] / 255.0f;
    ReleaseForceFieldRam(pFF);
    // Copied before any blur, so both versions start from the same field.
    std::vector<float> vSoft(vSharp);
    BoxBlur(vSharp.data(), sz, 1, std::max(1, int(std::lround(PercentOfDiagonal(0.3, sz)))), 1);
    // A much wider size (2 % of the diagonal) and 3 for the last argument, against 0.3 % and 1 for
    // the sharp copy.
    BoxBlur(vSoft.data(), sz, 1, std::max(1, int(std::lround(PercentOfDiagonal(2, sz)))), 3);

    SetStatusText(ctx.progress, "Condensation...");
    const double dFx = KeepWithinRange(m_xFreq, 0.25, 10.0);
    const double dFy = KeepWithinRange(m_yFreq, 0.25, 10.0);
    // Four noise cells per unit of frequency, rounded up: 1.0 gives 4, 2.3 gives 10.
    const CValueNoise banks(int(std::ceil(4 * dFx)), int(std::ceil(4 * dFy)), 5);
    const CValueNoise drift1(2, 2, 3), drift2(2, 2, 3);
    // Twelve times the step is the opacity of the thickest fog: taken at face
    // value the mist would not show.
    const double dDensity = std::min(1.0, 12 * KeepWithinRange(m_ValModifier, 0.0, 0.1));

    // The fog banks are smooth: their opacity is found once a source pixel
    // and read bilinearly at the higher levels.
    std::vector<float> vFog(n);
    for (int y = 0; y < sz.cy; ++y) {
        if (y == 0) SetPercent(ctx.progress, 10, 100, 0, "Evaporation...");
        const double v = (y + 0.5) / sz.cy;
        float* pFog = &vFog[std::size_t(y) * sz.cx];
        for (int x = 0; x < sz.cx; ++x) {
            const double u = (x + 0.5) / sz.cx;
            // The drift noises warp the lookup by up to ±0.05 across and ±0.025 down when centred,
            // bending the banks.
            const double nb =
                banks.At(u + 0.1 * (drift1.At(u, v) - 0.5), v + 0.05 * (drift2.At(u, v) - 0.5));
            // Narrow thresholds leave clear pockets between the banks; an even veil
            // reads as a washed-out photo, not as mist.
            pFog[x] = float(dDensity * (0.1 + 0.9 * SmoothStep(0.38, 0.68, nb)));
        }
        SetPercent(ctx.progress, 10, 40, int(std::int64_t(y) * 100 / sz.cy));
        // Aborting here returns at once; nothing has been written to the output yet.
        if (ctx.AbortRequested()) return false;
    }

    const int W = dst.Width(), H = dst.Height();
    for (int Y = 0; Y < H; ++Y) {
        // fy is in source pixels for sampling, and v is the fraction of the output height.
        const double fy = (Y + 0.5) / aa - 0.5, v = (Y + 0.5) / H;
        // Thicker towards the ground.
        const double dGround = 0.3 + 0.7 * v;
        std::uint8_t* pOut = dst.Row(Y);
        for (int X = 0; X < W; ++X) {
            const double fx = (X + 0.5) / aa - 0.5;
            // One set of bilinear weights serves all three maps.
            const CMapTap tap(sz, fx, fy);
            const double f = tap.Read(vFog.data()) * dGround;
            const double vs = tap.Read(vSharp.data());
            const double vb = tap.Read(vSoft.data());
            // With no fog (f = 0) this is the sharp value; with f = 1 it is the blurred one.
            const double i = vs * (1 - f) + vb * f; // blurred under thick fog
            // Lifted, but kept off pure ends so the fog never turns to grey mush.
            const double m = 0.08 + 0.84 * (i * (1 - f) + f);
            const COLORREF col = MixColours(m, m_colFore, m_colBack);
            pOut[3 * X] = GetBValue(col);
            pOut[3 * X + 1] = GetGValue(col);
            pOut[3 * X + 2] = GetRValue(col);
        }
        SetPercent(ctx.progress, 40, 100, int(std::int64_t(Y) * 100 / H));
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
