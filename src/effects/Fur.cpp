/*
 * Paints an animal pelt: a coat of main and spot colours set by the photo's tones, then thousands
 * of tapered hairs combed over it. Apply draws the background and builds a force field, which it
 * stretches into a tone map. CSpots lays an irregular spot on each cell of a grid, larger where
 * the tone is dark. Each source pixel gets its coat colour, and the pelt is filled in AA-sized
 * blocks with a fixed grain. The spots also go to the vector page as circles. Last, tufts of three
 * hairs grow from jittered roots, each aimed between a downward noisy comb and the contour
 * direction.
 */
#include "Fur.h"

#include "EffectHelpers.h"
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

const char* const STATUS_TEXTS[] = {"Furry furring...", "Furrrrrr...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 287,
                          .pszDialogCaption = "Fur Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4,
                          .eMixRule = EMixRule::WideVignette};

} // namespace

CFur::CFur() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFur::Info() const {
    return INFO;
}

void CFur::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colMain1", m_colMain1, RGB(127, 76, 59)).Caption("Main 1 Color");
    t.Colour("m_colSpot1", m_colSpot1, RGB(46, 41, 45)).Caption("Spot 1 Color");
    t.Colour("m_colMain2", m_colMain2, RGB(209, 208, 213)).Caption("Main 2 Color");
    t.Colour("m_colSpot2", m_colSpot2, RGB(154, 83, 53)).Caption("Spot 2 Color");
    t.Int("m_iFurriness", m_iFurriness, 8000).Limits(1000, 15000).Caption("Furriness");
    t.Int("m_iNumXTiles", m_iNumXTiles, 12).Limits(4, 20).Caption("Number of XTiles");
    t.Real("m_Length", m_Length, 2.75).Limits(0.5, 5).Caption("Length");
    t.Real("m_Thickness", m_Thickness, 0.255).Limits(0.01, 0.5).Caption("Thickness");
}

namespace {

// A coat: main colours in the dark and the light parts, then spot colours.
struct CCoat {
    COLORREF main1, main2, spot1, spot2;
};

// AutoChoose picks among the six entries by index, so the index range there must match the number
// of entries here.
const CCoat COATS[] = {
    {RGB(150, 100, 40), RGB(235, 200, 120), RGB(30, 20, 10), RGB(70, 45, 20)},        // leopard
    {RGB(95, 82, 70), RGB(205, 185, 155), RGB(40, 34, 30), RGB(115, 92, 70)},         // tabby
    {RGB(190, 185, 180), RGB(250, 248, 242), RGB(22, 20, 20), RGB(45, 38, 34)},       // cow
    {RGB(175, 80, 20), RGB(250, 170, 70), RGB(22, 16, 10), RGB(45, 32, 20)},          // tiger
    {RGB(150, 62, 22), RGB(232, 135, 62), RGB(120, 50, 20), RGB(240, 230, 218)},      // red fox
    {RGB(165, 166, 178), RGB(250, 250, 252), RGB(196, 198, 210), RGB(232, 233, 240)}, // arctic fox
};

// One spot of the coat: its jittered centre, mean radius and the two
// harmonics that make its rim irregular.
struct CSpot {
    double x, y, r;
    double a2, p2, a3, p3;
};

// The spots of a square grid over the original, cell by cell.
class CSpots {
public:
    // The cell is the width divided by the number across, and the rows cover the height rounded
    // up. For example, 600 x 400 with 12 across gives 50-pixel cells, 8 rows and 96 spots. pTone
    // must hold sz.cx * sz.cy values.
    CSpots(SIZE sz, int nAcross, const std::uint8_t* pTone) {
        m_dCell = double(sz.cx) / std::max(1, nAcross);
        m_nx = std::max(1, nAcross);
        m_ny = std::max(1, int(std::ceil(sz.cy / m_dCell)));
        m_vSpots.resize(std::size_t(m_nx) * m_ny);
        for (int j = 0; j < m_ny; ++j)
            for (int i = 0; i < m_nx; ++i) {
                CSpot& s = m_vSpots[std::size_t(j) * m_nx + i];
                // A jitter of at most 0.35 cell keeps each centre at least 0.15 cell inside its
                // own cell.
                s.x = (i + 0.5 + RandomReal(-0.35, 0.35)) * m_dCell;
                s.y = (j + 0.5 + RandomReal(-0.35, 0.35)) * m_dCell;
                const int xi = std::clamp(int(s.x), 0, int(sz.cx) - 1);
                const int yi = std::clamp(int(s.y), 0, int(sz.cy) - 1);
                const double v = pTone[std::size_t(yi) * sz.cx + xi];
                // Larger spots in the dark parts: an organic halftone.
                s.r = m_dCell * (0.18 + 0.32 * (1 - v / 255));
                // The harmonic amplitudes sum to at most 0.3, so the rim radius stays between 0.7
                // and 1.3 times r.
                s.a2 = RandomReal(0, 0.2), s.p2 = RandomReal(0, TWO_PI);
                s.a3 = RandomReal(0, 0.1), s.p3 = RandomReal(0, TWO_PI);
            }
    }
    // 0 outside every spot, 1 inside, 2 in a spot's outer fifth (its rim).
    int At(double x, double y) const {
        // Searching the 3 x 3 neighbouring cells is enough. A rim reaches at most 0.65 cell from a
        // centre that sits at least 0.15 cell inside its cell, so no spot reaches past its
        // neighbours.
        const int ci = int(x / m_dCell), cj = int(y / m_dCell);
        int iBest = 0;
        for (int j = cj - 1; j <= cj + 1; ++j)
            for (int i = ci - 1; i <= ci + 1; ++i) {
                if (i < 0 || j < 0 || i >= m_nx || j >= m_ny) continue;
                const CSpot& s = m_vSpots[std::size_t(j) * m_nx + i];
                const double dx = x - s.x, dy = y - s.y, d2 = dx * dx + dy * dy;
                // 1.7 r exceeds the largest rim of 1.3 r, so this cheap test skips the atan2
                // without missing any hit.
                if (d2 >= 1.7 * 1.7 * s.r * s.r) continue;
                const double t = std::atan2(dy, dx);
                const double r =
                    s.r * (1 + s.a2 * std::sin(2 * t + s.p2) + s.a3 * std::sin(3 * t + s.p3));
                if (d2 >= r * r) continue;
                // A core hit answers at once. A rim hit only records 2 and keeps looking, since
                // another spot may cover the point fully.
                if (d2 < 0.8 * 0.8 * r * r) return 1;
                iBest = 2;
            }
        return iBest;
    }
    const std::vector<CSpot>& Spots() const { return m_vSpots; }

private:
    double m_dCell;
    int m_nx, m_ny;
    std::vector<CSpot> m_vSpots;
};

} // namespace

