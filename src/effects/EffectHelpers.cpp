#include "EffectHelpers.h"

#include "base/ThreadPool.h"
#include "base/ZrfMath.h"
#include "engine/Filter.h"
#include "engine/HsvSelection.h"
#include "engine/PsOp.h"
#include "gdi/Dc.h"
#include "gdi/Raster.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

COLORREF ColourFromRamp(int iValue, const COLORREF* pColours, int n) {
    if (n < 2) return n == 1 ? pColours[0] : 0;
    const double dStep = 255.0 / (n - 1);
    const int i = static_cast<int>(iValue / dStep);
    if (i + 1 >= n) return pColours[n - 1];
    if (i < 0) return pColours[0];
    const double f = std::fmod(static_cast<double>(iValue), dStep) / dStep;
    return MixColours(1.0 - f, pColours[i], pColours[i + 1]);
}

COLORREF WobbleColor(COLORREF col, double dAmount) {
    if (dAmount < 0.0 || dAmount > 1.0) return col;
    // Straight through the conversions, as a colour selection would go but
    // without working out the colours it holds and never reads: this runs
    // once a pixel in some effects.
    double dHue0, dSat, dVal;
    RgbToHsv(GetRValue(col) / 255.0, GetGValue(col) / 255.0, GetBValue(col) / 255.0, dHue0, dSat,
             dVal);
    if (dHue0 >= 360.0) dHue0 -= 360.0;
    const double dHueOffset = RandomReal(-179.0 * dAmount, 179.0 * dAmount);
    const double dSatOffset = RandomReal(-dAmount / 2.0, dAmount / 2.0);
    const double dValOffset = RandomReal(-dAmount / 2.0, dAmount / 2.0);
    double dHue = dHue0 + dHueOffset;
    while (dHue < 0.0)
        dHue += 360.0;
    while (dHue >= 360.0)
        dHue -= 360.0;
    double r, g, b;
    HsvToRgb(dHue, std::clamp(dSat + dSatOffset, 0.0, 1.0), std::clamp(dVal + dValOffset, 0.0, 1.0),
             r, g, b);
    return RGB(static_cast<int>(255.0 * r), static_cast<int>(255.0 * g),
               static_cast<int>(255.0 * b));
}

namespace {

// |dR| + 2|dG| + |dB|.
int Distance(int r, int g, int b, COLORREF c) {
    return std::abs(r - GetRValue(c)) + 2 * std::abs(g - GetGValue(c)) + std::abs(b - GetBValue(c));
}

int SearchPalette(int r, int g, int b, const COLORREF* pPalette, int n) {
    int iBest = 0, iBestDist = 255000;
    for (int i = 0; i < n; ++i) {
        const int d = Distance(r, g, b, pPalette[i]);
        if (d < iBestDist) iBestDist = d, iBest = i;
    }
    return iBest;
}

} // namespace

COLORREF NearestPaletteColour(COLORREF col, const COLORREF* pPalette, int n) {
    if (n < 1) return col;
    return pPalette[SearchPalette(GetRValue(col), GetGValue(col), GetBValue(col), pPalette, n)];
}

