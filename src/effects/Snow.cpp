/*
 * Snows over the picture on a drawn background in three passes: a haze tinted with the snow
 * colour, caps of snow along the upper edges of the chosen tone area, then many round flakes. The
 * force field is copied once. A blurred, thresholded copy of it decides where caps settle, and the
 * raw field biases where flakes land. Caps are built in source pixels as per-pixel alpha and depth
 * maps, then blended at destination resolution, so every anti-alias level shows the same caps.
 * Each flake is a radial falloff blended through ShadeBox.
 */
#include "Snow.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Clouding over...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {302, "Snow Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CSnow::CSnow() {
    SetTableDefaults();
}

const CFilterInfo& CSnow::Info() const {
    return INFO;
}

void CSnow::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumSnowdrops", m_iNumSnowdrops, 500).Caption("Number of Snowdrops").UiRange(1, 5000);
    // The share of the blurred map, counted from the top, that counts as ground for caps.
    t.Int("m_iAreaPcent", m_iAreaPcent, 52).Limits(5, 100).Caption("Area %");
    t.Real("m_DiamPcent", m_DiamPcent, 1.75).Caption("Diameter %").UiRange(0, 5);
    t.Real("m_Variability", m_Variability, 0.25).Limits(0, 0.5).Caption("Variability");
    // 0 favours light areas and 1 dark ones, while 2 places flakes uniformly; caps use the dark
    // areas for both 1 and 2.
    t.Enum("m_eDisti", m_eDisti, 2).Labels(DISTRIBUTION_LABELS).Caption("Disti");
    t.Colour("m_colSnow", m_colSnow, RGB(255, 255, 255)).Caption("Snow Color");
}

void CSnow::AutoChoose(CHsvSelection&, SIZE) {
    m_Bkg.ChooseRandomBkg(0.6, 90, 25);
    m_iNumSnowdrops = RandomInt(300, 4000);
    m_iAreaPcent = RandomInt(5, 60);
    m_DiamPcent = RandomReal(0.4, 2.5);
    m_Variability = RandomReal(0, 0.5);
    m_eDisti = RandomInt(0, 2);
    // Four picks in five are pure white; otherwise each channel is 220..255, a slight tint.
    m_colSnow = RandomInt(1, 100) <= 80
                    ? RGB(255, 255, 255)
                    : RGB(RandomInt(220, 255), RandomInt(220, 255), RandomInt(220, 255));
}