void CFur::AutoChoose(CHsvSelection& hsv, SIZE) {
    const CCoat& c = COATS[RandomInt(0, 5)];
    m_colMain1 = WobbleColor(c.main1, 0.05);
    m_colMain2 = WobbleColor(c.main2, 0.05);
    m_colSpot1 = WobbleColor(c.spot1, 0.05);
    m_colSpot2 = WobbleColor(c.spot2, 0.05);
    m_iFurriness = RandomInt(5000, 15000);
    m_iNumXTiles = RandomInt(6, 20);
    m_Length = RandomReal(1, 4);
    m_Thickness = RandomReal(0.1, 0.4);
    m_Bkg.ChooseRandomBkg(0.5, 0, 30);
    hsv.SetSmooth(4);
}

bool CFur::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy;
    SetPercent(ctx.progress, 0, 10, 0, "Furry furring...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    WriteVectorBackground(ctx.psOp, m_Bkg, dst.Size());
    CFieldHold field;
    field.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    // On failure the background is already drawn but the render reports failure.
    if (!field.pFF) return false;
    const CFlowField flow(field.pFF, sz, 8);
    // The median on mid-grey, so a dark or flat photo gets the whole coat.
    const std::size_t n = std::size_t(w) * h;
    std::vector<std::uint8_t> vTone(n);
    {
        std::uint8_t table[256];
        ToneStretchTable(field.pFF, n, table);
        for (std::size_t i = 0; i < n; ++i)
            vTone[i] = table[field.pFF[i]];
    }
    const CSpots spots(sz, std::clamp(m_iNumXTiles, 1, 200), vTone.data());
    const CValueNoise comb(4, 4, 2);
    // The grain key is fixed for this run, so the grain is stable pixel by pixel but differs
    // between runs.
    const std::uint32_t uGrainKey = std::uint32_t(RandomInt(0, 32767));

    // The coat under each pixel of the original: main or spot colour by
    // brightness, modelled by the photo's light.
    auto coatAt = [&](int x, int y, int iSpot) {
        // u = 0 gives the first main or spot colour and u = 1 the second. The light factor runs
        // from 0.6 to 1.1, and rims are darkened further to 85%.
        const double u = vTone[std::size_t(y) * w + x] / 255.0;
        const double dLight = 0.6 + 0.5 * u;
        if (iSpot == 0) return ScaleColour(MixColours(u, m_colMain2, m_colMain1), dLight);
        const COLORREF c = ScaleColour(MixColours(u, m_colSpot2, m_colSpot1), dLight);
        return iSpot == 2 ? ScaleColour(c, 0.85) : c;
    };
    std::vector<COLORREF> vCoat(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            vCoat[std::size_t(y) * w + x] = coatAt(x, y, spots.At(x + 0.5, y + 0.5));

    // The pelt leaves a margin for the fringe of hairs that spill out of it.
    const double dLength = m_Length / 100 * Diagonal(sz); // in pixels of the original
    // The inset is 0.6 hair length, limited so the pelt keeps at least one pixel. For example, a
    // 1000-pixel diagonal with Length 2.75 gives 27.5-pixel hairs and a 16-pixel margin.
    const int iInset = std::min({int(0.6 * dLength), (w - 1) / 2, (h - 1) / 2});
    for (int y = iInset; y < h - iInset; ++y) {
        if (ctx.AbortRequested()) return false;
        for (int x = iInset; x < w - iInset; ++x) {
            const COLORREF c = vCoat[std::size_t(y) * w + x];
            // g lies in [-1, 1], so each pixel's brightness factor lies between 0.7 and 0.9.
            const double g = ((HashNoise(uGrainKey, x, y) & 1023) / 1023.0) * 2 - 1;
            const double f = 0.8 + 0.1 * g;
            PutBlock(dst, x, y, aa, Clamp8(GetBValue(c) * f), Clamp8(GetGValue(c) * f),
                     Clamp8(GetRValue(c) * f));
        }
    }
    // The vector page gets each spot inside the pelt as one circle in its core colour, scaled to
    // output pixels.
    for (const CSpot& s : spots.Spots()) {
        const int xi = std::clamp(int(s.x), 0, w - 1), yi = std::clamp(int(s.y), 0, h - 1);
        if (xi < iInset || yi < iInset || xi >= w - iInset || yi >= h - iInset) continue;
        ctx.psOp.SetRGBColor(coatAt(xi, yi, 1));
        ctx.psOp.FillCircle(s.x * aa, s.y * aa, s.r * aa);
    }

    SetPercent(ctx.progress, 10, 100, 0, "Furrrrrr...");
    const int nTufts = std::max(1, m_iFurriness);
    const SIZE szPelt{std::max(1, w - 2 * iInset), std::max(1, h - 2 * iInset)};
    // Roots come from a jittered grid over the pelt only and are shifted back by the inset below.
    CJitterGrid roots(szPelt, nTufts);
    // The root width is a percent of the output diagonal, never under 0.8 AA pixel.
    const double dRoot = std::max(0.8 * aa, m_Thickness / 100 * Diagonal(dst.Size()));
    const double dFan = DegToRad(8.0);
    gdi::CPointF path[5];
    CRealPoint pt;
    // Abort and progress are checked once every 128 tufts. The 64-bit product keeps i * 100 from
    // overflowing.
    for (int i = 0; roots.Next(pt); ++i) {
        if ((i & 127) == 0) {
            if (ctx.AbortRequested()) break;
            SetPercent(ctx.progress, 10, 100, int(100LL * i / roots.Count()));
        }
        const double rx = pt.x + iInset, ry = pt.y + iInset;
        const int xi = std::clamp(int(rx), 0, w - 1), yi = std::clamp(int(ry), 0, h - 1);
        // Combed downwards, turned along the contours where they are strong.
        const double s = flow.Strength(rx, ry);
        // The comb points straight down, in y-down coordinates, and is turned by the noise value
        // minus a half.
        const double dComb = HALF_PI + (comb.At(rx / w, ry / h) - 0.5);
        double dFlow = flow.Angle(rx, ry);
        // The flow angle is only an axis, so the end within 90 degrees of the comb is chosen
        // before blending.
        if (std::cos(dFlow - dComb) < 0) dFlow += PI;
        // The two unit directions are averaged with weight s: strong contours steer the hair, weak
        // ones leave it combed.
        const double dDir = std::atan2(s * std::sin(dFlow) + (1 - s) * std::sin(dComb),
                                       s * std::cos(dFlow) + (1 - s) * std::cos(dComb));
        const COLORREF colRoot = vCoat[std::size_t(yi) * w + xi];
        for (int k = -1; k <= 1; ++k) {
            const double a = dDir + k * dFan + RandomReal(-0.05, 0.05);
            // Hairs are 0.7 to 1.2 of the set length, and shorter by up to half where s is strong.
            const double l = dLength * aa * RandomReal(0.7, 1.2) * (1 - 0.5 * s);
            const double dBend = l * RandomReal(-0.1, 0.1);
            const COLORREF col = ScaleColour(colRoot, RandomReal(0.85, 1.15));
            const double ux = std::cos(a), uy = std::sin(a);
            for (int j = 0; j < 5; ++j) {
                const double t = j / 4.0;
                // The sideways bend grows with t squared, so the hair leaves its root straight and
                // curves towards the tip.
                path[j] = {rx * aa + ux * l * t - uy * dBend * t * t,
                           ry * aa + uy * l * t + ux * dBend * t * t};
            }
            PaintTaperedStroke(dst, path, 5, dRoot, 0.1 * dRoot, col, &ctx.psOp);
            // A glint along the last third of the hair.
            PaintTaperedStroke(dst, path + 3, 2, 0.35 * dRoot, 0.1 * dRoot, ScaleColour(col, 1.25),
                               nullptr);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