namespace {

constexpr std::size_t CELLS = 32 * 32 * 32;
constexpr int MAX_SET_ENTRIES = 64; // one bit each in a cell's set

// The first n entries, n <= 64.
std::uint64_t AllOf(int n) {
    return n >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1;
}

// The entries of uSet that can be nearest somewhere in the box of the
// given corner and side. The distance is a sum over channels, so its extremes
// over the box are sums of each channel's extremes: along one, from v to the
// side lo..hi, max(0, lo - v, v - hi) and max(v - lo, hi - v).
std::uint64_t CandidatesIn(const CPaletteChannels& pal, std::uint64_t uSet, int r0, int g0, int b0,
                           int iSide) {
    const int r1 = r0 + iSide - 1, g1 = g0 + iSide - 1, b1 = b0 + iSide - 1;
    int aEntry[MAX_SET_ENTRIES], aLeast[MAX_SET_ENTRIES], n = 0;
    for (std::uint64_t u = uSet; u; u &= u - 1)
        aEntry[n++] = std::countr_zero(u);
    int iBound = 1 << 30;
    for (int k = 0; k < n; ++k) {
        const auto i = std::size_t(aEntry[k]);
        const int R = pal.aR[i], G = pal.aG[i], B = pal.aB[i];
        aLeast[k] = std::max({0, r0 - R, R - r1}) + 2 * std::max({0, g0 - G, G - g1}) +
                    std::max({0, b0 - B, B - b1});
        iBound = std::min(iBound, std::max(R - r0, r1 - R) + 2 * std::max(G - g0, g1 - G) +
                                      std::max(B - b0, b1 - B));
    }
    std::uint64_t uKept = 0;
    for (int k = 0; k < n; ++k)
        if (aLeast[k] <= iBound) uKept |= std::uint64_t(1) << aEntry[k];
    return uKept;
}

// Eight distances at a time: the most is 255 + 2 * 255 + 255.
using CDistances = std::int16_t __attribute__((vector_size(16)));

// The answers for the 8 x 8 x 8 colours from (r0, g0, b0), red slowest and
// blue fastest, among the entries of uSet: per row of eight blues, each entry
// in palette order replaces the best so far only when nearer.
void FillBlock(const CPaletteChannels& pal, std::uint64_t uSet, int r0, int g0, int b0,
               std::uint8_t* pBlock) {
    struct CEntry {
        std::int16_t iIndex;
        std::int16_t aR[8], aG[8];
        CDistances blue;
    } aEntries[MAX_SET_ENTRIES];
    int n = 0;
    for (std::uint64_t u = uSet; u; u &= u - 1, ++n) {
        const auto i = std::size_t(std::countr_zero(u));
        CEntry& e = aEntries[n];
        e.iIndex = std::int16_t(i);
        for (int k = 0; k < 8; ++k) {
            e.aR[k] = std::int16_t(std::abs(r0 + k - pal.aR[i]));
            e.aG[k] = std::int16_t(2 * std::abs(g0 + k - pal.aG[i]));
            e.blue[k] = std::int16_t(std::abs(b0 + k - pal.aB[i]));
        }
    }
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g, pBlock += 8) {
            CDistances best = CDistances{} + std::int16_t(0x7FFF), index = CDistances{};
            for (int k = 0; k < n; ++k) {
                const CEntry& e = aEntries[k];
                const CDistances d = e.blue + std::int16_t(e.aR[r] + e.aG[g]);
                const auto nearer = d < best;
                best = nearer ? d : best;
                index = nearer ? CDistances{} + e.iIndex : index;
            }
            for (int k = 0; k < 8; ++k)
                pBlock[k] = static_cast<std::uint8_t>(index[k]);
        }
}

// Blocks: UNKNOWN's, then one per entry, then room for every cell's own.
std::size_t BlocksBytes(int n) {
    return (1 + std::size_t(n) + CELLS) * 512;
}

} // namespace

CNearestColourCache::CNearestColourCache(const COLORREF* pPalette, int n)
    : m_pPalette(pPalette), m_n(std::clamp(n, 1, int(UNKNOWN))),
      m_pBlockOf(static_cast<std::uint32_t*>(std::calloc(CELLS, 4))),
      m_pBlocks(static_cast<std::uint8_t*>(std::aligned_alloc(BLOCK, BlocksBytes(m_n)))),
      m_uNextBlock((1 + std::uint32_t(m_n)) * BLOCK) {
    if (!m_pBlockOf || !m_pBlocks) {
        std::free(m_pBlockOf);
        std::free(m_pBlocks);
        throw std::bad_alloc();
    }
    for (int i = 0; i < std::min(m_n, MAX_SET_ENTRIES); ++i)
        m_channels.aR[std::size_t(i)] = GetRValue(pPalette[i]),
        m_channels.aG[std::size_t(i)] = GetGValue(pPalette[i]),
        m_channels.aB[std::size_t(i)] = GetBValue(pPalette[i]);
    // Cells not made yet lead to block 0.
    std::memset(m_pBlocks, UNKNOWN, BLOCK);
    if (m_n <= MAX_SET_ENTRIES)
        for (int i = 0; i < m_n; ++i)
            std::memset(m_pBlocks + (1 + i) * BLOCK, i, BLOCK);
}

CNearestColourCache::~CNearestColourCache() {
    std::free(m_pBlockOf);
    std::free(m_pBlocks);
}

