/*
 * Draws a brick wall into the output and covers part of it with peeling plaster. The plaster's
 * extent follows the photo's force field, roughened by value noise at two scales, and the pixels
 * at or above the level L from LevelFromTop stay plastered. A per-output-pixel mask read between
 * source pixels then drives the rest. That means hairline cracks, shaded plaster with stains, a
 * faint trace of the photo, lit rims, a grey undercoat band round each flake and a shadow cast
 * down and to the right. Apply runs these steps in that order, each reading the previous one's
 * arrays.
 */
#include "PeelingPlaster.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Wall.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Bricks and mortar...", "..", nullptr};
const char* const STAGE_TEXTS[] = {"Crumble...", nullptr};

// Returned by Info(). The status and stage strings match the texts Apply passes to SetPercent and
// SetStatusText.
const CFilterInfo INFO = {.iDialogId = 232,
                          .pszDialogCaption = "Peeling plaster",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::NoneOrGradient};

} // namespace

CPeelingPlaster::CPeelingPlaster() {
    SetTableDefaults();
}

const CFilterInfo& CPeelingPlaster::Info() const {
    return INFO;
}

void CPeelingPlaster::Describe(CParamTable& t) {
    // The wall's own parameters come first in the table, then the plaster's.
    m_Wall.Describe(t);
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(0, 100);
    t.UInt("m_iThickPcent", m_iThickPcent, 55).Caption("Thick %").UiRange(0, 200);
    t.Colour("m_Color", m_Color, RGB(183, 173, 198)).Caption("Color");
}

void CPeelingPlaster::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_Wall.ChooseRandom();
    m_iAreaPcent = unsigned(RandomInt(30, 75));
    m_iThickPcent = unsigned(RandomInt(25, 110));
    const double dHue = RandomReal(0, 360), dSat = RandomReal(0.08, 0.35);
    // A pale plaster colour: any hue, saturation 0.08 to 0.35 and value 0.72 to 0.95.
    m_Color = CHsvSelection(dHue, dSat, RandomReal(0.72, 0.95)).Colour();
    hsv.SetSmooth(RandomInt(2, 5));
    hsv.SetInvert(RandomBool());
}

