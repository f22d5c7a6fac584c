/*
 * Renders a charcoal drawing from the source. The force field is blurred into a tone map, white
 * and black levels are taken from it, and its edges give contour strokes. Tones smeared along one
 * random hatching angle decide how dark each output pixel is. Apply frees the force field once
 * tones and edges are copied to float maps, then reads those maps bilinearly for each output pixel
 * at the anti-aliasing level and blends a paper grain tile toward a near-black charcoal colour.
 * Describe registers the settings, and AutoChoose randomises them.
 */
#include "CharcoalSketch.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Sampler.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "engine/Textures.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// An empty list, holding only the terminator.
const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Charcoal sketching...", nullptr};

const CFilterInfo INFO = {.iDialogId = 325,
                          .pszDialogCaption = "Charcoal Sketch Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CCharcoalSketch::CCharcoalSketch() {
    SetTableDefaults();
}

const CFilterInfo& CCharcoalSketch::Info() const {
    return INFO;
}

void CCharcoalSketch::Describe(CParamTable& t) {
    // The dialog limits keep white at or below 50 and black at or above 50; Apply clamps to the
    // same ranges again.
    t.Int("m_iWhiteThreshPcent", m_iWhiteThreshPcent, 25).Limits(0, 50).Caption("White Thresh %");
    t.Int("m_iBlackThreshPcent", m_iBlackThreshPcent, 75).Limits(50, 100).Caption("Black Thresh %");
    t.Int("m_iBkgForcePcent", m_iBkgForcePcent, 25).Limits(0, 50).Caption("Background Force %");
    t.Text("m_szTexture", m_szTexture, 264, "Charcoal-Type-I")
        .Caption("Texture")
        .Show(EShowAs::TextureList, "Charcoal");
}

void CCharcoalSketch::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_iWhiteThreshPcent = RandomInt(10, 40);
    // Black is always at least 60 and at least 20 above white: white 10 gives black in 60..92.
    m_iBlackThreshPcent = RandomInt(std::max(60, m_iWhiteThreshPcent + 20), 92);
    m_iBkgForcePcent = RandomInt(0, 50);
    const std::vector<std::string> vNames = TextureFiles("Charcoal");
    // When no Charcoal textures are found, the previous texture name is kept.
    if (!vNames.empty()) {
        const std::string& s = vNames[std::size_t(RandomInt(0, int(vNames.size()) - 1))];
        std::snprintf(m_szTexture, sizeof m_szTexture, "%s", s.c_str());
    }
    hsv.SetInvert(false);
    hsv.SetSmooth(RandomInt(0, 2));
}