int CNearestColourCache::Make(std::uint32_t uKey) {
    const std::uint32_t iCell = uKey >> 9;
    const int r0 = int(iCell >> 10) * 8, g0 = int((iCell >> 5) & 31) * 8, b0 = int(iCell & 31) * 8;
    std::uint32_t uBlock;
    if (m_n > MAX_SET_ENTRIES) {
        uBlock = m_uNextBlock.fetch_add(BLOCK, std::memory_order_relaxed);
        std::uint8_t* p = m_pBlocks + uBlock;
        for (int r = r0; r < r0 + 8; ++r)
            for (int g = g0; g < g0 + 8; ++g)
                for (int b = b0; b < b0 + 8; ++b)
                    *p++ = static_cast<std::uint8_t>(SearchPalette(r, g, b, m_pPalette, m_n));
    } else {
        // The cell's entries from those of the wider box around it: an entry
        // that cannot be nearest anywhere in the box cannot be in the cell.
        const std::uint32_t iBox =
            (iCell >> 12) << 6 | ((iCell >> 7) & 7) << 3 | ((iCell >> 2) & 7);
        std::atomic_ref<std::uint64_t> box(m_aBoxSets[iBox]);
        std::uint64_t uBox = box.load(std::memory_order_relaxed);
        if (!uBox) {
            uBox = CandidatesIn(m_channels, AllOf(m_n), r0 & ~31, g0 & ~31, b0 & ~31, 32);
            box.store(uBox, std::memory_order_relaxed);
        }
        const std::uint64_t uSet = CandidatesIn(m_channels, uBox, r0, g0, b0, 8);
        if (!(uSet & (uSet - 1))) {
            uBlock = (1 + std::uint32_t(std::countr_zero(uSet))) * BLOCK;
        } else {
            uBlock = m_uNextBlock.fetch_add(BLOCK, std::memory_order_relaxed);
            FillBlock(m_channels, uSet, r0, g0, b0, m_pBlocks + uBlock);
        }
    }
    std::atomic_ref<std::uint32_t>(m_pBlockOf[iCell]).store(uBlock, std::memory_order_release);
    return m_pBlocks[uBlock | (uKey & (BLOCK - 1))];
}

namespace {

// A pixel's three bytes as one number, blue lowest: the last of a row read
// byte by byte, as a load of four could pass its buffer's end.
std::uint32_t LastPixel(const std::uint8_t* pBGR) {
    return pBGR[0] | std::uint32_t(pBGR[1]) << 8 | std::uint32_t(pBGR[2]) << 16;
}

#if defined(__x86_64__)
// The bit-extract instruction gathers a pixel's key in two steps where the
// tables take three loads. AMD's processors before family 19h run it in
// microcode, slower than the tables.
bool BitExtractIsFast() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("bmi2")) return false;
    if (!__builtin_cpu_is("amd")) return true;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const unsigned uFamily = ((a >> 8) & 0xF) + ((a >> 20) & 0xFF);
    return uFamily >= 0x19;
}
#endif

} // namespace

#if defined(__x86_64__)
// The key's cell is the top five bits of each byte and its place the low
// three, both in the order red, green, blue from the top: as KeyOf. Eight
// bytes hold two pixels and two bytes more, so one extract gives two cells
// and another their places; four pixels a step, their answers stored at once.
__attribute__((target("bmi2"))) void
CNearestColourCache::IndexRowBitExtract(const std::uint8_t* pBGR, int n, std::uint8_t* pOut) {
    constexpr std::uint64_t CELLS2 = 0xF8F8F8F8F8F8, PLACES2 = 0x070707070707;
    std::uint32_t* const pBlockOf = m_pBlockOf;
    const std::uint8_t* const pBlocks = m_pBlocks;
    int x = 0;
    // The second load reads two bytes of the pixel after the four.
    for (; x + 5 <= n; x += 4, pBGR += 12) {
        std::uint64_t u01, u23;
        std::memcpy(&u01, pBGR, 8);
        std::memcpy(&u23, pBGR + 6, 8);
        const std::uint64_t uCells01 = _pext_u64(u01, CELLS2), uPlaces01 = _pext_u64(u01, PLACES2);
        const std::uint64_t uCells23 = _pext_u64(u23, CELLS2), uPlaces23 = _pext_u64(u23, PLACES2);
        const std::uint32_t uCell0 = std::uint32_t(uCells01 & 0x7FFF),
                            uCell1 = std::uint32_t(uCells01 >> 15),
                            uCell2 = std::uint32_t(uCells23 & 0x7FFF),
                            uCell3 = std::uint32_t(uCells23 >> 15);
        const std::uint32_t uPlace0 = std::uint32_t(uPlaces01 & 0x1FF),
                            uPlace1 = std::uint32_t(uPlaces01 >> 9),
                            uPlace2 = std::uint32_t(uPlaces23 & 0x1FF),
                            uPlace3 = std::uint32_t(uPlaces23 >> 9);
        std::uint32_t uFour = std::uint32_t(AnswerAt(pBlockOf, pBlocks, uCell0, uPlace0)) |
                              std::uint32_t(AnswerAt(pBlockOf, pBlocks, uCell1, uPlace1)) << 8 |
                              std::uint32_t(AnswerAt(pBlockOf, pBlocks, uCell2, uPlace2)) << 16 |
                              std::uint32_t(AnswerAt(pBlockOf, pBlocks, uCell3, uPlace3)) << 24;
        // A cell not made yet answers UNKNOWN, all bits set: make them here.
        const std::uint32_t uNot = ~uFour;
        if ((uNot - 0x01010101) & uFour & 0x80808080) [[unlikely]]
            uFour = std::uint32_t(Lookup(pBlockOf, pBlocks, uCell0 << 9 | uPlace0)) |
                    std::uint32_t(Lookup(pBlockOf, pBlocks, uCell1 << 9 | uPlace1)) << 8 |
                    std::uint32_t(Lookup(pBlockOf, pBlocks, uCell2 << 9 | uPlace2)) << 16 |
                    std::uint32_t(Lookup(pBlockOf, pBlocks, uCell3 << 9 | uPlace3)) << 24;
        std::memcpy(pOut + x, &uFour, 4);
    }
    // The last few pixels, whose keys are the same from the tables.
    IndexRowPortable(pBGR, n - x, pOut + x);
}
#endif

