#include "ColorReduction.h"

#include "EffectHelpers.h"
#include "Palettes.h"
#include "base/Log.h"
#include "base/ThreadPool.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"reduction...",     " detection of edges ",
                                    " edge detection ", " regeneration ",
                                    " edging ",         nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 312,
                          .pszDialogCaption = "Color Reduction Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iSmoothing = 2};

constexpr int MAX_COLOURS = 36;

bool Aborted(CRenderContext* pProgress) {
    return pProgress && pProgress->AbortRequested();
}

// The row spans of one dot as the raster layer draws it, relative to its
// centre: row offset t from -r to r, span [vLeft, vRight) (empty when equal).
struct CDotShape {
    int r = 0;
    std::vector<int> vLeft, vRight; // indexed by t + r

    bool Empty(int t) const { return vLeft[t + r] >= vRight[t + r]; }
};

// Draws the dot one row at a time into a one-row surface. False when a row
// is not one run or the rows are not nested from the centre outwards, which
// the fast way relies on.
bool MeasureDot(int r, CDotShape& shape) {
    shape.r = r;
    shape.vLeft.assign(std::size_t(2 * r + 1), 0);
    shape.vRight.assign(std::size_t(2 * r + 1), 0);
    const int c = r + 2, S = 2 * r + 5;
    CDADC row(SIZE{S, 1});
    if (!row.IsValid()) return false;
    gdi::CDC* pDC = row.GetDC();
    pDC->SelectPen(gdi::CPen{gdi::PS_SOLID, 0, RGB(255, 255, 255)});
    pDC->SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, RGB(255, 255, 255)});
    for (int t = -r - 2; t <= r + 2; ++t) {
        pDC->FillSolidRect(0, 0, S, 1, RGB(0, 0, 0));
        pDC->Ellipse(c - r, -t - r, c + r, -t + r); // the centre row lands at -t
        const std::uint8_t* p = row.Row(0);
        int iFirst = -1, iLast = -1, nRuns = 0;
        for (int x = 0; x < S; ++x) {
            if (!p[3 * x]) continue;
            if (iLast != x - 1 || iFirst < 0) ++nRuns;
            if (iFirst < 0) iFirst = x;
            iLast = x;
        }
        if (nRuns > 1) return false;
        if (t < -r || t > r) {
            if (nRuns) return false; // the dot reaches beyond its box
            continue;
        }
        if (nRuns) shape.vLeft[t + r] = iFirst - c, shape.vRight[t + r] = iLast + 1 - c;
    }
    // Nested: each row away from the centre lies within the one before it.
    auto within = [&](int tIn, int tOut) {
        if (shape.Empty(tIn)) return true;
        if (shape.Empty(tOut)) return false;
        return shape.vLeft[tIn + r] >= shape.vLeft[tOut + r] &&
               shape.vRight[tIn + r] <= shape.vRight[tOut + r];
    };
    for (int t = 1; t <= r; ++t)
        if (!within(t, t - 1)) return false;
    for (int t = -2; t >= -r; --t)
        if (!within(t, t + 1)) return false;
    return true;
}

// One sweep over the output rows: bBelow false takes in each column the
// nearest mark at or above the row, true the nearest one below it.
bool SweepDots(CDADC& dst, const std::uint8_t* pMap, SIZE szMap, int aa, const CDotShape& shape,
               COLORREF col, bool bBelow, CRenderContext* pProgress) {
    const int w = szMap.cx, h = szMap.cy, W = dst.Width(), H = dst.Height();
    std::vector<int> vMark(std::size_t(w), -1); // the mark's row per column, -1 none
    std::vector<int> vDiff(std::size_t(W) + 1);
    const std::uint8_t b = GetBValue(col), g = GetGValue(col), rr = GetRValue(col);
    for (int i = 0; i < H; ++i) {
        const int Y = bBelow ? H - 1 - i : i;
        // A map row becomes the nearest one of its columns: going down, at its
        // own output row; going up, at the output row just above it.
        const int iEdge = bBelow ? Y + 1 : Y;
        const int yNew = iEdge / aa;
        if (iEdge % aa == 0 && yNew < h) {
            const std::uint8_t* pRow = pMap + std::size_t(yNew) * w;
            for (int x = 0; x < w; ++x)
                if (pRow[x]) vMark[x] = yNew;
        }
        std::fill(vDiff.begin(), vDiff.end(), 0);
        bool bAny = false;
        for (int x = 0; x < w; ++x) {
            if (vMark[x] < 0) continue;
            const int t = Y - vMark[x] * aa;
            if (t < -shape.r || t > shape.r || shape.Empty(t)) continue;
            const int s = std::max(0, x * aa + shape.vLeft[t + shape.r]);
            const int e = std::min(W, x * aa + shape.vRight[t + shape.r]);
            if (s >= e) continue;
            ++vDiff[s], --vDiff[e];
            bAny = true;
        }
        if (bAny) {
            std::uint8_t* p = dst.Row(Y);
            int iCover = 0;
            for (int X = 0; X < W; ++X, p += 3) {
                iCover += vDiff[X];
                if (iCover > 0) p[0] = b, p[1] = g, p[2] = rr;
            }
        }
        if (Aborted(pProgress)) return false;
        SetPercent(pProgress, 90, 100, (bBelow ? 50 + i * 50 / H : i * 50 / H), " edging ");
    }
    return true;
}

} // namespace

