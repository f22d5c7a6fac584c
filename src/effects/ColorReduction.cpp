#include "ColorReduction.h"

#include "EffectHelpers.h"
#include "Palettes.h"
#include "base/Log.h"
#include "base/ThreadPool.h"
#include "base/ZrfMath.h"
#include "engine/HsvSelection.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

#include <algorithm>
#include <atomic>
#include <bit>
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

// Rows of marks as bits, one per output column, after a margin of whole words
// on either side so that spans reaching past the picture's edges need no
// checks: column X is bit X + MARGIN.
class CBitRow {
public:
    CBitRow(int nColumns, int nMarginWords)
        : m_nMargin(64 * nMarginWords),
          m_vWords(std::size_t(nColumns + 2 * m_nMargin + 63) / 64, 0) {}

    std::size_t Words() const { return m_vWords.size(); }
    int Margin() const { return m_nMargin; }
    std::uint64_t* Data() { return m_vWords.data(); }
    const std::uint64_t* Data() const { return m_vWords.data(); }
    void Clear() { std::fill(m_vWords.begin(), m_vWords.end(), 0); }
    void Set(int X) {
        const int P = X + m_nMargin;
        m_vWords[std::size_t(P) >> 6] |= std::uint64_t(1) << (P & 63);
    }
    void Or(const CBitRow& other) {
        for (std::size_t i = 0; i < m_vWords.size(); ++i)
            m_vWords[i] |= other.m_vWords[i];
    }
    // Each bit spread over the n bits from it upwards (n >= 1).
    void Spread(int n) {
        for (int c = 1; c < n;) {
            const int s = std::min(c, n - c);
            OrShiftedUp(s);
            c += s;
        }
    }
    // Bit P of this row |= bit P - s of the other (s of either sign).
    void OrShifted(const CBitRow& other, int s) {
        const std::uint64_t* pIn = other.Data();
        std::uint64_t* pOut = Data();
        const std::ptrdiff_t n = std::ptrdiff_t(Words()), q = s >> 6; // floor for s < 0
        const int b = s & 63;
        // Word i takes word i - q shifted up by b, and the top of word i - q - 1.
        for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(0, q); i < std::min(n, n + q); ++i)
            pOut[i] |= pIn[i - q] << b;
        if (b)
            for (std::ptrdiff_t i = std::max<std::ptrdiff_t>(0, q + 1); i < std::min(n, n + q + 1);
                 ++i)
                pOut[i] |= pIn[i - q - 1] >> (64 - b);
    }

private:
    // Bit P |= bit P - s, s > 0, from the top word down so that every word
    // reads the old values of the words it takes from.
    void OrShiftedUp(int s) {
        std::uint64_t* p = Data();
        const std::ptrdiff_t n = std::ptrdiff_t(Words()), q = s >> 6;
        const int b = s & 63;
        for (std::ptrdiff_t i = n - 1; i >= q; --i) {
            std::uint64_t u = p[i - q] << b;
            if (b && i - q - 1 >= 0) u |= p[i - q - 1] >> (64 - b);
            p[i] |= u;
        }
    }

    int m_nMargin;
    std::vector<std::uint64_t> m_vWords;
};