void CNearestColourCache::IndexRow(const std::uint8_t* pBGR, int n, std::uint8_t* pOut) {
    if (n < 1) return;
#if defined(__x86_64__)
    static const bool bBitExtract = BitExtractIsFast();
    if (bBitExtract) return IndexRowBitExtract(pBGR, n, pOut);
#endif
    IndexRowPortable(pBGR, n, pOut);
}

void CNearestColourCache::IndexRowPortable(const std::uint8_t* pBGR, int n, std::uint8_t* pOut) {
    static const auto aKeys = [] {
        std::array<std::array<std::uint32_t, 256>, 3> a{};
        for (std::uint32_t v = 0; v < 256; ++v) {
            a[0][v] = KeyOf(0, 0, v);
            a[1][v] = KeyOf(0, v, 0);
            a[2][v] = KeyOf(v, 0, 0);
        }
        return a;
    }();
    if (n < 1) return;
    // The tables as locals, which stores of bytes cannot change.
    std::uint32_t* const pBlockOf = m_pBlockOf;
    const std::uint8_t* const pBlocks = m_pBlocks;
    auto key = [&](std::uint32_t u) {
        return aKeys[0][u & 0xFF] | aKeys[1][(u >> 8) & 0xFF] | aKeys[2][(u >> 16) & 0xFF];
    };
    for (int x = 0; x < n - 1; ++x, pBGR += 3) {
        std::uint32_t uBGR;
        std::memcpy(&uBGR, pBGR, 4);
        pOut[x] = Lookup(pBlockOf, pBlocks, key(uBGR));
    }
    pOut[n - 1] = Lookup(pBlockOf, pBlocks, key(LastPixel(pBGR)));
}

COLORREF LiftedColour(COLORREF c, double dFloor) {
    const CHsvSelection hsv(c);
    const double dVal = dFloor + (1 - dFloor) * std::sin(hsv.Val() * HALF_PI);
    return CHsvSelection(hsv.Hue(), hsv.Sat() * SmoothStep(0.0, 0.3, hsv.Val()), dVal).Colour();
}

COLORREF ContrastColour(COLORREF c) {
    const CHsvSelection hsv(c);
    double dHue = hsv.Hue(), dVal = hsv.Val();
    if (RandomBool()) {
        dHue += 180.0;
        if (dHue >= 360.0) dHue -= 360.0;
        dVal = RandomReal(0.0, 1.0);
    } else {
        dVal = 1.0 - dVal;
        dHue = RandomReal(0.0, 359.9);
    }
    const double dSat = RandomReal(0.0, 1.0);
    return CHsvSelection(dHue, dSat, dVal).Colour();
}

