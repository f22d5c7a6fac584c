/*
 * Turns the photo into a grid of moon discs on a background, each cell's brightness becoming the
 * lit share of its disc. CellMeans averages the force field per square cell, and the averages are
 * stretched between percentiles. Each disc is lit on the side of its brighter horizontal
 * neighbour. With Textured on, the lit part gains maria from one shared value noise, random crater
 * rings and limb darkening. Random jitter of the centres, noise offsets and craters makes each run
 * differ.
 */
#include "Phases.h"

#include "EffectHelpers.h"
#include "Grid.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Pointing telescope...", nullptr};
const char* const STAGE_TEXTS[] = {"Phasing...", "Fayzing...", nullptr};

// Positional fields: dialog id, caption, status texts, stage texts.
const CFilterInfo INFO = {213, "Phases settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPhases::CPhases() {
    SetTableDefaults();
}

const CFilterInfo& CPhases::Info() const {
    return INFO;
}

void CPhases::Describe(CParamTable& t) {
    t.Bool("m_bTextured", m_bTextured, false).Caption("Textured");
    t.Colour("m_colBack", m_colBack, RGB(0, 0, 0)).Caption("Background Color");
    t.Colour("m_colDetail", m_colDetail, RGB(155, 155, 255)).Caption("Detail Color");
    t.Colour("m_colSolid", m_colSolid, RGB(255, 255, 155)).Caption("Solid Color");
    t.UInt("m_iNumXTiles", m_iNumXTiles, 38).Caption("Number of XTiles").UiRange(4, 200);
    // Moons below a tenth of their cell are specks; above the cell they overlap.
    t.UInt("m_iPlanetOccuPcent", m_iPlanetOccuPcent, 70).Caption("Planet Occu %").UiRange(10, 100);
}

void CPhases::AutoChoose(CHsvSelection&, SIZE) {
    // 60% of the time a night palette: dark bluish background, pale yellow solid and a fixed
    // grey-blue detail.
    if (RandomInt(1, 100) <= 60) {
        const int br = RandomInt(0, 20), bg = RandomInt(0, 20), bb = RandomInt(10, 50);
        m_colBack = RGB(br, bg, bb);
        const int sr = RandomInt(230, 255), sg = RandomInt(220, 255), sb = RandomInt(150, 230);
        m_colSolid = RGB(sr, sg, sb);
        m_colDetail = RGB(110, 125, 160);
    } else {
        // Otherwise a brightened random solid, a darkened contrasting background and a detail
        // colour halfway between them.
        m_colSolid = ScaleColour(RandomColour(), 1.5);
        m_colBack = ScaleColour(ContrastColour(m_colSolid), 0.3);
        m_colDetail = MixColours(0.5, m_colSolid, m_colBack);
    }
    m_iNumXTiles = unsigned(RandomInt(16, 60));
    m_iPlanetOccuPcent = unsigned(RandomInt(55, 95));
    m_bTextured = RandomBool();
}

