/*
 * Turns the photo's tone into 16 bands of 16 levels each, painting even bands in palette colours
 * over a background and leaving odd bands bare, then strings beads along every second band edge.
 * Apply builds a byte field from the source, spreads it and blends in centre rings when its tonal
 * range is narrow, then blurs it into a float map. Both the raster pass and the vector rectangle
 * pass read that map. A quarter-size copy goes to Contour, which calls DrawBeads through the
 * contour mode registered once per process. CBeads carries the palette, bead radius, placed-bead
 * grid, span buffer and outputs into those callbacks.
 */
#include "Psychedelic.h"

#include "EffectHelpers.h"
#include "Grid.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/Geometry.h"
#include "engine/HsvSelection.h"
#include "engine/PsOp.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Null-terminated; Apply passes the same strings to SetPercent as each phase starts.
const char* const STATUS_TEXTS[] = {"Pounds Shillings Pence...", "Psyche...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// Sixteen entries, one for each band that level / BAND can give, and the same length as m_Palette.
constexpr COLORREF DEFAULT_PALETTE[16] = {
    RGB(255, 0, 0),     RGB(10, 225, 30),   RGB(10, 255, 130),  RGB(100, 20, 30),
    RGB(10, 200, 30),   RGB(10, 20, 178),   RGB(10, 178, 178),  RGB(178, 178, 30),
    RGB(200, 20, 100),  RGB(100, 20, 230),  RGB(100, 100, 200), RGB(100, 200, 100),
    RGB(200, 100, 130), RGB(200, 200, 200), RGB(200, 250, 200), RGB(250, 240, 90)};

const CFilterInfo INFO = {.iDialogId = 278,
                          .pszDialogCaption = "Psychedelic Art Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iSmoothing = 2,
                          .eMixRule = EMixRule::None};

} // namespace

// Apply writes a vector page through ctx.psOp when it is open, besides the raster output.
CPsychedelic::CPsychedelic() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CPsychedelic::Info() const {
    return INFO;
}

void CPsychedelic::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    // The diameter is a percentage of the destination diagonal; Apply clamps it to 0.1..3 whatever
    // the table holds.
    t.Real("m_DotDiamPcent", m_DotDiamPcent, 0.6).Caption("Dot Diameter %").UiRange(0, 2);
    t.Colours("m_Palette", m_Palette, 16, DEFAULT_PALETTE).Caption("Palette");
}

// Half the time it restores the default palette; otherwise it builds 16 saturated, bright hues
// starting from a random hue.
void CPsychedelic::AutoChoose(CHsvSelection& hsv, SIZE) {
    if (RandomBool()) {
        std::copy(std::begin(DEFAULT_PALETTE), std::end(DEFAULT_PALETTE), m_Palette);
    } else {
        // Hues a golden angle apart: neighbouring bands always clash.
        const double h0 = RandomReal(0, 360);
        for (int i = 0; i < 16; ++i) {
            const double s = RandomReal(0.7, 1), v = RandomReal(0.8, 1);
            double r, g, b;
            // Each index adds 137.5 degrees, wrapped: with h0 = 10, entries 0..3 get hues 10,
            // 147.5, 285 and 62.5.
            HsvToRgb(std::fmod(h0 + 137.5 * i, 360.0), s, v, r, g, b);
            // Channels come back in 0..1 and are rounded to 0..255.
            m_Palette[i] = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
        }
    }
    // Larger beads turn the picture into bead soup.
    m_DotDiamPcent = RandomReal(0.3, 0.9);
    m_Bkg.ChooseRandomBkg(1.0, 50, 30);
    // The random smoothing is drawn from 2..5 inclusive.
    hsv.SetSmooth(RandomInt(2, 5));
}