namespace {

// Index of the first pixel whose centre lies at or right of x (or below y).
int FirstCentre(double x) {
    return static_cast<int>(std::clamp(std::ceil(x - 0.5), -2.0e9, 2.0e9));
}

// Narrows [dLo, dHi] to the x where lo <= a x + c <= hi; false when empty.
bool Constrain(double a, double c, double lo, double hi, double& dLo, double& dHi) {
    if (a == 0.0) return lo <= c && c <= hi;
    double x0 = (lo - c) / a, x1 = (hi - c) / a;
    if (x1 < x0) std::swap(x0, x1);
    dLo = std::max(dLo, x0), dHi = std::min(dHi, x1);
    return dLo <= dHi;
}

} // namespace

// The band of half width h round the segment p0-p1 with round caps (a
// capsule), row by row: on each row the capsule is convex, so its cut by the
// row's centre line is one interval, the union of the cuts of the two end
// discs and of the straight band between them.
void AppendCapsuleSpans(double x0, double y0, double x1, double y1, double h, int yMin, int yMax,
                        std::vector<gdi::CRowSpan>& vOut) {
    const double dx = x1 - x0, dy = y1 - y0, dLen = std::sqrt(dx * dx + dy * dy);
    const double ux = dLen > 0.0 ? dx / dLen : 0.0, uy = dLen > 0.0 ? dy / dLen : 0.0;
    const int yFirst = std::max(FirstCentre(std::min(y0, y1) - h), yMin);
    const int yEnd = std::min(FirstCentre(std::max(y0, y1) + h), yMax);
    for (int y = yFirst; y < yEnd; ++y) {
        const double yc = y + 0.5;
        double dLo = HUGE_VAL, dHi = -HUGE_VAL;
        auto disc = [&](double cx, double cy) {
            const double e = yc - cy;
            if (std::fabs(e) > h) return;
            const double s = std::sqrt(h * h - e * e);
            dLo = std::min(dLo, cx - s), dHi = std::max(dHi, cx + s);
        };
        disc(x0, y0);
        disc(x1, y1);
        if (dLen > 0.0) {
            // Along the segment 0 <= t <= len, across it -h <= s <= h, with
            // X = x - x0: t = X ux + (yc - y0) uy, s = -X uy + (yc - y0) ux.
            double a = -HUGE_VAL, b = HUGE_VAL;
            if (Constrain(ux, (yc - y0) * uy, 0.0, dLen, a, b) &&
                Constrain(-uy, (yc - y0) * ux, -h, h, a, b))
                dLo = std::min(dLo, x0 + a), dHi = std::max(dHi, x0 + b);
        }
        if (dLo > dHi) continue;
        const int a = FirstCentre(dLo), b = FirstCentre(dHi);
        if (a < b) vOut.push_back({y, a, b});
    }
}

void AppendPenLineSpans(const gdi::CPen& pen, POINT a, POINT b, const RECT& rcClip,
                        std::vector<gdi::CRowSpan>& vOut) {
    if (pen.iStyle == gdi::PS_NULL) return;
    if (pen.iWidth <= 1) {
        gdi::RasteriseThinLine(a.x, a.y, b.x, b.y, rcClip.left, rcClip.top, rcClip.right,
                               rcClip.bottom, vOut);
        return;
    }
    AppendCapsuleSpans(a.x + 0.5, a.y + 0.5, b.x + 0.5, b.y + 0.5, pen.iWidth / 2.0, rcClip.top,
                       rcClip.bottom, vOut);
}

void AppendDotSpans(int iLeft, int iTop, int iRight, int iBottom, int yMin, int yMax,
                    std::vector<gdi::CRowSpan>& vOut) {
    if (iRight < iLeft) std::swap(iLeft, iRight);
    if (iBottom < iTop) std::swap(iTop, iBottom);
    if (iRight == iLeft || iBottom == iTop) return;
    // The one-pixel pen's outer edge runs half a pixel outside the outline
    // through the pixel centres: the ellipse inscribed in the whole box. The
    // brush fills inside the outline, within it.
    gdi::RasteriseRoundBox(iLeft, iTop, iRight, iBottom, (double(iRight) - iLeft) / 2.0,
                           (double(iBottom) - iTop) / 2.0, yMin, yMax, vOut);
}

