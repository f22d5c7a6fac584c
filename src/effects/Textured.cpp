/*
 * Renders the image as dyed, woven cloth. Apply loads a texture grain and box-blurs a float copy
 * of the source. It takes each blurred pixel's luma and picks a white level from those lumas and
 * the threshold percent. Each output pixel then gets the palette colour nearest its blurred source
 * pixel, nudged by the grain. That dye is shaded by the grain's luminance and blended toward the
 * bare texture tile where the luma passes the white level. AutoChoose picks the threshold, a
 * texture and one of four palette schemes.
 */
#include "Textured.h"

#include "EffectHelpers.h"
#include "Palettes.h"
#include "Paper.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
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

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Textured...", nullptr};

const CFilterInfo INFO = {.iDialogId = 327,
                          .pszDialogCaption = "Textured Image Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0,
                          .eMixRule = EMixRule::None};

} // namespace

CTextured::CTextured() {
    SetTableDefaults();
}

const CFilterInfo& CTextured::Info() const {
    return INFO;
}

void CTextured::Describe(CParamTable& t) {
    // Limited to 0 to 50 here, and Apply clamps it to the same range again.
    t.Int("m_iWhiteThreshPcent", m_iWhiteThreshPcent, 25).Limits(0, 50).Caption("White Thresh %");
    t.Text("m_szTexture", m_szTexture, 264, "Texture-1")
        .Caption("Texture")
        .Show(EShowAs::TextureList, "Texture");
    t.Colours("m_Palette", m_Palette, 25, STANDARD_PALETTE).Caption("Palette");
}

void CTextured::AutoChoose(CHsvSelection&, SIZE) {
    m_iWhiteThreshPcent = RandomInt(5, 40);
    const std::vector<std::string> vNames = TextureFiles("Texture");
    if (!vNames.empty()) {
        // If no textures are found, the previous texture name is kept.
        const std::string& s = vNames[std::size_t(RandomInt(0, int(vNames.size()) - 1))];
        // snprintf cuts the name to fit the buffer and always terminates it.
        std::snprintf(m_szTexture, sizeof m_szTexture, "%s", s.c_str());
    }
    switch (RandomInt(1, 4)) {
    case 1:
        std::copy(STANDARD_PALETTE, STANDARD_PALETTE + 25, m_Palette);
        break;
    case 2: // earthy dyes
        // Slots 0 and 1 are black and white. The other 23 are random hues at moderate saturation
        // and brightness.
        m_Palette[0] = RGB(0, 0, 0);
        m_Palette[1] = RGB(255, 255, 255);
        for (int i = 2; i < 25; ++i) {
            const double h = RandomReal(0, 360), s = RandomReal(0.2, 0.7),
                         v = RandomReal(0.15, 0.95);
            float r, g, b;
            HsvToRgbF(float(h), float(s), float(v), r, g, b);
            // Adding 0.5 before truncation rounds each channel to the nearest integer.
            m_Palette[i] = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
        }
        break;
    case 3: { // a two-colour ramp through dark mid-tones
        const COLORREF a = RandomColour(), b = RandomColour();
        for (int i = 0; i < 25; ++i) {
            const double t = i / 24.0;
            // The darkening is 1 at both ends and 0.5 at i 12 (t 0.5), so the middle of the ramp
            // is half as bright.
            const double dark = 1 - 0.5 * std::sin(t * 3.14159265358979);
            m_Palette[i] = ScaleColour(MixColours(t, b, a), dark);
        }
        break;
    }
    default:
        m_Palette[0] = RGB(0, 0, 0);
        m_Palette[1] = RGB(255, 255, 255);
        for (int i = 2; i < 25; ++i)
            m_Palette[i] = RandomColour();
        break;
    }
}

bool CTextured::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetStatusText(ctx.progress, "Textured...");
    SetPercent(ctx.progress, 0, 100, 0);

    CGrain grain;
    AcquireGrain(m_szTexture, dst.Size(), aa, sz, grain);
    double dMeanT = 0;
    for (std::size_t i = 0; i < grain.vLum.size(); ++i)
        dMeanT += grain.vLum[i];
    // The mean is held to at least 1 so the luminance ratio below never divides by zero.
    dMeanT = std::max(1.0, dMeanT / double(grain.vLum.size()));

    const std::size_t n = std::size_t(sz.cx) * sz.cy;
    std::vector<float> vSmooth(n * 3);
    for (int y = 0; y < sz.cy; ++y) {
        const std::uint8_t* p = src.Row(y);
        // The copy keeps the source's B,G,R byte order, three floats per pixel.
        float* q = &vSmooth[std::size_t(y) * sz.cx * 3];
        for (int i = 0; i < sz.cx * 3; ++i)
            q[i] = p[i];
    }
    // The blur radius is 0.2 percent of the diagonal, at least 1. For example, a diagonal of 1000
    // gives 2.
    BoxBlur(vSmooth.data(), sz, 3, std::max(1, int(std::lround(PercentOfDiagonal(0.2, sz)))), 2);
    std::vector<std::uint8_t> vY(n);
    for (std::size_t i = 0; i < n; ++i)
        vY[i] = std::uint8_t(std::clamp(0.114f * vSmooth[3 * i] + 0.587f * vSmooth[3 * i + 1] +
                                            0.299f * vSmooth[3 * i + 2] + 0.5f,
                                        0.0f, 255.0f));
    const int iLw = LevelFromTop(vY.data(), n, std::clamp(m_iWhiteThreshPcent, 0, 50));

    CNearestColourCache cache(m_Palette, 25);
    for (int Y = 0; Y < H; ++Y) {
        // Each output pixel reads the source pixel its level block falls in, clamped to the last
        // row or column.
        const int sy = std::min(sz.cy - 1, Y / aa);
        std::uint8_t* pOut = dst.Row(Y);
        for (int X = 0; X < W; ++X) {
            const int sx = std::min(sz.cx - 1, X / aa);
            const std::size_t si = std::size_t(sy) * sz.cx + sx;
            const std::size_t di = std::size_t(Y) * W + X;
            // g runs from -1 to 1, with the grain's midpoint at 0.
            const double g = grain.vGrain[di] / 127.5 - 1;
            // The weave dithers the dye choice, so colour borders break along threads.
            const float* c = &vSmooth[3 * si];
            // A shift of up to ±25.5 is added equally to all three channels before the palette
            // lookup.
            const double d = 0.1 * 255 * g;
            const COLORREF dye =
                cache.Nearest(Clamp8(c[2] + d), Clamp8(c[1] + d), Clamp8(c[0] + d));
            const std::uint8_t* t = &grain.vTile[3 * di];
            const double shade =
                std::clamp(grain.vLum[di] / dMeanT, 0.5, 1.5) * (1 + 0.18 * g) * 0.92;
            // b rises from 0 to 1 across iLw ± 5. The grain moves the luma by up to ±8, so the
            // edge to bare texture frays.
            const double b = SmoothStep(iLw - 5, iLw + 5, vY[si] + 8 * g);
            // The dye is put back into B,G,R order to match the output bytes.
            const double dye3[3] = {double(GetBValue(dye)), double(GetGValue(dye)),
                                    double(GetRValue(dye))};
            for (int k = 0; k < 3; ++k)
                pOut[3 * X + k] = Clamp8(dye3[k] * shade * (1 - b) + t[k] * b);
        }
        SetPercent(ctx.progress, 0, 100, int(std::int64_t(Y) * 100 / H));
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
