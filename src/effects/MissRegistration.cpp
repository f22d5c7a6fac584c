/*
 * Simulates a two-plate print that is out of register. The background is drawn first, and the
 * force field becomes a darkness map at source resolution. From that map come a key plate (the
 * deepest shadows plus the strongest gradients) and a colour plate (a chosen share of the
 * darkness, cut along a noise-wavered edge). Apply then reads the colour plate through a small
 * random turn and shift, reads the key plate unmoved, and inks each output pixel. On light paper
 * the ink multiplies over the background; on dark paper it is laid on opaque. Describe, AutoChoose
 * and Apply share the four settings fields.
 */
#include "MissRegistration.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Null-terminated; both texts are the ones Apply passes to SetPercent.
const char* const STATUS_TEXTS[] = {"Sketching along...", "dum dem dom...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 323,
                          .pszDialogCaption = "Mis-Registration Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0};

} // namespace

CMissRegistration::CMissRegistration() {
    SetTableDefaults();
}

const CFilterInfo& CMissRegistration::Info() const {
    return INFO;
}

void CMissRegistration::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    // The colour is handed to Apply as the colour plate's ink, stored in BGR order there.
    t.Colour("m_Color", m_Color, RGB(100, 255, 0)).Caption("Spot colour");
    // Apply clamps this again to 1..99, so a preset outside the UI range still gives a valid
    // share.
    t.Int("m_iThresholdPcent", m_iThresholdPcent, 50)
        .Caption("Colour plate (% of the picture)")
        .UiRange(1, 99);
    // Apply multiplies by 0.2 before taking the share of the diagonal: 12.75 gives 2.55 %, about
    // 32 pixels on a 1000 by 750 source (diagonal 1250).
    t.Real("m_WidthPcent", m_WidthPcent, 12.75)
        .Limits(0.5, 25)
        .Caption("Slip (fifths of % of the diagonal)");
}

void CMissRegistration::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_Bkg = CBkg();
    // Paper choice: 70 in 100 near-white (each channel 225..255), 15 a pale tint (MixColours with
    // 0.3 and white), 15 a dark colour scaled by 0.2.
    const int k = RandomInt(1, 100);
    if (k <= 70) {
        const int r = RandomInt(225, 255), g = RandomInt(225, 255), b = RandomInt(225, 255);
        m_Bkg.m_col1 = RGB(r, g, b);
    } else if (k <= 85) {
        m_Bkg.m_col1 = MixColours(0.3, RandomColour(), RGB(255, 255, 255));
    } else {
        m_Bkg.m_col1 = ScaleColour(RandomColour(), 0.2);
    }
    // Both background colours are set the same.
    m_Bkg.m_col2 = m_Bkg.m_col1;
    // Saturation of at least 0.6 and value of at least 0.8 keep the ink vivid against any of the
    // papers.
    const double dHue = RandomReal(0, 360), dSat = RandomReal(0.6, 1), dVal = RandomReal(0.8, 1);
    float r, g, b;
    HsvToRgbF(float(dHue), float(dSat), float(dVal), r, g, b);
    m_Color = RGB(int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255)));
    m_iThresholdPcent = RandomInt(25, 60);
    m_WidthPcent = RandomReal(2, 18);
    hsv.SetInvert(false);
}