void DrawInsectStroke(int cx, int cy, double dAngle, double dLength, gdi::CDC* pDC, CPsOp* pPsOp) {
    const auto Trunc = [](double v) { return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9)); };
    int dx = Trunc(std::sin(dAngle) * dLength) / 2;
    const int dy = Trunc(std::cos(dAngle) * dLength) / 2;
    if (dx == 0 || dy == 0) dx += 1;
    const POINT a{cx - dx, cy - dy}, b{cx + dx, cy + dy};
    if (pDC) {
        // One buffer per thread, reused: a stroke costs no allocation.
        thread_local std::vector<gdi::CRowSpan> vSpans;
        vSpans.clear();
        AppendPenLineSpans(pDC->GetPen(), a, b, pDC->GetClipBox(), vSpans);
        pDC->FillSpans(vSpans, pDC->GetPen().col);
    }
    if (pPsOp) pPsOp->WriteLine(a.x, a.y, b.x, b.y);
}

std::vector<gdi::CRowSpan> FilledEllipseSpans(int iLeft, int iTop, int iRight, int iBottom) {
    std::vector<gdi::CRowSpan> v;
    if (iRight <= iLeft || iBottom <= iTop) return v;
    CDADC dot(SIZE{iRight - iLeft + 2, iBottom - iTop + 2});
    gdi::CDC* pDC = dot.GetDC();
    pDC->FillSolidRect(0, 0, dot.Width(), dot.Height(), RGB(0, 0, 0));
    pDC->SelectPen(gdi::StockPen(gdi::NULL_PEN));
    pDC->SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, RGB(255, 255, 255)});
    pDC->Ellipse(0, 0, iRight - iLeft, iBottom - iTop);
    for (int y = 0; y < dot.Height(); ++y) {
        const std::uint8_t* p = dot.Row(y);
        for (int x = 0; x < dot.Width();) {
            if (p[3 * x] == 0) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < dot.Width() && p[3 * x] != 0)
                ++x;
            v.push_back({y + iTop, x0 + iLeft, x + iLeft});
        }
    }
    return v;
}

void StampSpans(CDADC& dst, int cx, int cy, const std::vector<gdi::CRowSpan>& vSpans,
                std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    const int W = dst.Width(), H = dst.Height();
    for (const gdi::CRowSpan& s : vSpans) {
        const int y = cy + s.y;
        if (y < 0 || y >= H) continue;
        const int x0 = std::max(0, cx + s.x0), x1 = std::min(W, cx + s.x1);
        if (x0 >= x1) continue;
        std::uint8_t* p = dst.Row(y) + std::size_t(x0) * 3;
        for (int x = x0; x < x1; ++x, p += 3)
            p[0] = b, p[1] = g, p[2] = r;
    }
}

void PaintIndexRow(const std::uint8_t* pIndex, int w, int aa, const std::uint32_t* pBGRX,
                   std::uint8_t* q) {
    static_assert(std::endian::native == std::endian::little, "pixels are stored low byte first");
    if (w < 1 || aa < 1) return;
    if (aa == 1) {
        for (int x = 0; x < w - 1; ++x, q += 3)
            std::memcpy(q, &pBGRX[pIndex[x]], 4);
    } else {
        for (int x = 0; x < w - 1; ++x)
            for (int k = 0; k < aa; ++k, q += 3)
                std::memcpy(q, &pBGRX[pIndex[x]], 4);
        for (int k = 0; k < aa - 1; ++k, q += 3)
            std::memcpy(q, &pBGRX[pIndex[w - 1]], 4);
    }
    std::memcpy(q, &pBGRX[pIndex[w - 1]], 3);
}

bool PaintFieldThroughTable(CDADC& dst, const std::uint8_t* pFF, SIZE sz, int aa,
                            const COLORREF* pColours, FilterContext& ctx, int iLow, int iHigh,
                            const char* pszStatus) {
    std::uint32_t aBGRX[256];
    for (int v = 0; v < 256; ++v)
        aBGRX[v] = BgrxOf(pColours[v]);
    const int w = sz.cx, h = sz.cy;
    SetPercent(ctx.progress, iLow, iHigh, 0, pszStatus);
    // Every pixel is its own value's colour: bands of rows run on every core.
    std::atomic<int> nRowsDone{0};
    std::atomic<bool> bStopped{false};
    ForEachRowBand(h, [&](int y0, int y1) {
        for (int y = y0; y < y1 && !bStopped.load(std::memory_order_relaxed); ++y) {
            std::uint8_t* pFirst = dst.Row(y * aa);
            PaintIndexRow(pFF + std::size_t(y) * std::size_t(w), w, aa, aBGRX, pFirst);
            // The block's other rows are the same bytes.
            for (int j = 1; j < aa; ++j)
                std::memcpy(dst.Row(y * aa + j), pFirst, std::size_t(w) * aa * 3);
            SetPercent(ctx.progress, iLow, iHigh, nRowsDone.fetch_add(1) * 100 / h);
            if (ctx.AbortRequested()) bStopped.store(true);
        }
    });
    return !bStopped.load();
}