bool CCharcoalSketch::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetStatusText(ctx.progress, "Charcoal sketching...");
    SetPercent(ctx.progress, 0, 100, 0);

    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    const std::size_t n = std::size_t(sz.cx) * sz.cy;
    std::vector<float> vF(n);
    for (std::size_t i = 0; i < n; ++i)
        vF[i] = pFF[i];
    // The blur is done in floats and written back as clamped bytes, so the level search and the
    // edge pass see the smoothed tones.
    BoxBlur(vF.data(), sz, 1, 1, 1);
    for (std::size_t i = 0; i < n; ++i)
        pFF[i] = Clamp8(vF[i]);
    int iLw = LevelFromTop(pFF, n, std::clamp(m_iWhiteThreshPcent, 0, 50));
    // White is raised to at least 12 and black kept at least 12 below it, so dSpan is at least 12
    // and black may fall to 0 or below.
    iLw = std::clamp(iLw, 12, 256);
    const int iLb =
        std::min(iLw - 12, LevelFromTop(pFF, n, std::clamp(m_iBlackThreshPcent, 50, 100)));

    // Contours come from the edges of the tone map.
    EdgeForceField(pFF, sz, ctx.progress);
    if (!pFF) return false;
    // The edge level is capped at 250, so the contour scale 255 - iLe is at least 5.
    const int iLe = std::min(250, LevelFromTop(pFF, n, 12));
    std::vector<float> vE(n);
    for (std::size_t i = 0; i < n; ++i)
        vE[i] = pFF[i];
    // The force field is freed here, once the tones and edges are held in vF and vE.
    ReleaseForceFieldRam(pFF);
    if (ctx.AbortRequested()) return false;

    CGrain grain;
    // The grain holds one value in vGrain and three tile bytes in vTile for each output pixel,
    // indexed by Y * W + X.
    AcquireGrain(m_szTexture, dst.Size(), aa, sz, grain);

    // Strokes: tones smeared along one hatching direction, bent a little by noise.
    const double dAngle = RandomReal(35, 65) * 3.14159265358979 / 180;
    const CValueNoise bend(3, 3, 1);
    const double dStep = std::max(0.5, PercentOfDiagonal(0.15, sz));

    std::vector<float> vS(vF);
    BoxBlur(vS.data(), sz, 1, std::max(1, int(std::lround(PercentOfDiagonal(1.5, sz)))), 2);
    const double dHaze = std::clamp(m_iBkgForcePcent, 0, 50) / 100.0 * 0.6;
    const double dSpan = std::max(1, iLw - iLb);

    // The smeared tone is smooth along and across the strokes: it is found
    // once a source pixel and read bilinearly at the higher levels.
    std::vector<float> vT(n);
    for (int y = 0; y < sz.cy; ++y) {
        const double v = (y + 0.5) / sz.cy;
        for (int x = 0; x < sz.cx; ++x) {
            const double u = (x + 0.5) / sz.cx;
            // For noise values in 0..1, the angle bends by up to 10 degrees either way.
            const double a = dAngle + (bend.At(u, v) - 0.5) * 2 * (10 * 3.14159265358979 / 180);
            // dy is negated so that positive angles rise on screen, where rows grow downward.
            const double dx = std::cos(a) * dStep, dy = -std::sin(a) * dStep;
            double t = 0;
            // Seven samples, from -3 to 3 steps along the stroke, averaged.
            for (int k = -3; k <= 3; ++k)
                t += MapBilinear(vF.data(), sz, 1, 0, x + k * dx, y + k * dy);
            vT[std::size_t(y) * sz.cx + x] = float(t / 7);
        }
        if (ctx.AbortRequested()) return false;
    }

    // The darkening curve of the charcoal.
    const CCurve darken([](double c) { return std::pow(c, 0.8); });
    for (int Y = 0; Y < H; ++Y) {
        // Output pixel centres map to source coordinates: aa = 2 and Y = 0 give 0.25 - 0.5 =
        // -0.25.
        const double fy = (Y + 0.5) / aa - 0.5;
        std::uint8_t* pOut = dst.Row(Y);
        for (int X = 0; X < W; ++X) {
            const double fx = (X + 0.5) / aa - 0.5;
            const CMapTap tap(sz, fx, fy);
            const double t = tap.Read(vT.data());
            const std::size_t di = std::size_t(Y) * W + X;
            const double g = grain.vGrain[di] / 255.0;
            // tau runs from 0 at the black level to 1 at the white level.
            const double tau = std::clamp((t - iLb) / dSpan, 0.0, 1.0);
            // Darkness comes from tone plus grain: tau = 0 with g = 0.5 gives 1.13, clamped to 1,
            // while tau = 1 gives -0.22, clamped to 0. Dark grain (g below 0.5) adds charcoal,
            // less so in light tones.
            double c =
                std::clamp(1.35 * (1 - tau) + 0.7 * (0.5 - g) * (1 - 0.6 * tau) - 0.22, 0.0, 1.0);
            const double e = tap.Read(vE.data());
            // Edges above iLe add darkness, reaching a full 1 at 40% of the way from iLe to 255,
            // and weighted more where the grain is dark.
            c += std::clamp(2.5 * (e - iLe) / std::max(1, 255 - iLe), 0.0, 1.0) *
                 (0.55 + 0.45 * (1 - g));
            // The curve lifts mid values: 0.5 becomes about 0.57.
            c = darken(c);
            const double s = tap.Read(vS.data());
            // The paper dims with the heavily blurred tone: at dHaze 0.3 and s = 0 it keeps 70%.
            const double p = 1 - dHaze * (1 - s / 255);
            const std::uint8_t* q = &grain.vTile[3 * di];
            // Each channel blends the dimmed paper tile toward 31, 33 and 36 by the darkness c.
            pOut[3 * X] = Clamp8(q[0] * p * (1 - c) + 31 * c);
            pOut[3 * X + 1] = Clamp8(q[1] * p * (1 - c) + 33 * c);
            pOut[3 * X + 2] = Clamp8(q[2] * p * (1 - c) + 36 * c);
        }
        SetPercent(ctx.progress, 0, 100, int(std::int64_t(Y) * 100 / H));
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
