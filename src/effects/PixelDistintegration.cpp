/*
 * Breaks the picture into a grid of square blocks that crumble outward from a chosen centre.
 * Blocks inside an intact radius keep their picture. Those beyond it become flat squares of their
 * mean colour that shrink, drift outward, tumble and, far out, split in four. Describe and
 * AutoChoose fill the public fields. Apply clamps them, paints the background, averages the source
 * once per block and gives each block a fate e from 0 to 1 by how far it lies past the radius. It
 * then draws the blocks in 256 bins of e, from the furthest to the nearest. FillTurnedSquare
 * paints every flat, rotated square.
 */
#include "PixelDistintegration.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Dis In Ter Grat Ion......", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {311, "Pixel Disintegration", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPixelDistintegration::CPixelDistintegration() {
    SetTableDefaults();
}

const CFilterInfo& CPixelDistintegration::Info() const {
    return INFO;
}

// Each field gets its default and dialog range here. Apply clamps over wider limits (blocks 2 to
// 400, radius 0 to 150, blast and tumble 0 to 100), so values outside the dialog ranges still
// draw.
void CPixelDistintegration::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumXPixels", m_iNumXPixels, 20).Caption("Blocks Across").UiRange(2, 60);
    t.Real("m_Posx", m_Posx, 0.0).Caption("Centre X").UiRange(-1, 1);
    t.Real("m_Posy", m_Posy, 0.0).Caption("Centre Y").UiRange(-1, 1);
    t.Real("m_RadiusPcent", m_RadiusPcent, 20.0)
        .Caption("Intact Radius % of Diagonal")
        .UiRange(0, 50);
    t.Real("m_ForcePcent", m_ForcePcent, 20.0).Caption("Blast % of Diagonal").UiRange(0, 50);
    t.Real("m_WobblePcent", m_WobblePcent, 0.0).Caption("Tumble % of a Block").UiRange(0, 100);
}

void CPixelDistintegration::AutoChoose(CHsvSelection&, SIZE) {
    m_iNumXPixels = RandomInt(12, 60);
    m_Posx = RandomReal(-1.0, 1.0);
    m_Posy = RandomReal(-1.0, 1.0);
    // In 30 draws of 100 the centre is pinned to one of the four edges, so the blast comes from
    // the side.
    if (RandomInt(1, 100) <= 30) {
        const double side = RandomInt(0, 1) ? 1.0 : -1.0;
        if (RandomInt(0, 1))
            m_Posx = side;
        else
            m_Posy = side;
    }
    m_RadiusPcent = RandomReal(5.0, 40.0);
    m_ForcePcent = RandomReal(4.0, 30.0);
    // Tumble is off in 30 draws of 100; otherwise it is 10 to 80 % of a block.
    m_WobblePcent = RandomInt(1, 100) <= 30 ? 0.0 : RandomReal(10.0, 80.0);
    m_Bkg.ChooseRandomBkg(1.0, 10, 30);
}

namespace {

// One grid cell: where it sits, how far it is blown, and the random drifts and tumble fixed for it
// before any drawing.
struct Block {
    double cx, cy;   // centre in destination pixels
    double e;        // 0 intact .. 1 blown furthest
    float bgr[3];    // mean colour
    double drift[5]; // whole block, then the four sub-blocks
    // The tumble offset is at most wob times a block side on each axis, and the turn is at most
    // wob times a quarter turn; Apply scales the turn by e.
    double jx, jy, turn;
};

// A square of side s centred on (cx, cy), turned by angle a, filled with one
// colour; coverage is sampled at pixel centres.
void FillTurnedSquare(CDADC& dst, double cx, double cy, double s, double a, const float bgr[3]) {
    const int W = dst.Width(), H = dst.Height();
    const double c = std::cos(a), sn = std::sin(a), half = s / 2;
    // Half the width of the turned square's bounding box. At a = 45° and half = 10, reach = 10 ×
    // (0.707 + 0.707) ≈ 14.1, so only that box, clipped to the picture, is scanned.
    const double reach = half * (std::abs(c) + std::abs(sn));
    const int x0 = std::max(0, int(std::floor(cx - reach))),
              x1 = std::min(W, int(std::ceil(cx + reach)));
    const int y0 = std::max(0, int(std::floor(cy - reach))),
              y1 = std::min(H, int(std::ceil(cy + reach)));
    const std::uint8_t b = std::uint8_t(bgr[0] + 0.5f), g = std::uint8_t(bgr[1] + 0.5f),
                       r = std::uint8_t(bgr[2] + 0.5f);
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* p = dst.Row(y) + std::size_t(x0) * 3;
        const double dy = y + 0.5 - cy;
        for (int x = x0; x < x1; ++x, p += 3) {
            const double dx = x + 0.5 - cx;
            // Rotates the pixel centre's offset by -a into the square's own axes; the pixel is
            // inside when both coordinates lie within half a side.
            const double u = dx * c + dy * sn, v = -dx * sn + dy * c;
            if (std::abs(u) <= half && std::abs(v) <= half) p[0] = b, p[1] = g, p[2] = r;
        }
    }
}

} // namespace