void SampleBilinear(const CDADC& src, double x, double y, float bgr[3]) {
    const int w = src.Width(), h = src.Height();
    x = std::clamp(x, 0.0, double(w - 1));
    y = std::clamp(y, 0.0, double(h - 1));
    const int x0 = std::min(int(x), w - 1), y0 = std::min(int(y), h - 1);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const float fx = float(x - x0), fy = float(y - y0);
    const std::uint8_t* a = src.Row(y0) + std::size_t(x0) * 3;
    const std::uint8_t* b = src.Row(y0) + std::size_t(x1) * 3;
    const std::uint8_t* c = src.Row(y1) + std::size_t(x0) * 3;
    const std::uint8_t* d = src.Row(y1) + std::size_t(x1) * 3;
    for (int k = 0; k < 3; ++k) {
        const float top = a[k] + (b[k] - a[k]) * fx;
        const float bottom = c[k] + (d[k] - c[k]) * fx;
        bgr[k] = top + (bottom - top) * fy;
    }
}

std::uint32_t HashNoise(std::uint32_t key, int x, int y) {
    std::uint32_t v = key ^ (std::uint32_t(x) * 0x9E3779B1u) ^ (std::uint32_t(y) * 0x85EBCA77u);
    v ^= v >> 16;
    v *= 0x85EBCA6Bu;
    v ^= v >> 13;
    v *= 0xC2B2AE35u;
    v ^= v >> 16;
    return v;
}

namespace {

// One pass along lines of n samples spaced by step (in floats), each channel.
void BoxLine(float* p, int n, std::ptrdiff_t step, int iChannels, int r, std::vector<float>& tmp) {
    tmp.resize(std::size_t(n));
    const float fNorm = 1.0f / float(2 * r + 1);
    for (int c = 0; c < iChannels; ++c) {
        float* q = p + c;
        for (int i = 0; i < n; ++i)
            tmp[std::size_t(i)] = q[i * step];
        auto at = [&](int i) { return tmp[std::size_t(std::clamp(i, 0, n - 1))]; };
        double sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += at(i);
        for (int i = 0; i < n; ++i) {
            q[i * step] = float(sum) * fNorm;
            sum += at(i + r + 1) - at(i - r);
        }
    }
}

// The vertical pass over blocks of neighbouring float columns, so that rows
// are read and written a cache line at a time instead of a float at a time
// (large maps spent most of their blur waiting on memory). Each column gets
// BoxLine's sums in BoxLine's order: the result is the same to the bit.
void BoxColumns(float* p, int nCols, int n, int r, std::vector<float>& vIn,
                std::vector<float>& vOut) {
    constexpr int B = 16;
    vIn.resize(std::size_t(n) * B);
    vOut.resize(vIn.size());
    const float fNorm = 1.0f / float(2 * r + 1);
    for (int c0 = 0; c0 < nCols; c0 += B) {
        const int nb = std::min(B, nCols - c0);
        for (int i = 0; i < n; ++i)
            std::copy_n(p + std::size_t(i) * nCols + c0, nb, vIn.begin() + std::ptrdiff_t(i) * B);
        for (int k = 0; k < nb; ++k) {
            auto at = [&](int i) { return vIn[std::size_t(std::clamp(i, 0, n - 1)) * B + k]; };
            double sum = 0;
            for (int i = -r; i <= r; ++i)
                sum += at(i);
            for (int i = 0; i < n; ++i) {
                vOut[std::size_t(i) * B + k] = float(sum) * fNorm;
                sum += at(i + r + 1) - at(i - r);
            }
        }
        for (int i = 0; i < n; ++i)
            std::copy_n(vOut.begin() + std::ptrdiff_t(i) * B, nb, p + std::size_t(i) * nCols + c0);
    }
}

} // namespace