// Bands of output rows on every core: each row is the union of the spans of
// the dots whose centres lie within r rows of it, made as bit rows (a map row's
// marks spread by the span's width and moved by its left end), then painted.
bool PaintDotRows(CDADC& dst, const CEdgeMarks& marks, int aa, const CDotShape& shape, COLORREF col,
                  CRenderContext* pProgress) {
    const int h = marks.Size().cy, W = dst.Width(), H = dst.Height(), r = shape.r;
    // MeasureDot keeps every span within r + 3 of the centre.
    const int nMarginWords = (r + 3 + 63) / 64;
    // Rows of the dot with the same span are spread together: a round dot's
    // rows above and below its centre come in such pairs.
    struct CSpan {
        int iLeft, n;
        std::vector<int> vRows; // row offsets from the centre
    };
    std::vector<CSpan> vSpans;
    for (int t = -r; t <= r; ++t) {
        if (shape.Empty(t)) continue;
        const int iLeft = shape.vLeft[t + r], n = shape.vRight[t + r] - iLeft;
        auto it = std::find_if(vSpans.begin(), vSpans.end(),
                               [&](const CSpan& s) { return s.iLeft == iLeft && s.n == n; });
        if (it == vSpans.end()) it = vSpans.insert(vSpans.end(), CSpan{iLeft, n, {}});
        it->vRows.push_back(t);
    }
    std::atomic<int> nRowsDone{0};
    std::atomic<bool> bAborted{false};
    ForEachRowBand(H, [&](int Y0, int Y1) {
        // The colour's bytes and a fourth the next pixel of a run overwrites.
        const std::uint32_t uBGRX = GetBValue(col) | std::uint32_t(GetGValue(col)) << 8 |
                                    std::uint32_t(GetRValue(col)) << 16;
        // The marks of the map rows in reach, as bit rows in output columns,
        // in a ring: each map row is read once per band.
        const int nRing = 2 * r / aa + 2;
        std::vector<CBitRow> vRing(std::size_t(nRing), CBitRow(W, nMarginWords));
        std::vector<int> vRowOf(std::size_t(nRing), -1);
        std::vector<char> vHasMarks(std::size_t(nRing), 0);
        // The marks of map row y in output columns, or null when it has none.
        auto Expanded = [&](int y) -> const CBitRow* {
            const std::size_t k = std::size_t(y % nRing);
            if (vRowOf[k] != y) {
                CBitRow& row = vRing[k];
                const std::uint64_t* pMarks = marks.Row(y);
                bool bMarks = false;
                if (aa == 1) {
                    std::copy_n(pMarks, marks.RowWords(), row.Data() + nMarginWords);
                    for (std::size_t i = 0; i < marks.RowWords(); ++i)
                        bMarks = bMarks || pMarks[i];
                } else {
                    row.Clear();
                    for (std::size_t i = 0; i < marks.RowWords(); ++i)
                        for (std::uint64_t u = pMarks[i]; u; u &= u - 1)
                            row.Set((int(i * 64) + std::countr_zero(u)) * aa), bMarks = true;
                }
                vRowOf[k] = y, vHasMarks[k] = bMarks;
            }
            return vHasMarks[k] ? &vRing[k] : nullptr;
        };
        CBitRow acc(W, nMarginWords), spread(W, nMarginWords);
        for (int Y = Y0; Y < Y1; ++Y) {
            if (bAborted.load(std::memory_order_relaxed) || Aborted(pProgress)) {
                bAborted = true;
                return;
            }
            acc.Clear();
            bool bAny = false;
            for (const CSpan& span : vSpans) {
                bool bSpanAny = false;
                for (int t : span.vRows) {
                    // The dots centred on map row y reach output row Y at offset t.
                    if ((Y - t) % aa != 0) continue;
                    const int y = (Y - t) / aa;
                    if (Y - t < 0 || y >= h) continue;
                    const CBitRow* pRow = Expanded(y);
                    if (!pRow) continue;
                    if (!bSpanAny) spread.Clear();
                    spread.Or(*pRow);
                    bSpanAny = true;
                }
                if (!bSpanAny) continue;
                spread.Spread(span.n);
                acc.OrShifted(spread, span.iLeft);
                bAny = true;
            }
            if (bAny) {
                std::uint8_t* pRow = dst.Row(Y);
                const std::uint64_t* pWords = acc.Data();
                for (int X = 0; X < W;) {
                    const int P = X + acc.Margin();
                    std::uint64_t u = pWords[P >> 6] >> (P & 63);
                    const int nHere = std::min(64 - (P & 63), W - X);
                    if (nHere < 64) u &= (std::uint64_t(1) << nHere) - 1;
                    while (u) {
                        const int s = std::countr_zero(u);
                        const int e = s + std::countr_zero(~(u >> s));
                        std::uint8_t* q = pRow + std::size_t(X + s) * 3;
                        for (int i = s; i < e - 1; ++i, q += 3)
                            std::memcpy(q, &uBGRX, 4);
                        std::memcpy(q, &uBGRX, 3);
                        u = e < 64 ? u & ~((std::uint64_t(2) << (e - 1)) - 1) : 0;
                    }
                    X += nHere;
                }
            }
            SetPercent(pProgress, 90, 100, nRowsDone.fetch_add(1) * 100 / H, " edging ");
        }
    });
    return !bAborted;
}