bool CSnow::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, W = dst.Width(), H = dst.Height();

    SetPercent(ctx.progress, 0, 20, 0, "Clouding over...");
    std::vector<std::uint8_t> vField;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    // An overcast haze over the whole scene.
    {
        // The haze colour is the snow colour at 60%; each pixel keeps 82% of itself and takes 18%
        // haze, and +50 rounds the /100.
        const COLORREF colHaze = ScaleColour(m_colSnow, 0.6);
        const int hz[3] = {GetBValue(colHaze), GetGValue(colHaze), GetRValue(colHaze)};
        for (int y = 0; y < H; ++y) {
            std::uint8_t* p = dst.Row(y);
            for (int x = 0; x < W * 3; x += 3)
                for (int j = 0; j < 3; ++j)
                    p[x + j] = std::uint8_t((p[x + j] * 82 + hz[j] * 18 + 50) / 100);
        }
    }
    if (ctx.AbortRequested()) return false;

    // Where snow settles: the light shapes, or the dark ones that stand
    // against the sky; blurred so caps sit on the main shapes only.
    const int eDisti = std::clamp(m_eDisti, 0, 2);
    std::vector<std::uint8_t> vMap(vField);
    // Any Disti but 0 inverts the map, so dark shapes become the high values the area level
    // selects.
    if (eDisti != 0)
        for (std::uint8_t& v : vMap)
            v = std::uint8_t(255 - v);
    {
        // Blur radius is 1.2% of the diagonal, at least 1 pixel, in two passes; the result is
        // rounded back to bytes.
        const std::vector<float> vBlur =
            BlurredField(vMap, sz, std::max(1, int(0.012 * Diagonal(sz))), 2);
        for (std::size_t i = 0; i < vMap.size(); ++i)
            vMap[i] = std::uint8_t(std::clamp(vBlur[i] + 0.5f, 0.0f, 255.0f));
    }
    // Pixels at or above L form the area that snow settles on.
    const int L = LevelFromTop(vMap.data(), vMap.size(), std::clamp(m_iAreaPcent, 5, 100));

    // Caps on the upper edges of the area, deep on flat ledges and none on
    // walls, in source pixels: alpha and depth position u per pixel.
    const double dDiam = std::clamp(m_DiamPcent, 0.2, 5.0);
    // Cap depth in source pixels is 0.8% of the diagonal plus 1.2 flake diameters, before noise
    // and slope scale it.
    const double f = PercentOfDiagonal(dDiam, sz);
    const double dCapBase = PercentOfDiagonal(0.8, sz) + 1.2 * f;
    CValueNoise noise(24, 1, 2);
    std::vector<std::uint8_t> vCapA(vMap.size(), 0), vCapU(vMap.size(), 0);
    auto at = [&](int x, int y) { return int(vMap[std::size_t(y) * w + x]); };
    for (int x = 0; x < w; ++x) {
        // One noise value per column, so cap depth wavers along a ledge.
        const double dNoise = 0.6 + 0.8 * noise.At((x + 0.5) / w, 0.5);
        for (int y = 1; y < h; ++y) {
            // Only upper edges count: this pixel is in the area and the one above is not.
            if (at(x, y) < L || at(x, y - 1) >= L) continue;
            const double gy = (at(x, std::min(h - 1, y + 1)) - at(x, y - 1)) / 2.0;
            const double gx = (at(std::min(w - 1, x + 1), y) - at(std::max(0, x - 1), y)) / 2.0;
            const double g = std::sqrt(gx * gx + gy * gy);
            // phi is the downward share of the gradient: 1 on a flat edge (gradient straight down)
            // or where the gradient is zero, and 0 on vertical walls, where phi^1.5 removes the
            // cap.
            const double phi = g > 0 ? std::max(0.0, gy) / g : 1.0;
            const double c = dCapBase * dNoise * std::pow(phi, 1.5);
            if (c < 1) continue;
            // The cap spans 35% above the edge and 65% below it: with y = 100 and c = 10, it
            // covers rows 96 to 106.
            const int yTop = int(std::floor(y - 0.35 * c)), yEnd = int(std::ceil(y + 0.65 * c));
            for (int yy = std::max(0, yTop); yy < std::min(h, yEnd); ++yy) {
                // u runs 0..1 from cap top to bottom; alpha rises over the first 8% and fades from
                // 55% on, peaking at 235.
                const double u = std::clamp((yy + 0.5 - (y - 0.35 * c)) / c, 0.0, 1.0);
                const double a = 235 * SmoothStep(0, 0.08, u) * (1 - SmoothStep(0.55, 1, u));
                const std::size_t i = std::size_t(yy) * w + x;
                // Where caps of neighbouring edges overlap, the stronger alpha wins, together with
                // its depth.
                if (a > vCapA[i])
                    vCapA[i] = std::uint8_t(a + 0.5), vCapU[i] = std::uint8_t(u * 255 + 0.5);
            }
        }
        // Checks for an abort every 64 columns.
        if ((x & 63) == 0 && ctx.AbortRequested()) return false;
    }
    {
        // Shade and alpha read smoothly at the higher levels.
        std::vector<float> vA(vCapA.begin(), vCapA.end()), vU(vCapU.begin(), vCapU.end());
        const COLORREF colShade = RGB(150, 170, 230);
        for (int Y = 0; Y < H; ++Y) {
            std::uint8_t* p = dst.Row(Y);
            const double sy = (Y + 0.5) / aa - 0.5;
            for (int X = 0; X < W; ++X, p += 3) {
                const double sx = (X + 0.5) / aa - 0.5;
                const double a =
                    aa == 1 ? vA[std::size_t(Y) * w + X] : MapBilinear(vA.data(), sz, 1, 0, sx, sy);
                // Pixels under half an alpha step are left untouched.
                if (a < 0.5) continue;
                const double u = (aa == 1 ? vU[std::size_t(Y) * w + X]
                                          : MapBilinear(vU.data(), sz, 1, 0, sx, sy)) /
                                 255.0;
                // Deeper in the cap, as u goes from 0.3 to 0.9, the weight of the fixed shade
                // colour grows to 0.18.
                const COLORREF c = MixColours(0.18 * SmoothStep(0.3, 0.9, u), colShade, m_colSnow);
                BlendPixel(p, GetBValue(c), GetGValue(c), GetRValue(c), int(a + 0.5), EBlend::Over);
            }
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 20, 50, Y * 100 / H);
        }
    }

    // Flakes at every depth: far ones small and sharp, near ones big and soft.
    const double D0 = PercentOfDiagonal(dDiam, dst.Size());
    const double dVar = std::clamp(m_Variability, 0.0, 0.5);
    const int nFlakes = std::clamp(m_iNumSnowdrops, 0, 20000);
    const std::uint8_t sb = GetBValue(m_colSnow), sg = GetGValue(m_colSnow),
                       sr = GetRValue(m_colSnow);
    for (int i = 0; i < nFlakes; ++i) {
        double X = 0, Y = 0;
        // Up to 16 uniform tries, and Disti 2 keeps the first. Otherwise a point is accepted when
        // a draw from 0..255 is under 30 + 0.88 v: v = 255 passes 255 of the 256 values, and v = 0
        // only 30. After 16 misses, the last point is kept.
        for (int t = 0; t < 16; ++t) {
            X = RandomReal(0, 1) * W, Y = RandomReal(0, 1) * H;
            if (eDisti == 2) break;
            // The destination point mapped to its source pixel, clamped to the last row and
            // column.
            const int v = vField[std::size_t(std::min(h - 1, int(Y / aa))) * w +
                                 std::min(w - 1, int(X / aa))];
            if (RandomInt(0, 255) < 30 + 0.88 * (eDisti == 0 ? v : 255 - v)) break;
        }
        // z is depth: diameter goes from 35% to 100% of D0 (times 1 ± variability), falloff power
        // from 1 to 3, and peak opacity from about 115 to 242.
        const double z = RandomReal(0, 1);
        const double d = D0 * (0.35 + 0.65 * z) * (1 + dVar * RandomReal(-1, 1));
        // The radius never drops below 0.6 pixel per aa step, so the smallest flakes still reach
        // pixel centres.
        const double r = std::max(0.6 * aa, d / 2), dPow = 1 + 2 * z;
        const double dOpacity = 255 * (0.45 + 0.5 * z);
        // The box is padded one pixel left and top and two right and bottom, so int truncation
        // never cuts off the disc.
        const RECT rc{int(X - r - 1), int(Y - r - 1), int(X + r + 2), int(Y + r + 2)};
        ShadeBox(dst, rc, [&](int x, int y) -> std::optional<CShade> {
            // Alpha falls from the peak at the centre to 0 at the rim as (1 - q)^power; pixels
            // outside the disc are skipped.
            const double dx = (x + 0.5 - X) / r, dy = (y + 0.5 - Y) / r, q = dx * dx + dy * dy;
            if (q >= 1) return std::nullopt;
            return CShade{RGB(sr, sg, sb), int(dOpacity * std::pow(1 - q, dPow) + 0.5)};
        });
        // Checks for an abort and updates progress every 64 flakes.
        if ((i & 63) == 63) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 50, 100, i * 100 / std::max(1, nFlakes));
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
