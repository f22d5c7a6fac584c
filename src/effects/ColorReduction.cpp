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
#include <array>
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
// is not one run, which the fast way relies on, or the dot reaches beyond its
// box.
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
    // Each bit, already spread over the c bits from it upwards, spread over
    // the n (1 <= c <= n).
    void SpreadFrom(int c, int n) {
        while (c < n) {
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

// The block of aa x aa output pixels at (x * aa, y * aa) as a dot: the
// smallest outline, one pixel of the original.
CDotShape BlockShape(int aa) {
    CDotShape shape;
    shape.r = aa - 1;
    shape.vLeft.assign(std::size_t(2 * aa - 1), 0);
    shape.vRight.assign(std::size_t(2 * aa - 1), 0);
    for (int t = 0; t < aa; ++t)
        shape.vRight[std::size_t(t + shape.r)] = aa;
    return shape;
}

// The output columns that dots centred on marks cover, one output row at a
// time with the rows rising: each row is the union of the spans of the dots
// whose centres lie within r rows of it. Each map row in reach is made once
// into one bit row per span of the dot: its marks in output columns, spread
// by the span's width and moved by its left end. An output row is then the
// union of the bit rows of the map rows and spans that reach it. One per band
// of rows.
class CDotCover {
public:
    // For map rows of w marks, h of them, and output rows of W = w * aa.
    CDotCover(const CDotShape& shape, int aa, int w, int h)
        : m_aa(aa), m_h(h), m_nMapWords((std::size_t(w) + 63) / 64),
          m_nMarginWords((shape.r + 3 + 63) / 64), m_nRing(2 * shape.r / aa + 2),
          m_vRowOf(std::size_t(m_nRing), -1), m_vHasMarks(std::size_t(m_nRing), 0),
          m_acc(w * aa, m_nMarginWords), m_work(w * aa, m_nMarginWords) {
        // Rows of the dot with the same span share its bit rows: a round
        // dot's rows above and below its centre come in such pairs.
        for (int t = -shape.r; t <= shape.r; ++t) {
            if (shape.Empty(t)) continue;
            const int iLeft = shape.vLeft[std::size_t(t + shape.r)],
                      n = shape.vRight[std::size_t(t + shape.r)] - iLeft;
            auto it = std::find_if(m_vSpans.begin(), m_vSpans.end(),
                                   [&](const CSpan& s) { return s.iLeft == iLeft && s.n == n; });
            if (it == m_vSpans.end()) it = m_vSpans.insert(m_vSpans.end(), CSpan{iLeft, n, {}});
            it->vRows.push_back(t);
        }
        // Narrowest first, so that each spread goes on from the last.
        std::stable_sort(m_vSpans.begin(), m_vSpans.end(),
                         [](const CSpan& a, const CSpan& b) { return a.n < b.n; });
        m_vSpanRows.assign(std::size_t(m_nRing) * m_vSpans.size(), CBitRow(w * aa, m_nMarginWords));
    }

    // Map rows whose marks a row in reach may ask for, counted from the
    // lowest: a caller's own ring of at least this many rows is never asked
    // for a row it has let go.
    int Reach() const { return m_nRing + 1; }

    // The covered columns of output row Y as bits after Margin() columns, or
    // null when none are. marksOf(y) gives the marks of map row y in map
    // columns (whole words), for rows from (Y - r) / aa to (Y + r) / aa.
    template <class MarksOf> const CBitRow* Row(int Y, MarksOf marksOf) {
        m_vParts.clear();
        for (std::size_t s = 0; s < m_vSpans.size(); ++s)
            for (int t : m_vSpans[s].vRows) {
                // The dots centred on map row y reach output row Y at offset t.
                if (Y - t < 0 || (Y - t) % m_aa != 0) continue;
                const int y = (Y - t) / m_aa;
                if (y >= m_h) continue;
                const std::size_t k = Slot(y, marksOf);
                if (m_vHasMarks[k]) m_vParts.push_back(m_vSpanRows[k * m_vSpans.size() + s].Data());
            }
        if (m_vParts.empty()) return nullptr;
        std::uint64_t* pOut = m_acc.Data();
        const std::size_t nWords = m_acc.Words();
        std::copy_n(m_vParts[0], nWords, pOut);
        for (std::size_t j = 1; j < m_vParts.size(); ++j) {
            const std::uint64_t* pIn = m_vParts[j];
            for (std::size_t i = 0; i < nWords; ++i)
                pOut[i] |= pIn[i];
        }
        return &m_acc;
    }

private:
    struct CSpan {
        int iLeft, n;
        std::vector<int> vRows; // row offsets from the centre
    };

    // The ring slot of map row y, made when the ring holds another row: its
    // marks in output columns, then for each span, widening, spread and moved.
    template <class MarksOf> std::size_t Slot(int y, MarksOf& marksOf) {
        const std::size_t k = std::size_t(y % m_nRing);
        if (m_vRowOf[k] == y) return k;
        const std::uint64_t* pMarks = marksOf(y);
        const std::size_t nWords = m_nMapWords;
        bool bMarks = false;
        // Cleared first: the last row's spread reached into the margins.
        m_work.Clear();
        if (m_aa == 1) {
            std::copy_n(pMarks, nWords, m_work.Data() + m_nMarginWords);
            for (std::size_t i = 0; i < nWords; ++i)
                bMarks = bMarks || pMarks[i];
        } else {
            for (std::size_t i = 0; i < nWords; ++i)
                for (std::uint64_t u = pMarks[i]; u; u &= u - 1)
                    m_work.Set((int(i * 64) + std::countr_zero(u)) * m_aa), bMarks = true;
        }
        if (bMarks) {
            int nSpread = 1;
            for (std::size_t s = 0; s < m_vSpans.size(); ++s) {
                const CSpan& span = m_vSpans[s];
                m_work.SpreadFrom(nSpread, span.n);
                nSpread = span.n;
                CBitRow& row = m_vSpanRows[k * m_vSpans.size() + s];
                row.Clear();
                row.OrShifted(m_work, span.iLeft);
            }
        }
        m_vRowOf[k] = y, m_vHasMarks[k] = bMarks;
        return k;
    }

    int m_aa, m_h;
    std::size_t m_nMapWords;
    int m_nMarginWords, m_nRing;
    std::vector<CSpan> m_vSpans;
    std::vector<CBitRow> m_vSpanRows; // per ring slot, per span
    std::vector<int> m_vRowOf;
    std::vector<char> m_vHasMarks;
    std::vector<const std::uint64_t*> m_vParts;
    CBitRow m_acc, m_work;
};

// The dot of radius r at the level: a block of one original pixel when r < 2.
// False when MeasureDot cannot measure it.
bool DotShapeFor(int r, int aa, CDotShape& shape) {
    if (r >= 2) return MeasureDot(r, shape);
    shape = BlockShape(aa);
    return true;
}

// Bands of output rows on every core, each row's covered runs painted.
bool PaintDotRows(CDADC& dst, const CEdgeMarks& marks, int aa, const CDotShape& shape, COLORREF col,
                  CRenderContext* pProgress) {
    const int W = dst.Width(), H = dst.Height();
    std::atomic<int> nRowsDone{0};
    std::atomic<bool> bAborted{false};
    ForEachRowBand(H, [&](int Y0, int Y1) {
        // The colour's bytes and a fourth the next pixel of a run overwrites.
        const std::uint32_t uBGRX = BgrxOf(col);
        CDotCover cover(shape, aa, marks.Size().cx, marks.Size().cy);
        for (int Y = Y0; Y < Y1; ++Y) {
            if (bAborted.load(std::memory_order_relaxed) || Aborted(pProgress)) {
                bAborted = true;
                return;
            }
            const CBitRow* pCover = cover.Row(Y, [&](int y) { return marks.Row(y); });
            if (pCover) {
                std::uint8_t* pRow = dst.Row(Y);
                const std::uint64_t* pWords = pCover->Data();
                for (int X = 0; X < W;) {
                    const int P = X + pCover->Margin();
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

// A row of entries with the covered columns turned to iEdge, eight at a
// time: both rows can be read and written eight bytes past W.
void CoverEntries(const std::uint8_t* e, const CBitRow& cover, int W, std::uint8_t iEdge,
                  std::uint8_t* pOut) {
    static const auto aBytes = [] {
        std::array<std::uint64_t, 256> a{};
        for (std::size_t v = 0; v < 256; ++v)
            for (int k = 0; k < 8; ++k)
                if (v >> k & 1) a[v] |= std::uint64_t(0xFF) << (8 * k);
        return a;
    }();
    const std::uint64_t uEdge = 0x0101010101010101ULL * iEdge;
    const std::uint64_t* pWords = cover.Data() + cover.Margin() / 64;
    for (int X = 0; X < W; X += 8) {
        const std::uint64_t uMask = aBytes[(pWords[X >> 6] >> (X & 63)) & 0xFF];
        std::uint64_t u;
        std::memcpy(&u, e + X, 8);
        u = (u & ~uMask) | (uEdge & uMask);
        std::memcpy(pOut + X, &u, 8);
    }
}

// The reduction and its outlines in one pass: bands of output rows on every
// core, each row written once, in the edge colour (entry iEdge of pBGRX)
// where a dot covers it and in its pixel's nearest entry elsewhere. A band
// reduces and marks the map rows its dots reach, a few beyond its own rows at
// either end. Abort and progress per row.
bool ReduceWithOutlines(const CDADC& src, CDADC& dst, int aa, CNearestColourCache& cache,
                        const std::uint32_t* pBGRX, std::uint8_t iEdge, const CDotShape& shape,
                        CRenderContext* pProgress) {
    const int w = src.Width(), h = src.Height(), W = dst.Width(), H = dst.Height();
    const std::size_t nMapWords = (std::size_t(w) + 63) / 64, nStride = std::size_t(w) + 16;
    std::atomic<int> nRowsDone{0};
    std::atomic<bool> bAborted{false};
    ForEachRowBand(H, [&](int Y0, int Y1) {
        CDotCover cover(shape, aa, w, h);
        // Rings of map rows: the entries of one more, the row above the
        // lowest that marks need. A row's entries start after a byte that
        // repeats its first one, so that its first pixel has no left edge,
        // and end with room for reading eight at a time.
        const int nRing = cover.Reach() + 1;
        std::vector<std::uint8_t> vEntries(std::size_t(nRing) * nStride);
        std::vector<std::uint64_t> vMarks(std::size_t(nRing) * nMapWords);
        auto entries = [&](int y) {
            return vEntries.data() + std::size_t(y % nRing) * nStride + 8;
        };
        auto marksRow = [&](int y) { return vMarks.data() + std::size_t(y % nRing) * nMapWords; };
        auto reduce = [&](int y) {
            std::uint8_t* e = entries(y);
            cache.IndexRow(src.Row(y), w, e);
            e[-1] = e[0];
        };
        // The lowest map row the band's dots reach; the row above it is
        // reduced for its marks.
        int yDone = std::max(0, (Y0 - shape.r) / aa) - 1;
        if (yDone >= 0) reduce(yDone);
        // Map rows reduced and marked through y.
        auto ensure = [&](int y) {
            while (yDone < y) {
                ++yDone;
                reduce(yDone);
                MarkRow(entries(yDone), entries(yDone > 0 ? yDone - 1 : yDone), w, marksRow(yDone));
            }
        };
        auto marksOf = [&](int y) -> const std::uint64_t* {
            ensure(y);
            return marksRow(y);
        };
        std::vector<std::uint8_t> vWide(std::size_t(W) + 16), vCovered(vWide.size());
        int yWide = -1;
        for (int Y = Y0; Y < Y1; ++Y) {
            if (bAborted.load(std::memory_order_relaxed) || Aborted(pProgress)) {
                bAborted = true;
                return;
            }
            const int y = Y / aa;
            ensure(y);
            const CBitRow* pCover = cover.Row(Y, marksOf);
            const std::uint8_t* e = entries(y);
            if (aa > 1) {
                // The entries of the map row, each aa times.
                if (yWide != y) {
                    std::uint8_t* p = vWide.data();
                    for (int x = 0; x < w; ++x)
                        for (int k = 0; k < aa; ++k)
                            *p++ = e[x];
                    yWide = y;
                }
                e = vWide.data();
            }
            if (pCover) {
                CoverEntries(e, *pCover, W, iEdge, vCovered.data());
                e = vCovered.data();
            }
            PaintIndexRow(e, W, 1, pBGRX, dst.Row(Y));
            SetPercent(pProgress, 0, 100, nRowsDone.fetch_add(1) * 100 / H);
        }
    });
    return !bAborted;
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
    CDotShape shape;
    if (!DotShapeFor(r, aa, shape)) return DrawEdgeDotsPlain(dst, marks, aa, r, col, pProgress);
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

    // Each entry's bytes, blue first, and a fourth the next pixel overwrites;
    // the edge colour after them.
    std::uint32_t aBGRX[MAX_COLOURS + 1];
    for (int i = 0; i < nColours; ++i)
        aBGRX[i] = BgrxOf(m_Colors[i]);
    aBGRX[nColours] = BgrxOf(m_colEdge);

    // Edges are where a pixel's colour differs from the one above it or the
    // one to its left, and each is outlined with a dot. The smallest dot is
    // one pixel of the original, a block at the level: one pixel of the
    // output would outline a quarter as much at level 2.
    const bool bEdges = m_EdgeWidthPcent > 0.0;
    const int r = BorderSizeFromPercent(m_EdgeWidthPcent, sz) < 2
                      ? 1
                      : BorderSizeFromPercent(m_EdgeWidthPcent, dst.Size());
    CDotShape shape;
    const bool bOneWay = bEdges && DotShapeFor(r, aa, shape);
    try {
        CNearestColourCache cache(m_Colors, nColours);
        if (bOneWay) {
            ReduceWithOutlines(src, dst, aa, cache, aBGRX, std::uint8_t(nColours), shape,
                               ctx.progress);
        } else {
            // The reduction, then each dot drawn over it. Edges are marked as
            // the rows are reduced, comparing palette entries: an entry
            // listed again later is never the nearest, so different entries
            // are different colours.
            std::atomic<int> nRowsDone{0};
            CEdgeMarks marks(bEdges ? sz : SIZE{0, 0});
            // Each pixel on its own, so bands of rows on every core give the
            // picture column by column gives; a band's first row is marked
            // against the row above it, reduced once more. Abort and
            // progress per row.
            ForEachRowBand(h, [&](int y0, int y1) {
                // A row's entries start after a byte that repeats its first
                // one, so that its first pixel has no left edge, and end with
                // room for reading eight at a time.
                std::vector<std::uint8_t> vEntries(std::size_t(w) + 16), vAbove(vEntries);
                auto Reduce = [&](int y, std::vector<std::uint8_t>& v) {
                    cache.IndexRow(src.Row(y), w, v.data() + 8);
                    v[7] = v[8];
                };
                if (bEdges && y0 > 0) Reduce(y0 - 1, vAbove);
                for (int y = y0; y < y1 && !ctx.AbortRequested(); ++y) {
                    Reduce(y, vEntries);
                    const std::uint8_t* e = vEntries.data() + 8;
                    PaintIndexRow(e, w, aa, aBGRX, dst.Row(y * aa));
                    for (int j = 1; j < aa; ++j)
                        std::memcpy(dst.Row(y * aa + j), dst.Row(y * aa), std::size_t(w) * aa * 3);
                    if (bEdges) {
                        MarkRow(e, y > 0 ? vAbove.data() + 8 : e, w, marks.Row(y));
                        vEntries.swap(vAbove);
                    }
                    SetPercent(ctx.progress, 0, 90, nRowsDone.fetch_add(1) * 100 / h);
                }
            });
            if (bEdges && !ctx.AbortRequested()) {
                ZLog(LOG_TRACE, "CColReduct drawing outlines...\n");
                DrawEdgeDotsPlain(dst, marks, aa, r, m_colEdge, ctx.progress);
            }
        }
    } catch (const std::bad_alloc&) {
        ZLog(LOG_PENDING, "Color Reduction: not enough memory for the colour search and edges");
        return false;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    ZLog(LOG_TRACE, "CColReduct::Apply ending\n");
    return !ctx.AbortRequested();
}