bool CPixelDistintegration::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 5, 100, "Dis In Ter Grat Ion......");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    if (ctx.AbortRequested()) return false;

    const int n = std::clamp(m_iNumXPixels, 2, 400);
    const double bs = double(w) / n; // block side in source pixels
    // Rows cover the height in whole blocks, and the epsilon keeps an exact fit from gaining a
    // row. With w = 600, n = 20 and h = 400, bs = 30 and 13.33 rounds up to 14 rows, the last one
    // partial.
    const int rows = std::max(1, int(std::ceil(h / bs - 1e-9)));
    const double b = bs * aa;
    const double Cx = W / 2.0 + W / 2.0 * std::clamp(m_Posx, -1.0, 1.0);
    // Posy +1 puts the centre at the top (Cy = 0) and -1 at the bottom, while Posx +1 is the right
    // edge.
    const double Cy = H / 2.0 - H / 2.0 * std::clamp(m_Posy, -1.0, 1.0);
    // Distance from the centre to the farthest corner, at least 1. W = 800, H = 600, Cx = 600 and
    // Cy = 300 give hypot(600, 300) ≈ 671.
    const double Dm = std::max(std::hypot(std::max(Cx, W - Cx), std::max(Cy, H - Cy)), 1.0);
    // The intact core never reaches the farthest corner, so some of the
    // picture always crumbles.
    const double R =
        std::min(PercentOfDiagonal(std::clamp(m_RadiusPcent, 0.0, 150.0), dst.Size()), 0.85 * Dm);
    const double Fd = PercentOfDiagonal(std::clamp(m_ForcePcent, 0.0, 100.0), dst.Size());
    const double wob = std::clamp(m_WobblePcent, 0.0, 100.0) / 100.0;

    // Mean colours, one pass over the source.
    std::vector<double> vSum(std::size_t(n) * rows * 4, 0.0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = src.Row(y);
        // Pixels past the last whole block fold into the last row or column, so every source pixel
        // counts towards some mean.
        const int j = std::min(rows - 1, int(y / bs));
        for (int x = 0; x < w; ++x, p += 3) {
            double* s = &vSum[(std::size_t(j) * n + std::min(n - 1, int(x / bs))) * 4];
            s[0] += p[0], s[1] += p[1], s[2] += p[2], s[3] += 1;
        }
    }
    std::vector<Block> vBlocks(std::size_t(n) * rows);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < n; ++i) {
            Block& bl = vBlocks[std::size_t(j) * n + i];
            const double* s = &vSum[(std::size_t(j) * n + i) * 4];
            for (int c = 0; c < 3; ++c)
                bl.bgr[c] = float(s[3] > 0 ? s[c] / s[3] : 0.0);
            // Centres lie on a destination grid of side b, so block i, j covers the source square
            // it averaged, scaled by the level.
            bl.cx = (i + 0.5) * b, bl.cy = (j + 0.5) * b;
            const double d = std::hypot(bl.cx - Cx, bl.cy - Cy);
            // Fate rises linearly from 0 at the intact radius to 1 at the farthest corner. R =
            // 100, Dm = 500 and d = 300 give e = 0.5. The floor of 1 on the span keeps the
            // division away from zero.
            bl.e = std::clamp((d - R) / std::max(1.0, Dm - R), 0.0, 1.0);
            // The same draws for every block, whatever its fate.
            for (double& f : bl.drift)
                f = RandomReal(0.6, 1.4);
            bl.jx = RandomReal(-1.0, 1.0) * wob * b;
            bl.jy = RandomReal(-1.0, 1.0) * wob * b;
            bl.turn = RandomReal(-1.0, 1.0) * (PI / 4) * wob;
        }

    // Furthest first, so the intact core lies on top.
    std::vector<std::vector<int>> vBins(256);
    for (int k = 0; k < int(vBlocks.size()); ++k)
        vBins[std::min(255, int(vBlocks[k].e * 255.0 + 0.5))].push_back(k);
    float bgr[3];
    for (int bin = 255; bin >= 0; --bin) {
        for (int k : vBins[bin]) {
            const Block& bl = vBlocks[k];
            double ux = bl.cx - Cx, uy = bl.cy - Cy;
            const double len = std::hypot(ux, uy);
            // A block centred exactly on the blast point has no direction, so it is pushed
            // straight up.
            ux = len > 0 ? ux / len : 0.0, uy = len > 0 ? uy / len : -1.0;
            const double e = bl.e;
            // Below 0.15 the block is copied from the source and moved outward by Fd × e²; with Fd
            // = 200 and e = 0.1 that is 2 pixels.
            if (e < 0.15) {
                // Whole or just cracking open: the block keeps its picture.
                const double off = Fd * e * e;
                const double ox = ux * off, oy = uy * off;
                const double l = bl.cx - b / 2 + ox, t = bl.cy - b / 2 + oy;
                const int x0 = std::max(0, int(std::floor(l + 0.5))),
                          x1 = std::min(W, int(std::floor(l + b + 0.5)));
                const int y0 = std::max(0, int(std::floor(t + 0.5))),
                          y1 = std::min(H, int(std::floor(t + b + 0.5)));
                for (int y = y0; y < y1; ++y) {
                    std::uint8_t* p = dst.Row(y) + std::size_t(x0) * 3;
                    for (int x = x0; x < x1; ++x, p += 3) {
                        // Sampling at the pixel minus the offset makes the block's own picture
                        // travel with it instead of showing what lies beneath.
                        SampleBilinear(src, (x + 0.5 - ox) / aa - 0.5, (y + 0.5 - oy) / aa - 0.5,
                                       bgr);
                        p[0] = std::uint8_t(bgr[0] + 0.5f), p[1] = std::uint8_t(bgr[1] + 0.5f),
                        p[2] = std::uint8_t(bgr[2] + 0.5f);
                    }
                }
                continue;
            }
            // Flat blocks shrink as e grows, from 0.91 of a side just past 0.15 to 0.4 at e = 1,
            // and they turn further the further out they are.
            const double side = b * (1 - 0.6 * e);
            const double turn = bl.turn * e;
            if (e > 0.5) {
                // Far out the block splits into four, each flying its own way.
                for (int q = 0; q < 4; ++q) {
                    // Bit 0 of q picks the left or right half and bit 1 the top or bottom, each
                    // sub-square centred a quarter block from the block's centre.
                    const double sx = bl.cx + ((q & 1) ? 0.25 : -0.25) * b;
                    const double sy = bl.cy + ((q & 2) ? 0.25 : -0.25) * b;
                    // Each quarter has its own drift factor, and odd quarters turn the opposite
                    // way.
                    const double off = Fd * e * e * bl.drift[1 + q];
                    FillTurnedSquare(dst, sx + ux * off + bl.jx, sy + uy * off + bl.jy, side / 2,
                                     turn * (q % 2 ? -1 : 1), bl.bgr);
                }
            } else {
                const double off = Fd * e * e * bl.drift[0];
                FillTurnedSquare(dst, bl.cx + ux * off + bl.jx, bl.cy + uy * off + bl.jy, side,
                                 turn, bl.bgr);
            }
        }
        // Abort and progress are checked once per bin, so there are 256 steps whatever the block
        // count.
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 5, 100, (255 - bin) * 100 / 256);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