bool CPeelingPlaster::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();
    const int aa = ctx.GetAALevel();
    const SIZE sz{w, h};
    SetPercent(ctx.progress, 0, 30, 0, "Bricks and mortar...");
    // The wall takes progress 0 to 30; on failure nothing has been allocated yet, so returning is
    // enough.
    if (!DrawBrickWall(dst, m_Wall, aa, ctx, 0, 30)) return false;

    SetStatusText(ctx.progress, "Crumble...");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // The bytes are copied into floats so the blur and the noise can add fractional and
    // out-of-range values; the byte field is released right after.
    std::vector<float> vF(std::size_t(w) * h);
    for (std::size_t i = 0; i < vF.size(); ++i)
        vF[i] = pFF[i];
    ReleaseForceFieldRam(pFF);
    const double dDiag = Diagonal(sz);
    // The blur radius is 0.6% of the diagonal, at least 1: a diagonal of 1000 gives a radius of 6.
    BoxBlur(vF.data(), sz, 1, std::max(1, int(std::lround(0.006 * dDiag))), 2);
    // Flakes ragged at two scales: the photo's light parts keep their plaster.
    auto cells = [&](double dPcent, int n) {
        // Cells across n pixels when one cell spans dPcent% of the diagonal: w = 800, diagonal
        // 1000, 3% gives 30 pixels a cell, so 800 / 30 = 26.7, rounded to 27.
        return std::max(1, int(std::lround(n / (dPcent / 100 * dDiag))));
    };
    const CValueNoise coarse(cells(3, w), cells(3, h), 3);
    const CValueNoise fine(cells(0.6, w), cells(0.6, h), 1);
    const CValueNoise stain(cells(5, w), cells(5, h), 4);
    std::vector<float> vP(vF.size()), vStain(vF.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w, v = (y + 0.5) / h;
            const std::size_t i = std::size_t(y) * w + x;
            // Assuming At returns 0 to 1, the field is shifted by up to ±45 by the coarse noise
            // and ±15 by the fine noise.
            vP[i] = float(vF[i] + 45 * (2 * coarse.At(u, v) - 1) + 15 * (2 * fine.At(u, v) - 1));
            vStain[i] = float(2 * stain.At(u, v) - 1);
        }
    const double dShare = std::clamp(double(m_iAreaPcent), 0.0, 100.0) / 100.0;
    // With zero area L is huge, so no pixel counts as plastered and the crack loop never runs.
    const float L = dShare > 0 ? LevelFromTop(vP, dShare) : 1e30f;
    if (ctx.AbortRequested()) return false;

    // What is still plastered, per output pixel, read between the
    // original's pixels so the broken edges stay smooth at every level.
    std::vector<std::uint8_t> vM(std::size_t(W) * H);
    // The sampler reads sz-sized arrays at output column X of the row set by SetRow, so every loop
    // over Y must call SetRow first.
    CLevelSampler at(sz, aa, W);
    for (int Y = 0; Y < H; ++Y) {
        at.SetRow(Y);
        for (int X = 0; X < W; ++X)
            vM[std::size_t(Y) * W + X] = dShare >= 1 || at.At(vP.data(), X) >= L;
    }
    // Coordinates are clamped, so neighbour probes past the border read the edge pixel instead of
    // going out of range.
    auto M = [&](int X, int Y) {
        return vM[std::size_t(std::clamp(Y, 0, H - 1)) * W + std::clamp(X, 0, W - 1)] != 0;
    };

    // Hairline cracks wander through the paint.
    const double dUnit = PercentOfDiagonal(1, dst.Size());
    std::vector<std::uint8_t> vCrack(vM.size(), 0);
    std::vector<gdi::CRowSpan> vSpans;
    const gdi::CPen pen{gdi::PS_SOLID, aa, RGB(0, 0, 0)};
    const RECT rcClip{0, 0, W, H};
    // At 50% area this gives 15 + 16 = 31 cracks.
    const int nCracks = 15 + int(std::min(m_iAreaPcent, 100u)) / 3;
    for (int i = 0; i < nCracks && dShare > 0; ++i) {
        // Start points are drawn on the original, so every level draws alike.
        int x = 0, y = 0, iTries = 0;
        auto plastered = [&] { return vP[std::size_t(y) * w + x] >= L; };
        do {
            x = RandomInt(0, w - 1), y = RandomInt(0, h - 1);
        } while (!plastered() && ++iTries < 200);
        if (!plastered()) continue;
        // dUnit is 1% of the output diagonal, so a crack is 2 to 6% long, in steps of at least two
        // output pixels.
        const double dLen = RandomReal(2, 6) * dUnit, dStep = std::max(2.0 * aa, 0.4 * dUnit);
        // The start is the centre of the chosen source pixel, scaled to output coordinates.
        double a = RandomReal(0, TWO_PI), px = (x + 0.5) * aa, py = (y + 0.5) * aa;
        for (double d = 0; d < dLen; d += dStep) {
            // Each step turns by up to 25 degrees either way, which makes the crack wander.
            a += DegToRad(RandomReal(-25, 25));
            const double qx = px + std::cos(a) * dStep, qy = py + std::sin(a) * dStep;
            vSpans.clear();
            // The pen is aa pixels wide and the spans are clipped to the output; each covered
            // pixel is marked in vCrack.
            AppendPenLineSpans(pen, {int(px), int(py)}, {int(qx), int(qy)}, rcClip, vSpans);
            for (const gdi::CRowSpan& s : vSpans)
                for (int X = std::max(0, s.x0); X < std::min(W, s.x1); ++X)
                    vCrack[std::size_t(s.y) * W + X] = 1;
            px = qx, py = qy;
        }
    }

    // Plaster with stains and a ghost of the photo, lit on its broken
    // upper-left rims; the grey undercoat shows round every flake and the
    // paint's thickness casts a shadow down and to the right.
    SetPercent(ctx.progress, 30, 100, 0, "..");
    // Widths in whole pixels of the original, so every level shows the same bands.
    const double dThick = std::min(m_iThickPcent, 1000u) / 100.0 * dUnit / aa;
    // Example: aa = 2, dUnit = 10 and thickness 55% give dThick 2.75, so t = 6, tu = 2 and td = 1.
    // t is the rim and shadow offset, tu the undercoat reach along the axes, and td about tu / √2
    // on the diagonals.
    const int t = aa * std::max(1, int(std::lround(dThick)));
    const int tu = aa * std::max(1, int(std::lround(dThick / 2)));
    const int td = std::max(1, int(std::lround(0.7 * tu)));
    // The channels are written in blue, green, red order below.
    const double pr = GetRValue(m_Color), pg = GetGValue(m_Color), pb = GetBValue(m_Color);
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* p = dst.Row(Y);
        at.SetRow(Y);
        for (int X = 0; X < W; ++X, p += 3) {
            if (M(X, Y)) {
                // Base 0.9, ±0.08 from the stain noise and ±0.09 from the photo's field.
                double f =
                    0.9 + 0.08 * at.At(vStain.data(), X) + 0.18 * (at.At(vF.data(), X) / 255 - 0.5);
                // A plastered pixel whose up-left neighbour at distance t is bare lies on an
                // upper-left rim and is brightened.
                if (!M(X - t, Y - t)) f *= 1.18;
                // Cracks darken the plaster to 65%.
                if (vCrack[std::size_t(Y) * W + X]) f *= 0.65;
                p[0] = Clamp8(pb * f), p[1] = Clamp8(pg * f), p[2] = Clamp8(pr * f);
                continue;
            }
            // A bare pixel within tu of plaster in any of eight directions shows the grey
            // undercoat; farther away it keeps the brick drawn earlier.
            if (M(X - tu, Y) || M(X + tu, Y) || M(X, Y - tu) || M(X, Y + tu) || M(X - td, Y - td) ||
                M(X + td, Y - td) || M(X - td, Y + td) || M(X + td, Y + td))
                p[0] = 168, p[1] = 180, p[2] = 186;
            // A bare pixel with plaster at t up and to the left lies in the plaster's shadow and
            // drops to 55%, whether it shows undercoat or brick.
            if (M(X - t, Y - t))
                p[0] = std::uint8_t(p[0] * 0.55), p[1] = std::uint8_t(p[1] * 0.55),
                p[2] = std::uint8_t(p[2] * 0.55);
        }
        if (ctx.AbortRequested()) return false;
        // Rows fill progress 30 to 100.
        SetPercent(ctx.progress, 30, 100, (Y + 1) * 100 / H);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