bool DrawEdgeDotsPlain(CDADC& dst, const std::uint8_t* pMap, SIZE szMap, int aa, int r,
                       COLORREF col, CRenderContext* pProgress) {
    const int w = szMap.cx, h = szMap.cy;
    gdi::CDC* pDC = dst.GetDC();
    pDC->SelectPen(gdi::CPen{gdi::PS_SOLID, 0, col});
    pDC->SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, col});
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            if (!pMap[std::size_t(y) * w + x]) continue;
            if (r < 2)
                PutBlock(dst, x, y, aa, GetBValue(col), GetGValue(col), GetRValue(col));
            else
                pDC->Ellipse(x * aa - r, y * aa - r, x * aa + r, y * aa + r);
        }
        if (Aborted(pProgress)) return false;
        SetPercent(pProgress, 90, 100, x * 100 / w, " edging ");
    }
    return true;
}

bool DrawEdgeDots(CDADC& dst, const std::uint8_t* pMap, SIZE szMap, int aa, int r, COLORREF col,
                  CRenderContext* pProgress) {
    const int w = szMap.cx, h = szMap.cy;
    if (r < 2) {
        // Single pixels of the original: row by row gives the same picture
        // as column by column.
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* pRow = pMap + std::size_t(y) * w;
            for (int x = 0; x < w; ++x)
                if (pRow[x])
                    PutBlock(dst, x, y, aa, GetBValue(col), GetGValue(col), GetRValue(col));
            if (Aborted(pProgress)) return false;
            SetPercent(pProgress, 90, 100, y * 100 / h, " edging ");
        }
        return true;
    }
    CDotShape shape;
    if (!MeasureDot(r, shape)) return DrawEdgeDotsPlain(dst, pMap, szMap, aa, r, col, pProgress);
    return SweepDots(dst, pMap, szMap, aa, shape, col, false, pProgress) &&
           SweepDots(dst, pMap, szMap, aa, shape, col, true, pProgress);
}

CColorReduction::CColorReduction() {
    SetTableDefaults();
}

const CFilterInfo& CColorReduction::Info() const {
    return INFO;
}

void CColorReduction::Describe(CParamTable& t) {
    t.Colours("m_Colors", m_Colors, 36, REDUCTION_PALETTE)
        .Caption("Colors")
        .InUseFrom("m_iNumColors");
    t.Int("m_iNumColors", m_iNumColors, 36).Caption("Number of Colors").UiRange(2, 36);
    t.Real("m_EdgeWidthPcent", m_EdgeWidthPcent, 0.125).Limits(0, 0.25).Caption("Edge Width %");
    t.Colour("m_colEdge", m_colEdge, RGB(0, 0, 0)).Caption("Edge Color");
}

void CColorReduction::AutoChoose(CHsvSelection& hsv, SIZE) {
    hsv.SetInvert(RandomBool());
    hsv.SetSmooth(RandomInt(4, 8));
    m_EdgeWidthPcent = RandomReal(0.0, 0.25 / 3.0);
    m_Colors[0] = RGB(255, 255, 255);
    m_Colors[1] = RGB(0, 0, 0);
    for (int i = 2; i < MAX_COLOURS; ++i) {
        const double dHue = RandomReal(0.0, 359.0);
        const double dSat = RandomReal(0.0, 1.0);
        const int k = RandomInt(0, 10);
        const double dVal = k < 2 ? RandomReal(0.0, 1.0) : RandomReal(0.5, 1.0);
        m_Colors[i] = CHsvSelection(dHue, dSat, dVal).Colour();
    }
    m_iNumColors = RandomInt(2, MAX_COLOURS);
    m_colEdge = RGB(0, 0, 0);
}