namespace {

// A level of 0..255 divided by 16 gives band 0..15; level 40 falls in band 2.
constexpr int BAND = 16; // field levels a band

// Passed to DrawBeads through req.pModeData. Every pointer refers to objects on Apply's stack, so
// it stays valid only while Contour runs.
struct CBeads {
    const COLORREF* pPalette;
    double r;
    CDiscGrid* pPlaced;
    std::vector<gdi::CRowSpan>* pSpans;
    CDADC* pDst;
    CPsOp* pPs;
};

// Strings beads along one band edge; a bead that would touch one already
// strung is left out, so close levels on a steep edge give one clean chain.
void DrawBeads(const CContourRequest& req, double dLevel, const CRealPoint* pPts, int nPts) {
    // Valid only because Apply sets pModeData to a CBeads before calling Contour with this mode.
    const CBeads& b = *static_cast<const CBeads*>(req.pModeData);
    // Crumbs of lines would speckle the picture.
    if (nPts < 8) return;
    // Copied because the points are rescaled: contour points are multiplied by the destination
    // size, so they are taken as fractions of the map.
    std::vector<CRealPoint> vLine(pPts, pPts + nPts);
    for (CRealPoint& p : vLine)
        p = {p.x * req.iDestWidth, p.y * req.iDestHeight};
    // Levels reach here as multiples of 32, so level 32 gives 32 / 16 + 8 = 10 and bead colour
    // m_Palette[10]. Band 2 under that edge is filled with m_Palette[2], so beads use a palette
    // entry 8 away from the band they border. The + 0.5 rounds a level like 63.9 up to 64.
    const COLORREF col = b.pPalette[(int(dLevel + 0.5) / BAND + 8) % 16];
    const int W = b.pDst->Width(), H = b.pDst->Height();
    // Points are taken 2.3 radii apart along the line, so neighbouring beads of diameter 2r leave
    // a gap of 0.3 r.
    WalkPolyline(vLine.data(), nPts, 2.3 * b.r, 0, [&](CRealPoint p, CRealPoint) {
        // A bead overlapping one already placed, within a margin of 0.1 r, is skipped. This is
        // what drops beads where another level's chain already runs close by.
        if (!b.pPlaced->Fits(p.x, p.y, b.r, 0.1 * b.r)) return;
        b.pPlaced->Add(p.x, p.y, b.r);
        // A box of size 2r with corner radius r is a disc. Rows are limited to 0..H, and the
        // shared span buffer is cleared after blending so the next bead starts empty.
        gdi::RasteriseRoundBox(p.x - b.r, p.y - b.r, p.x + b.r, p.y + b.r, b.r, b.r, 0, H,
                               *b.pSpans);
        BlendSpans(*b.pDst, *b.pSpans, col, 255);
        b.pSpans->clear();
        if (b.pPs->IsOpen()) {
            b.pPs->SetRGBColor(col);
            // Only a bead wholly on the page is written as an exact circle.
            if (p.x - b.r >= 0 && p.y - b.r >= 0 && p.x + b.r <= W && p.y + b.r <= H) {
                b.pPs->FillCircle(p.x, p.y, b.r);
            } else {
                // Beads on the border are cut as the raster cuts them.
                gdi::CContour clipped;
                std::vector<POINT> vPts;
                // A 24-sided polygon clipped to the page. Fewer than three points left means
                // nothing is visible, so nothing is written.
                ClipContour(EllipsePoly(p, b.r, b.r, 0, 24), W, H, clipped);
                ContourPoints(clipped, vPts);
                if (vPts.size() >= 3) b.pPs->FillPolygon(vPts.data(), int(vPts.size()));
            }
        }
    });
}

} // namespace