void BoxBlur(float* pMap, SIZE sz, int iChannels, int r, int iPasses) {
    if (!pMap || sz.cx <= 0 || sz.cy <= 0 || r <= 0) return;
    const int rx = std::min(r, sz.cx), ry = std::min(r, sz.cy);
    std::vector<float> tmp, tmp2;
    for (int pass = 0; pass < iPasses; ++pass) {
        for (int y = 0; y < sz.cy; ++y)
            BoxLine(pMap + std::size_t(y) * sz.cx * iChannels, sz.cx, iChannels, iChannels, rx,
                    tmp);
        BoxColumns(pMap, sz.cx * iChannels, sz.cy, ry, tmp, tmp2);
    }
}

float MapBilinear(const float* pMap, SIZE sz, int iChannels, int c, double x, double y) {
    x = std::clamp(x, 0.0, double(sz.cx - 1));
    y = std::clamp(y, 0.0, double(sz.cy - 1));
    const int x0 = std::min(int(x), sz.cx - 1), y0 = std::min(int(y), sz.cy - 1);
    const int x1 = std::min(x0 + 1, sz.cx - 1), y1 = std::min(y0 + 1, sz.cy - 1);
    const float fx = float(x - x0), fy = float(y - y0);
    auto at = [&](int xx, int yy) { return pMap[(std::size_t(yy) * sz.cx + xx) * iChannels + c]; };
    const float a = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float b = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return a + (b - a) * fy;
}

CLevelSampler::CLevelSampler(SIZE szMap, int aa, int iOutWidth)
    : m_szMap(szMap), m_aa(std::max(1, aa)), m_vX0(std::size_t(std::max(0, iOutWidth))),
      m_vX1(m_vX0.size()), m_vFx(m_vX0.size()) {
    for (std::size_t X = 0; X < m_vX0.size(); ++X) {
        const double x = std::clamp((double(X) + 0.5) / m_aa - 0.5, 0.0, double(szMap.cx - 1));
        m_vX0[X] = std::min(int(x), szMap.cx - 1);
        m_vX1[X] = std::min(m_vX0[X] + 1, szMap.cx - 1);
        m_vFx[X] = float(x - m_vX0[X]);
    }
}

void CLevelSampler::SetRow(int Y) {
    const double y = std::clamp((Y + 0.5) / m_aa - 0.5, 0.0, double(m_szMap.cy - 1));
    const int y0 = std::min(int(y), m_szMap.cy - 1), y1 = std::min(y0 + 1, m_szMap.cy - 1);
    m_uRow0 = std::size_t(y0) * std::size_t(m_szMap.cx);
    m_uRow1 = std::size_t(y1) * std::size_t(m_szMap.cx);
    m_fFy = float(y - y0);
}

CValueNoise::CValueNoise(int iCellsX, int iCellsY, int iOctaves) {
    int nx = std::max(1, iCellsX), ny = std::max(1, iCellsY);
    for (int o = 0; o < std::max(1, iOctaves); ++o, nx *= 2, ny *= 2) {
        Octave oct{nx, ny, {}};
        oct.v.resize(std::size_t(nx + 1) * (ny + 1));
        for (float& f : oct.v)
            f = RandomDraw() / 32767.0f;
        m_Octaves.push_back(std::move(oct));
    }
}

double CValueNoise::At(double u, double v) const {
    double sum = 0, amp = 1, norm = 0;
    for (const Octave& o : m_Octaves) {
        const double x = std::clamp(u, 0.0, 1.0) * o.nx, y = std::clamp(v, 0.0, 1.0) * o.ny;
        const int x0 = std::min(int(x), o.nx - 1), y0 = std::min(int(y), o.ny - 1);
        const double fx = SmoothStep(0, 1, x - x0), fy = SmoothStep(0, 1, y - y0);
        auto at = [&](int xx, int yy) { return o.v[std::size_t(yy) * (o.nx + 1) + xx]; };
        const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
        const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
        sum += amp * (a + (b - a) * fy);
        norm += amp;
        amp *= 0.5;
    }
    return sum / norm;
}

void RgbToHsvF(float r, float g, float b, float& h, float& s, float& v) {
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    if (d <= 0) {
        h = 0;
        return;
    }
    if (mx == r)
        h = 60 * (g - b) / d;
    else if (mx == g)
        h = 60 * (2 + (b - r) / d);
    else
        h = 60 * (4 + (r - g) / d);
    if (h < 0) h += 360;
}

void HsvToRgbF(float h, float s, float v, float& r, float& g, float& b) {
    h = std::fmod(h, 360.0f);
    if (h < 0) h += 360;
    const float hh = h / 60;
    const int i = std::min(int(hh), 5);
    const float f = hh - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
}
