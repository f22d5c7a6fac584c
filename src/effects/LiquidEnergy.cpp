/*
 * Draws glowing contour lines over a flat background. The source's force field (built by
 * CreateForceField from the HSV selection) is copied to floats, blurred, then warped and offset by
 * noise into a scalar field with one value per source pixel. Apply reads that field bilinearly at
 * the output level and keeps three rows of it at hand to take gradients. Pixels near each multiple
 * of the spacing M get the energy colour, and a cubic sheen fills the bands in between. The
 * constructor applies Describe's defaults; AutoChoose replaces them with a random scheme.
 */
#include "LiquidEnergy.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Splashing around...", nullptr};

const CFilterInfo INFO = {.iDialogId = 184,
                          .pszDialogCaption = "Liquid Energy Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CLiquidEnergy::CLiquidEnergy() {
    SetTableDefaults();
}

const CFilterInfo& CLiquidEnergy::Info() const {
    return INFO;
}

void CLiquidEnergy::Describe(CParamTable& t) {
    t.Colour("m_colBack", m_colBack, RGB(0, 0, 255)).Caption("Background colour");
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Energy colour");
    // Apply clamps the spacing to 4..1000 itself, so it does not rely on this range.
    t.UInt("m_iModNum", m_iModNum, 64).Caption("Tones between lines").UiRange(4, 200);
}

// A 1..100 roll picks the scheme: up to 35 gives a fully saturated mid-value background under
// white lines, 36..75 a background scaled to 0.3 under pale tinted lines, and the rest a random
// background with its contrast colour; HsvToRgb's 0..1 channels are rounded to bytes.
void CLiquidEnergy::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_iModNum = unsigned(RandomInt(12, 96));
    const int k = RandomInt(1, 100);
    double r, g, b;
    if (k <= 35) {
        HsvToRgb(RandomReal(0, 360), 1, RandomReal(0.3, 0.7), r, g, b);
        m_colBack = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
        m_colFore = RGB(255, 255, 255);
    } else if (k <= 75) {
        m_colBack = ScaleColour(RandomColour(), 0.3);
        HsvToRgb(RandomReal(0, 360), RandomReal(0, 0.6), 1, r, g, b);
        m_colFore = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
    } else {
        m_colBack = RandomColour();
        m_colFore = ContrastColour(m_colBack);
    }
    // About a fifth of the time the selection is inverted, which flips the force field's reading
    // of the photo.
    hsv.SetInvert(RandomInt(1, 100) <= 20);
}