bool CPsychedelic::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, W = dst.Width(), H = dst.Height();
    // Registration must happen before the first Contour call; call_once runs it once per process
    // even if Apply runs again or concurrently.
    static std::once_flag once;
    std::call_once(once, [] { RegisterContourMode(CPsychedelic::FILTER_TYPE, DrawBeads); });

    SetPercent(ctx.progress, 0, 50, 0, "Pounds Shillings Pence...");
    std::vector<std::uint8_t> vField;
    // Returns false without touching dst if the force field cannot be built.
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    // Spread over all levels, so a dark or a flat photo still runs through
    // the bands.
    // A photo with almost no tonal range would give one flat band: rings
    // about the centre take over as its range fades.
    std::vector<int> vHist(256, 0);
    for (std::uint8_t v : vField)
        ++vHist[v];
    // lo stops at the first level where the count from the bottom reaches 2% of pixels, since acc
    // * 50 >= size. For 10000 pixels that is the level where the running total first reaches 200.
    // hi does the same from the top, so the range ignores 2% at each end.
    int lo = 0, hi = 255;
    for (long acc = 0; lo < 255 && (acc += vHist[std::size_t(lo)]) * 50 < long(vField.size());)
        ++lo;
    for (long acc = 0; hi > 0 && (acc += vHist[std::size_t(hi)]) * 50 < long(vField.size());)
        --hi;
    // Range 0 gives pure rings (1), range 16 gives a half mix, and any range of 32 or more gives
    // none.
    const double dRings = std::clamp(1 - (hi - lo) / 32.0, 0.0, 1.0);
    // Runs after the range is measured, so dRings reflects the field as it came from the source.
    StretchField(vField);
    if (dRings > 0) {
        // dMax is the centre-to-corner distance plus one, so even a corner's ring value stays
        // below 255.
        const double cx = 0.5 * (w - 1), cy = 0.5 * (h - 1), dMax = std::hypot(cx, cy) + 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t& v = vField[std::size_t(y) * w + x];
                const double ring = 255 * std::hypot(x - cx, y - cy) / dMax;
                v = std::uint8_t(std::clamp((1 - dRings) * v + dRings * ring + 0.5, 0.0, 255.0));
            }
    }
    // vMap holds one float level per source pixel. It is read by the raster sampler, the rectangle
    // pass and the quarter-size resampling.
    const std::vector<float> vMap = BlurredField(vField, sz, 1, 1);
    // The background goes down first in both outputs, so odd bands, which are skipped below, show
    // it.
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    WriteVectorBackground(ctx.psOp, m_Bkg, dst.Size());
    if (ctx.AbortRequested()) return false;

    // Even bands in their palette colour; odd bands keep the background.
    CLevelSampler sampler(sz, aa, W);
    for (int Y = 0; Y < H; ++Y) {
        sampler.SetRow(Y);
        std::uint8_t* p = dst.Row(Y);
        for (int X = 0; X < W; ++X, p += 3) {
            // Level 200 gives band 12, which is even, so the pixel takes m_Palette[12]. Clamping
            // keeps level 255 in band 15.
            const int b = std::clamp(int(sampler.At(vMap.data(), X)) / BAND, 0, 15);
            if (b & 1) continue;
            const COLORREF c = m_Palette[b];
            // Rows are stored blue, green, red.
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 0, 50, int(std::int64_t(Y) * 100 / H));
    }
    // The vector page: each source row's runs of an even band as rectangles,
    // a run that repeats in the rows below grown into one taller rectangle.
    if (ctx.psOp.IsOpen()) {
        // x0 is inclusive and x1 exclusive, both in source pixels; b is the band and y0 the first
        // row the run covers.
        struct CRun {
            int x0, x1, b, y0;
        };
        std::vector<CRun> vOpen, vRow, vNext;
        // Ends the rectangle at row y1, exclusive, scaling source coordinates by aa into page
        // coordinates.
        auto flush = [&](const CRun& r, int y1) {
            ctx.psOp.FillRect(POINT{r.x0 * aa, r.y0 * aa}, POINT{r.x1 * aa, y1 * aa},
                              m_Palette[r.b]);
        };
        // The extra pass at y == h has an empty vRow, so every run still open is flushed.
        for (int y = 0; y <= h; ++y) {
            vRow.clear();
            if (y < h) {
                const float* pRow = vMap.data() + std::size_t(y) * w;
                for (int x = 0; x < w;) {
                    const int b = std::clamp(int(pRow[x]) / BAND, 0, 15);
                    int x1 = x + 1;
                    while (x1 < w && std::clamp(int(pRow[x1]) / BAND, 0, 15) == b)
                        ++x1;
                    // Runs of odd bands are dropped, as they keep the background.
                    if (!(b & 1)) vRow.push_back({x, x1, b, y});
                    x = x1;
                }
            }
            // Both lists run left to right: walk them together.
            vNext.clear();
            std::size_t k = 0;
            // Open runs lying left of r end at this row. An open run with the same x0, x1 and band
            // continues and passes its y0 on. For example, a run [3,9) of band 4 in rows 10 to 12
            // becomes one rectangle from row 10 to row 13.
            for (CRun r : vRow) {
                while (k < vOpen.size() && vOpen[k].x0 < r.x0)
                    flush(vOpen[k++], y);
                if (k < vOpen.size() && vOpen[k].x0 == r.x0 && vOpen[k].x1 == r.x1 &&
                    vOpen[k].b == r.b)
                    r.y0 = vOpen[k++].y0;
                vNext.push_back(r);
            }
            while (k < vOpen.size())
                flush(vOpen[k++], y);
            // Runs just continued or started become the open list for the next row.
            std::swap(vOpen, vNext);
        }
    }

    // Beads on every second band edge, traced on a quarter-size map: on the
    // full field they would follow every crumb of texture.
    SetPercent(ctx.progress, 50, 100, 0, "Psyche...");
    // A factor of 4 is used only if both quarter sizes exceed 20: 100×60 gives 25×15, so f stays
    // 1.
    const int f = w / 4 > 20 && h / 4 > 20 ? 4 : 1;
    const SIZE szMap{std::max(1, w / f), std::max(1, h / f)};
    std::vector<std::uint8_t> vSmall(std::size_t(szMap.cx) * szMap.cy);
    for (int j = 0; j < szMap.cy; ++j)
        for (int i = 0; i < szMap.cx; ++i)
            vSmall[std::size_t(j) * szMap.cx + i] = std::uint8_t(std::clamp(
                MapBilinear(vMap.data(), sz, 1, 0, (i + 0.5) * f - 0.5, (j + 0.5) * f - 0.5) + 0.5f,
                0.0f, 255.0f));
    // The reduced map is blurred again and rounded back to bytes, the form Contour reads.
    const std::vector<float> vSmooth = BlurredField(vSmall, szMap, 1, 2);
    for (std::size_t i = 0; i < vSmall.size(); ++i)
        vSmall[i] = std::uint8_t(std::clamp(vSmooth[i] + 0.5f, 0.0f, 255.0f));

    const double dDiam = std::clamp(m_DotDiamPcent, 0.1, 3.0);
    // Radius is half the diameter as a percentage of the diagonal, but never under aa.
    const double r = std::max(1.0 * aa, PercentOfDiagonal(dDiam, dst.Size()) / 2);
    CDiscGrid placed(dst.Size(), r);
    std::vector<gdi::CRowSpan> vSpans;
    const CBeads beads{m_Palette, r, &placed, &vSpans, &dst, &ctx.psOp};
    CContourRequest req;
    req.pMap = vSmall.data();
    req.iMapWidth = szMap.cx;
    req.iMapHeight = szMap.cy;
    // The first level of 32 and interval of 32 put edges at 32, 64, 96 and on, the lower edge of
    // each even band from 2 up, so only every second band edge gets beads.
    req.dFirstLevel = 2 * BAND;
    req.dInterval = 2 * BAND;
    req.iAALevel = aa;
    req.iDestWidth = W;
    req.iDestHeight = H;
    req.iProgressLow = 50;
    req.iProgressHigh = 100;
    req.pProgress = ctx.progress;
    // Must match the mode registered above, so that Contour calls DrawBeads.
    req.iMode = CPsychedelic::FILTER_TYPE;
    req.pModeData = &beads;
    Contour(req);
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