// The edge marks of a row of palette entries: where an entry differs from the
// one above it or the one to its left. Both rows can be read one byte before
// and seven after their w entries; eight entries are compared at a time.
void MarkRow(const std::uint8_t* e, const std::uint8_t* up, int w, std::uint64_t* pBits) {
    constexpr std::uint64_t LOW7 = 0x7F7F7F7F7F7F7F7FULL, HIGH = 0x8080808080808080ULL;
    // Gathers the top bit of each byte into the top byte, first byte lowest.
    constexpr std::uint64_t GATHER = 0x0002040810204081ULL;
    for (int x = 0; x < w; x += 64) {
        std::uint64_t uWord = 0;
        for (int k = 0; k < 64 && x + k < w; k += 8) {
            std::uint64_t uHere, uUp, uLeft;
            std::memcpy(&uHere, e + x + k, 8);
            std::memcpy(&uUp, up + x + k, 8);
            std::memcpy(&uLeft, e + x + k - 1, 8);
            const std::uint64_t uDiff = (uHere ^ uUp) | (uHere ^ uLeft);
            const std::uint64_t uNonZero = (((uDiff & LOW7) + LOW7) | uDiff) & HIGH;
            uWord |= ((uNonZero * GATHER) >> 56) << k;
        }
        if (w - x < 64) uWord &= (std::uint64_t(1) << (w - x)) - 1;
        pBits[x / 64] = uWord;
    }
}

// One row of palette entries as pixels of aa x 1 blocks. Each pixel is
// stored as four bytes, the fourth landing on the next pixel before it is
// written; the last pixel is stored as three.
void PaintEntries(const std::uint8_t* e, int w, int aa, const std::uint32_t* pBGRX,
                  std::uint8_t* q) {
    static_assert(std::endian::native == std::endian::little, "pixels are stored low byte first");
    const int n = w * aa;
    if (n < 1) return;
    if (aa == 1) {
        for (int x = 0; x < n - 1; ++x, q += 3)
            std::memcpy(q, &pBGRX[e[x]], 4);
    } else {
        for (int X = 0; X < n - 1; ++X, q += 3)
            std::memcpy(q, &pBGRX[e[X / aa]], 4);
    }
    std::memcpy(q, &pBGRX[e[w - 1]], 3);
}

} // namespace

bool DrawEdgeDotsPlain(CDADC& dst, const CEdgeMarks& marks, int aa, int r, COLORREF col,
                       CRenderContext* pProgress) {
    const int w = marks.Size().cx, h = marks.Size().cy;
    gdi::CDC* pDC = dst.GetDC();
    pDC->SelectPen(gdi::CPen{gdi::PS_SOLID, 0, col});
    pDC->SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, col});
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            if (!marks.Test(x, y)) continue;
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