bool CColorReduction::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const SIZE sz = src.Size();
    ZLog(LOG_TRACE, "CColReduct::Apply starting...\n");
    SetPercent(ctx.progress, 0, 10, 100, "reduction...");
    // At level 1 the reduced picture is the output itself.
    CDADC* pRed = aa == 1 ? &dst : DadcPool().AcquireBySize(sz);
    if (!pRed) {
        ZLog(LOG_PENDING, "Could not create reduced color DC");
        return false;
    }
    auto ReleaseRed = [&] {
        if (pRed != &dst) DadcPool().Release(pRed);
    };
    // A preset may hold any count; only the palette's own entries take part.
    const int nColours = std::clamp(m_iNumColors, 1, MAX_COLOURS);

    // Reduction: each pixel on its own, so bands of rows on every core give
    // the picture column by column gives; abort and progress per row.
    std::atomic<int> nRowsDone{0};
    try {
        CNearestColourCache cache(m_Colors, nColours);
        ForEachRowBand(h, [&](int y0, int y1) {
            for (int y = y0; y < y1 && !ctx.AbortRequested(); ++y) {
                const std::uint8_t* p = src.Row(y);
                std::uint8_t* q = pRed->Row(y);
                // A run of one colour is searched once.
                std::uint32_t uPrev = 0xFFFFFFFF;
                COLORREF c = 0;
                for (int x = 0; x < w; ++x, p += 3, q += 3) {
                    const std::uint32_t u =
                        p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
                    if (u != uPrev) c = cache.Nearest(p[2], p[1], p[0]), uPrev = u;
                    q[0] = GetBValue(c), q[1] = GetGValue(c), q[2] = GetRValue(c);
                }
                SetPercent(ctx.progress, 0, 40, nRowsDone.fetch_add(1) * 100 / h);
            }
        });
    } catch (const std::bad_alloc&) {
        ZLog(LOG_PENDING, "Color Reduction: not enough memory for the colour search");
        ReleaseRed();
        return false;
    }
    ZLog(LOG_TRACE, "CColReduct done main loop...\n");

    std::uint8_t* pMap = nullptr;
    if (m_EdgeWidthPcent > 0.0 && !ctx.AbortRequested()) {
        ZLog(LOG_TRACE, "CColReduct doing contours...\n");
        pMap = CreateBlankForceField(sz);
        if (!pMap) {
            ReleaseRed();
            return false;
        }
        // A pixel whose colour differs from the one above it, then from the
        // one to its left. Each row reads only the reduced picture: bands of
        // rows on every core give the marks walking down each column gives.
        auto Mark = [&](int iFrom, const char* pszStatus, auto fnRow) {
            nRowsDone = 0;
            ForEachRowBand(h, [&](int y0, int y1) {
                for (int y = y0; y < y1 && !ctx.AbortRequested(); ++y) {
                    fnRow(pRed->Row(y), pMap + std::size_t(y) * w, y);
                    SetPercent(ctx.progress, iFrom, iFrom + 20, nRowsDone.fetch_add(1) * 100 / h,
                               pszStatus);
                }
            });
        };
        Mark(40, " detection of edges ", [&](const std::uint8_t* p, std::uint8_t* m, int y) {
            if (y == 0) return;
            const std::uint8_t* pUp = pRed->Row(y - 1);
            for (int x = 0; x < w; ++x)
                if (std::memcmp(p + 3 * x, pUp + 3 * x, 3) != 0) m[x] = 255;
        });
        Mark(60, " edge detection ", [&](const std::uint8_t* p, std::uint8_t* m, int) {
            for (int x = 1; x < w; ++x)
                if (std::memcmp(p + 3 * x, p + 3 * (x - 1), 3) != 0) m[x] = 255;
        });
        ZLog(LOG_TRACE, "CColReduct done contours...\n");
    }

    if (pRed != &dst) {
        ZLog(LOG_TRACE, "Drawing into final output\n");
        for (int y = 0; y < h && !ctx.AbortRequested(); ++y) {
            const std::uint8_t* p = pRed->Row(y);
            for (int x = 0; x < w; ++x, p += 3)
                PutBlock(dst, x, y, aa, p[0], p[1], p[2]);
            SetPercent(ctx.progress, 80, 90, y * 100 / h, " regeneration ");
        }
    }
    ReleaseRed();

    if (pMap) {
        ZLog(LOG_TRACE, "CColReduct drawing outlines...\n");
        // The smallest dot is one pixel of the original, a block at the level:
        // one pixel of the output would outline a quarter as much at level 2.
        const int r = BorderSizeFromPercent(m_EdgeWidthPcent, sz) < 2
                          ? 1
                          : BorderSizeFromPercent(m_EdgeWidthPcent, dst.Size());
        if (!ctx.AbortRequested()) DrawEdgeDots(dst, pMap, sz, aa, r, m_colEdge, ctx.progress);
        ReleaseForceFieldRam(pMap);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    ZLog(LOG_TRACE, "CColReduct::Apply ending\n");
    return !ctx.AbortRequested();
}