bool CMissRegistration::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, aa = ctx.GetAALevel();
    SetPercent(ctx.progress, 0, 10, 100, "Sketching along...");
    // Drawn before the brightness test, which reads the result.
    DrawBackground(dst, src, m_Bkg, ctx.progress);

    // On dark paper the plates print the light side of the picture in light
    // inks, so the photo does not turn into its negative.
    double dPaper = 0;
    // Samples every aa-th pixel each way with Rec. 601 weights (bytes in B, G, R order). The
    // sample count matches w * h when the output is aa times the source each way.
    for (int Y = 0; Y < dst.Height(); Y += aa) {
        const std::uint8_t* p = dst.Row(Y);
        for (int X = 0; X < dst.Width(); X += aa)
            dPaper += 0.299 * p[3 * X + 2] + 0.587 * p[3 * X + 1] + 0.114 * p[3 * X];
    }
    const bool bDarkPaper = dPaper / (double(w) * h) < 128;

    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    const std::size_t n = std::size_t(w) * h;
    std::vector<float> vDark(n);
    for (std::size_t i = 0; i < n; ++i)
        vDark[i] = bDarkPaper ? pFF[i] : 255.0f - pFF[i];
    ReleaseForceFieldRam(pFF);
    // Softens the map by 0.2 % of the diagonal, never less than 1 pixel.
    BoxBlur(vDark.data(), sz, 1, std::max(1, int(std::lround(PercentOfDiagonal(0.2, sz)))), 1);

    // Key plate: the deepest shadows and the strongest outlines. Percentile
    // levels keep dark photos from drowning in black.
    std::vector<float> vEdge(n);
    // Central differences; at a border the clamped index makes the difference one-sided, e.g. x =
    // 0 gives v[1] - v[0].
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const float gx = vDark[std::size_t(y) * w + std::min(x + 1, w - 1)] -
                             vDark[std::size_t(y) * w + std::max(x - 1, 0)];
            const float gy = vDark[std::size_t(std::min(y + 1, h - 1)) * w + x] -
                             vDark[std::size_t(std::max(y - 1, 0)) * w + x];
            vEdge[i] = std::sqrt(gx * gx + gy * gy);
        }
    const double dKeyLevel = LevelFromTop(vDark, 0.12);
    // The floor of 1 keeps a flat picture, whose gradients are all near zero, from marking every
    // pixel as an outline.
    const double dEdgeLevel = std::max(1.0f, LevelFromTop(vEdge, 0.08));
    std::vector<float> vKey(n);
    // Each SmoothStep is a near-hard cut with a two-unit ramp around its level; the key plate
    // takes the stronger of the two.
    for (std::size_t i = 0; i < n; ++i)
        vKey[i] = float(std::max(SmoothStep(dKeyLevel - 1, dKeyLevel + 1, vDark[i]),
                                 SmoothStep(dEdgeLevel - 1, dEdgeLevel + 1, vEdge[i])));
    // Frees the gradient buffer before the colour plate is built.
    vEdge = {};

    // Colour plate: the darker share of the picture, cut along a wavering,
    // hand-cut edge.
    const CValueNoise stencil(20, 20, 1);
    // The clamped percentage becomes a fraction: 50 gives 0.5.
    const double dColLevel =
        LevelFromTop(vDark, KeepWithinRange(double(m_iThresholdPcent), 1.0, 99.0) / 100);
    std::vector<float> vColour(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            // 2 * At - 1 centres the noise, so the cut level moves by 8 darkness units per unit of
            // centred noise, giving a wavy edge.
            const double L = dColLevel + 8 * (2 * stencil.At((x + 0.5) / w, (y + 0.5) / h) - 1);
            vColour[i] = float(SmoothStep(L - 1, L + 1, vDark[i]));
        }

    // The slip of the colour plate: a slight turn about the centre, then a shift.
    const double dRot = RandomReal(-0.6, 0.6) * PI / 180;
    const double dDir = RandomReal(0, 2 * PI);
    const double dShift = PercentOfDiagonal(0.2 * KeepWithinRange(m_WidthPcent, 0.5, 25.0), sz);
    // Centre in pixel-centre coordinates: for w = 101 it is 50.
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    const double cr = std::cos(dRot), sr = std::sin(dRot);
    const double dx = dShift * std::cos(dDir), dy = dShift * std::sin(dDir);

    // Ordered B, G, R to match the bytes of each output pixel.
    const float fInk[3] = {float(GetBValue(m_Color)), float(GetGValue(m_Color)),
                           float(GetRValue(m_Color))};
    const int W = dst.Width(), H = dst.Height();
    for (int Y = 0; Y < H; ++Y) {
        if (Y == 0) SetPercent(ctx.progress, 10, 100, 0, "dum dem dom...");
        // Output row mapped to source pixel coordinates, where the plates live.
        const double fy = (Y + 0.5) / aa - 0.5;
        std::uint8_t* pOut = dst.Row(Y);
        for (int X = 0; X < W; ++X) {
            const double fx = (X + 0.5) / aa - 0.5;
            // Removes the shift and the centre, then turns back by dRot to find where this point
            // lies on the unslipped plate.
            const double ux = fx - dx - cx, uy = fy - dy - cy;
            const double sx = cx + cr * ux + sr * uy, sy = cy - sr * ux + cr * uy;
            // Off the plate there is no ink, rather than a smear of its border.
            float C = 0;
            // The bounds are the outer edges of the source's border pixels.
            if (sx >= -0.5 && sy >= -0.5 && sx <= w - 0.5 && sy <= h - 0.5)
                C = MapBilinear(vColour.data(), sz, 1, 0, sx, sy);
            // The key plate is read without slip; only the colour plate moves.
            const float K = MapBilinear(vKey.data(), sz, 1, 0, fx, fy);
            std::uint8_t* p = pOut + 3 * X;
            // Decided per pixel from the background just drawn.
            const bool bLight = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0] > 128;
            for (int c = 0; c < 3; ++c) {
                // On dark paper an overprint would vanish: the ink is laid on opaque.
                float o = bLight ? p[c] * (1 - C + C * fInk[c] / 255) : p[c] + (fInk[c] - p[c]) * C;
                // The key darkens by up to 92 % on light paper and lifts towards white by as much
                // on dark paper.
                o = bLight ? o * (1 - 0.92f * K) : o + (255 - o) * 0.92f * K;
                p[c] = std::uint8_t(std::lround(std::clamp(o, 0.0f, 255.0f)));
            }
        }
        SetPercent(ctx.progress, 10, 100, int(std::int64_t(Y) * 100 / H));
        // After an abort the loop stops; the return value then reports failure.
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