bool DrawEdgeDots(CDADC& dst, const CEdgeMarks& marks, int aa, int r, COLORREF col,
                  CRenderContext* pProgress) {
    const int h = marks.Size().cy;
    if (r < 2) {
        // Single pixels of the original: row by row gives the same picture
        // as column by column.
        for (int y = 0; y < h; ++y) {
            const std::uint64_t* pRow = marks.Row(y);
            for (std::size_t i = 0; i < marks.RowWords(); ++i)
                for (std::uint64_t u = pRow[i]; u; u &= u - 1)
                    PutBlock(dst, int(i * 64) + std::countr_zero(u), y, aa, GetBValue(col),
                             GetGValue(col), GetRValue(col));
            if (Aborted(pProgress)) return false;
            SetPercent(pProgress, 90, 100, y * 100 / h, " edging ");
        }
        return true;
    }
    CDotShape shape;
    if (!MeasureDot(r, shape)) return DrawEdgeDotsPlain(dst, marks, aa, r, col, pProgress);
    return PaintDotRows(dst, marks, aa, shape, col, pProgress);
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
    // A preset may hold any count; only the palette's own entries take part.
    const int nColours = std::clamp(m_iNumColors, 1, MAX_COLOURS);

    // Each entry's bytes, blue first, and a fourth the next pixel overwrites.
    std::uint32_t aBGRX[MAX_COLOURS];
    for (int i = 0; i < nColours; ++i)
        aBGRX[i] = GetBValue(m_Colors[i]) | std::uint32_t(GetGValue(m_Colors[i])) << 8 |
                   std::uint32_t(GetRValue(m_Colors[i])) << 16;

    // Edges are where a pixel's colour differs from the one above it or the
    // one to its left. They are marked as the rows are reduced, comparing
    // palette entries: an entry listed again later is never the nearest, so
    // different entries are different colours.
    const bool bEdges = m_EdgeWidthPcent > 0.0;
    std::atomic<int> nRowsDone{0};
    try {
        CEdgeMarks marks(bEdges ? sz : SIZE{0, 0});
        CNearestColourCache cache(m_Colors, nColours);
        // Each pixel on its own, so bands of rows on every core give the
        // picture column by column gives; a band's first row is marked
        // against the row above it, reduced once more. Abort and progress
        // per row.
        ForEachRowBand(h, [&](int y0, int y1) {
            // A row's entries start after a byte that repeats its first one,
            // so that its first pixel has no left edge, and end with room
            // for reading eight at a time.
            std::vector<std::uint8_t> vEntries(std::size_t(w) + 16), vAbove(vEntries);
            auto Reduce = [&](int y, std::vector<std::uint8_t>& v) {
                cache.IndexRow(src.Row(y), w, v.data() + 8);
                v[7] = v[8];
            };
            if (bEdges && y0 > 0) Reduce(y0 - 1, vAbove);
            for (int y = y0; y < y1 && !ctx.AbortRequested(); ++y) {
                Reduce(y, vEntries);
                const std::uint8_t* e = vEntries.data() + 8;
                PaintEntries(e, w, aa, aBGRX, dst.Row(y * aa));
                for (int j = 1; j < aa; ++j)
                    std::memcpy(dst.Row(y * aa + j), dst.Row(y * aa), std::size_t(w) * aa * 3);
                if (bEdges) {
                    MarkRow(e, y > 0 ? vAbove.data() + 8 : e, w, marks.Row(y));
                    vEntries.swap(vAbove);
                }
                SetPercent(ctx.progress, 0, 90, nRowsDone.fetch_add(1) * 100 / h);
            }
        });
        ZLog(LOG_TRACE, "CColReduct done main loop and contours...\n");
        if (bEdges && !ctx.AbortRequested()) {
            ZLog(LOG_TRACE, "CColReduct drawing outlines...\n");
            // The smallest dot is one pixel of the original, a block at the
            // level: one pixel of the output would outline a quarter as much
            // at level 2.
            const int r = BorderSizeFromPercent(m_EdgeWidthPcent, sz) < 2
                              ? 1
                              : BorderSizeFromPercent(m_EdgeWidthPcent, dst.Size());
            DrawEdgeDots(dst, marks, aa, r, m_colEdge, ctx.progress);
        }
    } catch (const std::bad_alloc&) {
        ZLog(LOG_PENDING, "Color Reduction: not enough memory for the colour search and edges");
        return false;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    ZLog(LOG_TRACE, "CColReduct::Apply ending\n");
    return !ctx.AbortRequested();
}
