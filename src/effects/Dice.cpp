#include "Dice.h"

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

const char* const STATUS_TEXTS[] = {"Juggle...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {254, "Dice Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CDice::CDice() {
    SetTableDefaults();
}

const CFilterInfo& CDice::Info() const {
    return INFO;
}

void CDice::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colDice", m_colDice, RGB(255, 255, 255)).Caption("Dice Color");
    t.Colour("m_colDots", m_colDots, RGB(0, 0, 0)).Caption("Dots Color");
    // A die smaller than a fifth of its square is a speck; above 100 % dice
    // would overlap their neighbours.
    t.Int("m_iAreaPcent", m_iAreaPcent, 52).Caption("Area %").UiRange(20, 100);
    t.Int("m_iNumXDice", m_iNumXDice, 52).Caption("Number of XDice").UiRange(8, 250);
}

namespace {

// Pip positions of each face in units of 0.27 of the die's side.
struct CPip {
    signed char x, y;
};
const std::vector<CPip> FACES[7] = {
    {},
    {{0, 0}},
    {{-1, -1}, {1, 1}},
    {{-1, -1}, {0, 0}, {1, 1}},
    {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
    {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}},
    {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}},
};

} // namespace

void CDice::AutoChoose(CHsvSelection&, SIZE) {
    const int k = RandomInt(1, 100);
    if (k <= 60) {
        m_colDice = RGB(255, 255, 255), m_colDots = RGB(0, 0, 0);
    } else if (k <= 85) {
        m_colDice = RGB(0, 0, 0), m_colDots = RGB(255, 255, 255);
    } else {
        m_colDice = ScaleColour(RandomColour(), 1.3);
        m_colDots = ContrastColour(m_colDice);
    }
    m_Bkg.ChooseRandomBkg(0.4, 10, 30);
    m_iAreaPcent = RandomInt(45, 92);
    m_iNumXDice = RandomInt(25, 90);
}

bool CDice::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 100, 0, "Juggle...");
    CFieldHold ff;
    ff.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!ff.pFF) return false;
    DrawBackground(dst, src, m_Bkg, ctx.progress);

    // Dice of at least eight pixels of the original, so their pips still show
    // at level 1.
    const int nDice = std::clamp(m_iNumXDice, 8, 250);
    const CSquareGrid grid(src.Size(), std::max(4, std::min(nDice, src.Width() / 8)));
    std::vector<COLORREF> vCols;
    std::vector<std::uint8_t> vVals;
    CellMeans(src, ff.pFF, grid, vCols, vVals);
    const int nx = int(grid.Nx()), ny = int(grid.Ny());

    // A flat photo would use two faces: its tones are stretched so the 2nd
    // and 98th percentiles span all six.
    const std::size_t n = vVals.size();
    int lo = LevelFromBottom(vVals.data(), n, 2), hi = LevelFromTop(vVals.data(), n, 2);
    if (hi <= lo) lo = std::max(0, lo - 1), hi = std::min(255, lo + 2);
    std::vector<float> vTone(n);
    for (std::size_t i = 0; i < n; ++i)
        vTone[i] = std::clamp(float(vVals[i] - lo) / float(hi - lo), 0.0f, 1.0f) * 5;

    // Error diffusion over the dice, serpentine, to six levels; large even
    // areas mix neighbouring faces instead of banding into one.
    std::vector<int> vLevel(n, 0);
    for (int j = 0; j < ny; ++j) {
        const bool bRight = (j & 1) == 0;
        for (int ii = 0; ii < nx; ++ii) {
            const int i = bRight ? ii : nx - 1 - ii;
            const std::size_t k = std::size_t(j) * std::size_t(nx) + std::size_t(i);
            const int q = std::clamp(int(std::lround(vTone[k])), 0, 5);
            vLevel[k] = q;
            const float e = vTone[k] - float(q);
            const int dir = bRight ? 1 : -1;
            auto spread = [&](int di, int dj, float f) {
                const int x = i + di * dir, y = j + dj;
                if (x < 0 || x >= nx || y >= ny) return;
                vTone[std::size_t(y) * std::size_t(nx) + std::size_t(x)] += e * f;
            };
            spread(1, 0, 7 / 16.0f);
            spread(-1, 1, 3 / 16.0f);
            spread(0, 1, 5 / 16.0f);
            spread(1, 1, 1 / 16.0f);
        }
    }

    // Light dice show the photo's light with few pips; dark dice with many.
    const bool bLightDice = Luma(m_colDice) >= Luma(m_colDots);
    const double cw = double(W) / nx, ch = double(H) / ny, s = std::min(cw, ch);
    const double aMax = s * std::sqrt(std::clamp(m_iAreaPcent, 20, 100) / 100.0);
    const COLORREF colSide = ScaleColour(m_colDice, 0.7);
    // Pips alone shift a die's tone by a sixth at most, too little to carry a
    // photo over a contrasting ground: dice also shrink where they should
    // show less of their own colour.
    const COLORREF colGround = m_Bkg.m_bImage ? RGB(128, 128, 128) : m_Bkg.m_col1;
    const bool bDiceLighter = Luma(m_colDice) >= Luma(colGround);
    std::vector<gdi::CRowSpan> vSpans;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int q = vLevel[std::size_t(j) * std::size_t(nx) + std::size_t(i)];
            const int face = bLightDice ? 6 - q : q + 1;
            const double t =
                vVals[std::size_t(j) * std::size_t(nx) + std::size_t(i)] > hi ? 1.0
                : vVals[std::size_t(j) * std::size_t(nx) + std::size_t(i)] < lo
                    ? 0.0
                    : double(vVals[std::size_t(j) * std::size_t(nx) + std::size_t(i)] - lo) /
                          (hi - lo);
            const double a = aMax * (0.55 + 0.45 * (bDiceLighter ? t : 1 - t));
            const double r = 0.1 * a, d = 0.27 * a;
            // Loose dice tumble: the more room, the more they turn and stray.
            const double ang = DegToRad(RandomReal(-1, 1) * (1 - a / s) * 40);
            const double ox = RandomReal(-0.5, 0.5) * std::max(0.0, s - 1.1 * a);
            const double oy = RandomReal(-0.5, 0.5) * std::max(0.0, s - 1.1 * a);
            const bool bTurn = RandomBool();
            const CRealPoint c{(i + 0.5) * cw + ox, (j + 0.5) * ch + oy};
            ContourSpans(RoundRectPoly({c.x + 0.05 * a, c.y + 0.05 * a}, a / 2, 0.18 * a, ang), H,
                         vSpans);
            dst.GetDC()->FillSpans(vSpans, colSide);
            ContourSpans(RoundRectPoly(c, a / 2, 0.18 * a, ang), H, vSpans);
            dst.GetDC()->FillSpans(vSpans, m_colDice);
            vSpans.clear();
            const double cs = std::cos(ang), sn = std::sin(ang);
            for (const CPip& p : FACES[face]) {
                const double px = bTurn ? p.y : p.x, py = bTurn ? -p.x : p.y;
                const double x = c.x + d * (px * cs - py * sn), y = c.y + d * (px * sn + py * cs);
                gdi::RasteriseRoundBox(x - r, y - r, x + r, y + r, r, r, 0, H, vSpans);
            }
            dst.GetDC()->FillSpans(vSpans, m_colDots);
        }
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 0, 100, j * 100 / ny);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