bool CLiquidEnergy::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetStatusText(ctx.progress, "Splashing around...");
    // The field is one byte per source pixel; it is copied and released before any later early
    // return, so those returns leave nothing held.
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // The product is formed in size_t so that a large picture's pixel count does not overflow int.
    const std::size_t n = std::size_t(sz.cx) * sz.cy;
    std::vector<float> vF(n);
    for (std::size_t i = 0; i < n; ++i)
        vF[i] = pFF[i];
    ReleaseForceFieldRam(pFF);
    // Without the pre-blur the lines turn to fur on fine detail.
    BoxBlur(vF.data(), sz, 1, std::max(1, int(std::lround(PercentOfDiagonal(0.6, sz)))), 2);

    // The first two noises shift the sampling point by up to ±0.08 of the picture; the third
    // shifts the value by up to ±0.75·M, so lines cut across the field's levels rather than
    // tracing them.
    const CValueNoise n1(3, 3, 4), n2(3, 3, 4), n3(3, 3, 4);
    // For example, 64 tones puts a line at each field value that is a multiple of 64.
    const double M = std::clamp(double(m_iModNum), 4.0, 1000.0);
    // The field is smooth: it is found once a source pixel and read
    // bilinearly at the higher levels.
    std::vector<float> vPhi(n);
    for (int y = 0; y < sz.cy; ++y) {
        const double v0 = (y + 0.5) / sz.cy;
        for (int x = 0; x < sz.cx; ++x) {
            double u = (x + 0.5) / sz.cx, v = v0;
            const double du = 0.08 * (2 * n1.At(u, v) - 1), dv = 0.08 * (2 * n2.At(u, v) - 1);
            u += du, v += dv;
            const double f = MapBilinear(vF.data(), sz, 1, 0, u * sz.cx - 0.5, v * sz.cy - 0.5);
            vPhi[std::size_t(y) * sz.cx + x] = float(f + 0.75 * M * (2 * n3.At(u, v) - 1));
        }
        // Abort is checked once per source row.
        if (ctx.AbortRequested()) return false;
    }
    // Coordinates are clamped, so reads past the edge repeat the border. An output pixel centre is
    // divided by the level to reach source coordinates.
    auto phi = [&](int X, int Y) {
        X = std::clamp(X, 0, W - 1), Y = std::clamp(Y, 0, H - 1);
        return double(
            MapBilinear(vPhi.data(), sz, 1, 0, (X + 0.5) / aa - 0.5, (Y + 0.5) / aa - 0.5));
    };
    // Three rows of the field roll down the picture, so gradients are at hand.
    std::vector<double> vRows[3];
    for (auto& r : vRows)
        r.resize(std::size_t(W));
    auto fillRow = [&](std::vector<double>& r, int Y) {
        for (int X = 0; X < W; ++X)
            r[std::size_t(X)] = phi(X, Y);
    };
    // Row 0 fills both the upper and middle slots, so at the top gy is half the step to row 1;
    // with H of 1 every slot is row 0.
    fillRow(vRows[0], 0);
    fillRow(vRows[1], 0);
    fillRow(vRows[2], std::min(1, H - 1));
    const double sigma = 0.6 * aa;
    for (int Y = 0; Y < H; ++Y) {
        // The swaps rotate the old upper vector into the lower slot, where it is refilled with row
        // Y+1. The bottom row repeats row H−1.
        if (Y > 0) {
            std::swap(vRows[0], vRows[1]);
            std::swap(vRows[1], vRows[2]);
            fillRow(vRows[2], std::min(H - 1, Y + 1));
        }
        const std::vector<double>&up = vRows[0], &mid = vRows[1], &down = vRows[2];
        std::uint8_t* pOut = dst.Row(Y);
        for (int X = 0; X < W; ++X) {
            const double p = mid[std::size_t(X)];
            const double gx =
                (mid[std::size_t(std::min(W - 1, X + 1))] - mid[std::size_t(std::max(0, X - 1))]) /
                2;
            const double gy = (down[std::size_t(X)] - up[std::size_t(X)]) / 2;
            // Flat areas would divide by zero; with the 1e-3 floor, d grows so large there that no
            // line shows.
            const double g = std::max(1e-3, std::hypot(gx, gy));
            // fmod keeps the sign of p, so a negative field value is lifted into 0..M.
            double s = std::fmod(p, M);
            if (s < 0) s += M;
            // The distance in pixels to the nearest line keeps lines thin and smooth at every
            // level.
            const double d = std::min(s, M - s) / g;
            // A Gaussian core of width 0.6·aa plus a 35% exponential glow over 3·aa; at d=0 they
            // add to 1.35, which the clamp below cuts to 1.
            const double line =
                std::exp(-d * d / (2 * sigma * sigma)) + 0.35 * std::exp(-d / (3.0 * aa));
            const double q = s / M;
            // The sheen rises cubically across each band, from 0 after a line to nearly 0.6 before
            // the next; halfway it is 0.075.
            const double sheen = 0.6 * q * q * q;
            const double i = std::clamp(std::max(line, sheen), 0.0, 1.0);
            const COLORREF col = MixColours(i, m_colFore, m_colBack);
            // Output rows hold three bytes per pixel in blue, green, red order.
            pOut[3 * X] = GetBValue(col);
            pOut[3 * X + 1] = GetGValue(col);
            pOut[3 * X + 2] = GetRValue(col);
        }
        // Y is widened before multiplying by 100.
        SetPercent(ctx.progress, 0, 100, int(std::int64_t(Y) * 100 / H));
        // Breaking here lets the final check below return false.
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