bool CPhases::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 100, 0, "Pointing telescope...");
    CFieldHold ff;
    ff.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!ff.pFF) return false;
    // The background is filled first; everything outside the discs stays this colour.
    dst.GetDC()->FillSolidRect(0, 0, W, H, m_colBack);

    // Moons of at least four pixels of the original a cell.
    const int nTiles = int(std::clamp(m_iNumXTiles, 4u, 200u));
    // At most width / 4 columns, so a cell spans at least four source pixels, but never fewer than
    // 4 columns: a width of 100 with 38 tiles gives 25.
    const CSquareGrid grid(src.Size(), std::max(4, std::min(nTiles, src.Width() / 4)));
    std::vector<COLORREF> vCols;
    std::vector<std::uint8_t> vVals;
    CellMeans(src, ff.pFF, grid, vCols, vVals);
    const int nx = int(grid.Nx()), ny = int(grid.Ny());
    // Tones stretched between the 2nd and 98th percentile of the cells: a
    // night scene still runs from new moons to full ones.
    const int lo = LevelFromBottom(vVals.data(), vVals.size(), 2);
    // hi stays above lo, so the division below never divides by zero.
    const int hi = std::max(lo + 1, LevelFromTop(vVals.data(), vVals.size(), 2));
    // Example: lo = 40 and hi = 200 map 120 to 80 * 255 / 160 = 127.
    for (std::uint8_t& v : vVals)
        v = std::uint8_t(std::clamp((v - lo) * 255 / (hi - lo), 0, 255));
    const double cw = double(W) / nx, ch = double(H) / ny;
    const double occ = std::clamp(m_iPlanetOccuPcent, 10u, 100u) / 100.0;
    // Radius is half the occupancy times the smaller cell side, at least 3 aa: 20-pixel cells at
    // 70% give 7.
    const double r = std::max(3.0 * aa, 0.5 * occ * std::min(cw, ch));

    SetStatusText(ctx.progress, "Phasing...");
    // The dark side of each disc is this mix of detail and background, not the plain background.
    const COLORREF colShine = MixColours(0.3, m_colDetail, m_colBack);
    const COLORREF colMaria = MixColours(0.45, m_colDetail, m_colSolid);
    const COLORREF colCrater = MixColours(0.35, m_colDetail, m_colSolid);
    // Maria and craters come from one noise the moons share, each reading its
    // own patch of it.
    std::unique_ptr<CValueNoise> pNoise;
    if (m_bTextured) {
        SetStatusText(ctx.progress, "Fayzing...");
        // Built only when textured; otherwise pNoise stays null and is read only under
        // m_bTextured.
        pNoise = std::make_unique<CValueNoise>(24, 24, 3);
    }
    struct CCrater {
        double x, y, r;
    };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const std::size_t k = std::size_t(j) * std::size_t(nx) + std::size_t(i);
            const int v = vVals[k];
            // The lit side faces the lighter neighbour; where the neighbours
            // agree, the columns alternate.
            const int vl = vVals[k - (i > 0 ? 1 : 0)], vr = vVals[k + (i + 1 < nx ? 1 : 0)];
            const int g = vr - vl;
            // Example: vl = 100 and vr = 180 give g = 80, so side = 1 and the right side is lit; a
            // difference under 3 alternates by column parity.
            const int side = std::abs(g) < 3 ? ((i & 1) ? 1 : -1) : (g > 0 ? 1 : -1);
            const double lit = Tone(v, m_colSolid, m_colBack);
            // Jitter is up to a quarter cell scaled by 1 - occ, so at 100% occupancy the discs sit
            // exactly centred.
            const double cx = (i + 0.5) * cw + RandomReal(-0.25, 0.25) * (1 - occ) * cw;
            const double cy = (j + 0.5) * ch + RandomReal(-0.25, 0.25) * (1 - occ) * ch;
            double ou = 0, ov = 0;
            CCrater craters[4];
            int nCraters = 0;
            if (m_bTextured) {
                // An offset up to 0.85 plus the 0.15-wide patch read below keeps each moon's noise
                // coordinates within 0 to 1.
                ou = RandomReal(0, 0.85), ov = RandomReal(0, 0.85);
                nCraters = RandomInt(2, 4);
                for (int c = 0; c < nCraters; ++c) {
                    // Crater centres lie within 0.65 r of the disc centre, with radii of 0.1 to
                    // 0.2 r.
                    const double a = RandomReal(0, TWO_PI), d = RandomReal(0, 0.65) * r;
                    craters[c] = {cx + d * std::cos(a), cy + d * std::sin(a),
                                  RandomReal(0.1, 0.2) * r};
                }
            }
            // Ring width: 3.5% of the radius, but at least 0.6 aa.
            const double dRing = std::max(0.6 * aa, 0.035 * r);
            const int y0 = std::max(0, int(std::floor(cy - r))),
                      y1 = std::min(H, int(std::ceil(cy + r)));
            for (int y = y0; y < y1; ++y) {
                const double dy = y + 0.5 - cy;
                if (std::fabs(dy) >= r) continue;
                const double hw = std::sqrt(r * r - dy * dy);
                // The sunlit part of each row ends at the terminator, so the
                // lit share of the disc is the tone.
                const double xt = cx + side * (1 - 2 * lit) * hw;
                // Only pixels whose centres fall inside the row's half-width are drawn.
                const int x0 = std::max(0, int(std::ceil(cx - hw - 0.5)));
                const int x1 = std::min(W, int(std::ceil(cx + hw - 0.5)));
                std::uint8_t* p = dst.Row(y) + std::size_t(std::max(x0, 0)) * 3;
                for (int x = x0; x < x1; ++x, p += 3) {
                    const double px = x + 0.5;
                    // With side > 0 the lit part lies right of the terminator, otherwise left of
                    // it.
                    const bool bLit = side > 0 ? px >= xt : px < xt;
                    COLORREF col = colShine;
                    if (bLit) {
                        col = m_colSolid;
                        if (m_bTextured) {
                            // u and w run from -1 to 1 across the disc.
                            const double u = (px - cx) / r, w = dy / r;
                            if (pNoise->At(ou + 0.075 * (u + 1), ov + 0.075 * (w + 1)) > 0.55)
                                col = colMaria;
                            for (int c = 0; c < nCraters; ++c) {
                                const double d =
                                    std::hypot(px - craters[c].x, y + 0.5 - craters[c].y);
                                // A crater shows only as a ring between r - dRing and r; later
                                // craters overwrite earlier ones.
                                if (d < craters[c].r && d > craters[c].r - dRing) col = colCrater;
                            }
                            // Limb darkening: the disc is a ball, dimmer at its rim.
                            col = ScaleColour(
                                col, 0.75 + 0.25 * std::sqrt(std::max(0.0, 1 - u * u - w * w)));
                        }
                    }
                    // Bytes are stored blue, green, red.
                    p[0] = GetBValue(col), p[1] = GetGValue(col), p[2] = GetRValue(col);
                }
            }
        }
        // Abort is checked once per row of cells.
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 0, 100, j * 100 / ny);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
