#include "ForceField.h"

#include "Filter.h"
#include "HsvSelection.h"
#include "RenderContext.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/ThreadPool.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Brightens an edge map: close to 255 * (v / 255)^0.456.
constexpr std::uint8_t BRIGHTEN[256] = {
    0,   20,  28,  33,  38,  42,  46,  49,  52,  55,  58,  61,  63,  66,  68,  70,  72,  74,  76,
    78,  80,  82,  83,  85,  87,  88,  90,  92,  93,  95,  96,  98,  99,  100, 102, 103, 104, 106,
    107, 108, 110, 111, 112, 113, 114, 116, 117, 118, 119, 120, 121, 122, 124, 125, 126, 127, 128,
    129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 141, 142, 143, 144, 145, 146,
    147, 148, 149, 150, 150, 151, 152, 153, 154, 155, 155, 156, 157, 158, 159, 159, 160, 161, 162,
    163, 163, 164, 165, 166, 166, 167, 168, 169, 169, 170, 171, 172, 172, 173, 174, 175, 175, 176,
    177, 177, 178, 179, 180, 180, 181, 182, 182, 183, 184, 184, 185, 186, 186, 187, 188, 188, 189,
    190, 190, 191, 192, 192, 193, 193, 194, 195, 195, 196, 197, 197, 198, 198, 199, 200, 200, 201,
    201, 202, 203, 203, 204, 204, 205, 206, 206, 207, 207, 208, 209, 209, 210, 210, 211, 211, 212,
    213, 213, 214, 214, 215, 215, 216, 217, 217, 218, 218, 219, 219, 220, 220, 221, 221, 222, 223,
    223, 224, 224, 225, 225, 226, 226, 227, 227, 228, 228, 229, 229, 230, 230, 231, 231, 232, 232,
    233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 238, 238, 239, 239, 240, 240, 241, 241, 242,
    242, 243, 243, 244, 244, 245, 245, 246, 246, 247, 247, 248, 248, 249, 249, 250, 250, 250, 251,
    251, 252, 252, 253, 253, 254, 254, 255, 255};

bool Aborted(const CRenderContext* pProgress) {
    return pProgress && pProgress->AbortRequested();
}

std::size_t Pixels(SIZE sz) {
    return sz.cx > 0 && sz.cy > 0 ? std::size_t(sz.cx) * std::size_t(sz.cy) : 0;
}

// The normalising lookup: v -> (v - low) * 255 / (high - low). A map of one
// value everywhere (low == high) becomes all zeros, not 255 times the value.
void NormaliseTable(int iLow, int iHigh, std::uint8_t* pTable) {
    if (iHigh <= iLow) iHigh = iLow + 1;
    for (int v = 0; v < 256; ++v) {
        const int n = (v - iLow) * 255 / (iHigh - iLow);
        pTable[v] = static_cast<std::uint8_t>(std::clamp(n, 0, 255));
    }
}

// Maps are cut into this many bytes a band when a pass needs no rows.
constexpr int MAP_BAND_BYTES = 1 << 16;

void MapThrough(std::uint8_t* pFF, std::size_t n, const std::uint8_t* pTable) {
    const std::size_t nBlocks = (n + MAP_BAND_BYTES - 1) / MAP_BAND_BYTES;
    ForEachRowBand(
        int(std::min<std::size_t>(nBlocks, 1u << 30)),
        [&](int b0, int b1) {
            const std::size_t i1 = std::min(n, std::size_t(b1) * MAP_BAND_BYTES);
            for (std::size_t i = std::size_t(b0) * MAP_BAND_BYTES; i < i1; ++i)
                pFF[i] = pTable[pFF[i]];
        },
        4);
}

// The smallest and largest of many bytes, sixteen at a time.
class CByteRange {
public:
    void Add(const std::uint8_t* p, std::size_t n) {
        using CBytes = std::uint8_t __attribute__((vector_size(16)));
        if (n < 16) {
            for (std::size_t i = 0; i < n; ++i)
                Add(p[i], p[i]);
            return;
        }
        CBytes low, high;
        std::memcpy(&low, p, 16);
        high = low;
        // The last sixteen may overlap the ones before them.
        for (std::size_t i = 16;; i += 16) {
            const std::size_t j = std::min(i, n - 16);
            CBytes v;
            std::memcpy(&v, p + j, 16);
            low = v < low ? v : low;
            high = v > high ? v : high;
            if (j == n - 16) break;
        }
        for (int k = 0; k < 16; ++k)
            Add(low[k], high[k]);
    }
    // What another range saw, as if added here: bands of one pass keep their
    // own ranges and join them, so the result does not depend on the bands.
    void Add(const CByteRange& other) {
        if (other.m_iLow <= other.m_iHigh) Add(other.m_iLow, other.m_iHigh);
    }
    // False when nothing was added.
    bool Get(int& iLow, int& iHigh) const {
        iLow = m_iLow, iHigh = m_iHigh;
        return iLow <= iHigh;
    }

private:
    void Add(int iLow, int iHigh) {
        m_iLow = std::min(m_iLow, iLow);
        m_iHigh = std::max(m_iHigh, iHigh);
    }

    int m_iLow = 256, m_iHigh = -1;
};

void FindRange(const std::uint8_t* pFF, std::size_t n, int& iLow, int& iHigh) {
    CByteRange range;
    std::mutex mutex;
    const std::size_t nBlocks = (n + MAP_BAND_BYTES - 1) / MAP_BAND_BYTES;
    ForEachRowBand(
        int(std::min<std::size_t>(nBlocks, 1u << 30)),
        [&](int b0, int b1) {
            CByteRange band;
            const std::size_t i0 = std::size_t(b0) * MAP_BAND_BYTES;
            band.Add(pFF + i0, std::min(n, std::size_t(b1) * MAP_BAND_BYTES) - i0);
            std::lock_guard lock(mutex);
            range.Add(band);
        },
        4);
    if (!range.Get(iLow, iHigh)) iLow = iHigh = 0;
}

// Sums over the square of radius R around every pixel, clipped at the borders,
// at a cost that does not depend on R: column sums over the rows in reach are
// kept up to date as the square moves down, and a prefix sum over them gives
// each row's box sums. fn(y, pPrefix, iRows) receives the prefix sums of the
// column sums (pPrefix[x] = sum of columns 0..x-1) and the number of rows in
// reach; it is called from several threads at once, one band of rows each
// (the sums are exact, so a band that starts its columns afresh gets the same
// ones). Stops and answers false on abort.
template <class TSum, class FRow>
bool ForEachBoxRow(const std::uint8_t* pIn, SIZE sz, int R, CRenderContext* pProgress, FRow fn) {
    const int w = sz.cx, h = sz.cy;
    std::atomic<bool> bStopped{false};
    ForEachRowBand(h, [&](int y0, int y1) {
        std::vector<std::uint32_t> vCol(std::size_t(w), 0);
        std::vector<TSum> vPrefix(std::size_t(w) + 1, 0);
        auto AddRow = [&](int y, bool bAdd) {
            const std::uint8_t* p = pIn + std::size_t(y) * std::size_t(w);
            std::uint32_t* c = vCol.data();
            if (bAdd)
                for (int x = 0; x < w; ++x)
                    c[x] += p[x];
            else
                for (int x = 0; x < w; ++x)
                    c[x] -= p[x];
        };
        for (int y = std::max(y0 - R, 0); y <= std::min(y0 + R, h - 1); ++y)
            AddRow(y, true);
        for (int y = y0; y < y1; ++y) {
            if (y > y0) {
                if (y + R < h) AddRow(y + R, true);
                if (y - R - 1 >= 0) AddRow(y - R - 1, false);
            }
            const int iRows = std::min(y + R, h - 1) - std::max(y - R, 0) + 1;
            TSum s = 0;
            for (int x = 0; x < w; ++x) {
                vPrefix[std::size_t(x)] = s;
                s += vCol[std::size_t(x)];
            }
            vPrefix[std::size_t(w)] = s;
            fn(y, vPrefix.data(), iRows);
            if (bStopped.load(std::memory_order_relaxed)) return;
            if (Aborted(pProgress)) return bStopped.store(true);
        }
    });
    return !bStopped.load();
}

// True when the clipped box sums of radius R fit 32 bits.
bool BoxFits32(SIZE sz, int R) {
    const std::uint64_t cx = std::min<std::uint64_t>(2ull * unsigned(R) + 1, unsigned(sz.cx));
    const std::uint64_t cy = std::min<std::uint64_t>(2ull * unsigned(R) + 1, unsigned(sz.cy));
    return 255ull * cx * cy <= std::numeric_limits<std::uint32_t>::max();
}

// Division by a fixed count without a divide instruction, for counts up to
// DIVIDER_MAX_COUNT: a sum of bytes below 255 * 2^12 times the reciprocal
// scaled by 2^40 stays within 64 bits, and the error of the reciprocal (under
// 2^-40 per unit) cannot reach the next multiple of the count.
constexpr std::uint32_t DIVIDER_MAX_COUNT = 4096;
struct CDivider {
    std::uint64_t uMul = 1;
    explicit CDivider(std::uint32_t d) : uMul((std::uint64_t(1) << 40) / d + 1) {}
    std::uint32_t operator()(std::uint32_t s) const {
        return static_cast<std::uint32_t>((s * uMul) >> 40);
    }
};

// Box means of radius R into pOut, tracking their range. False on abort.
template <class TSum>
bool BoxMeans(const std::uint8_t* pIn, std::uint8_t* pOut, SIZE sz, int R,
              CRenderContext* pProgress, int& iLow, int& iHigh) {
    const int w = sz.cx;
    // Columns whose square is not clipped left or right.
    const int xIn0 = std::min(R, w), xIn1 = std::max(xIn0, w - R);
    const bool bOk =
        ForEachBoxRow<TSum>(pIn, sz, R, pProgress, [&](int y, const TSum* pPrefix, int iRows) {
            std::uint8_t* pRow = pOut + std::size_t(y) * std::size_t(w);
            auto Edge = [&](int x) {
                const int x0 = std::max(x - R, 0), x1 = std::min(x + R, w - 1);
                const TSum n = TSum(x1 - x0 + 1) * TSum(iRows);
                pRow[x] = static_cast<std::uint8_t>((pPrefix[x1 + 1] - pPrefix[x0]) / n);
            };
            for (int x = 0; x < xIn0; ++x)
                Edge(x);
            if (xIn1 > xIn0) {
                const std::uint32_t n = std::uint32_t(2 * R + 1) * std::uint32_t(iRows);
                if (n <= DIVIDER_MAX_COUNT) {
                    const CDivider div(n);
                    for (int x = xIn0; x < xIn1; ++x)
                        pRow[x] = static_cast<std::uint8_t>(
                            div(std::uint32_t(pPrefix[x + R + 1] - pPrefix[x - R])));
                } else {
                    for (int x = xIn0; x < xIn1; ++x)
                        pRow[x] =
                            static_cast<std::uint8_t>((pPrefix[x + R + 1] - pPrefix[x - R]) / n);
                }
            }
            for (int x = std::max(xIn1, xIn0); x < w; ++x)
                Edge(x);
        });
    if (bOk) FindRange(pOut, Pixels(sz), iLow, iHigh);
    return bOk;
}

// Mean absolute difference to the neighbours inside the map, one row.
void DiffRow(const std::uint8_t* pIn, std::uint8_t* pOut, SIZE sz, int y, bool bInvert) {
    const int w = sz.cx, h = sz.cy;
    const std::uint8_t* c = pIn + std::size_t(y) * std::size_t(w);
    const std::uint8_t* u = y > 0 ? c - w : nullptr;
    const std::uint8_t* d = y + 1 < h ? c + w : nullptr;
    std::uint8_t* o = pOut + std::size_t(y) * std::size_t(w);
    auto Slow = [&](int x) {
        const int v = c[x];
        int s = 0, n = 0;
        for (const std::uint8_t* r : {u, c, d}) {
            if (!r) continue;
            for (int dx = -1; dx <= 1; ++dx) {
                if ((r == c && dx == 0) || x + dx < 0 || x + dx >= w) continue;
                s += std::abs(r[x + dx] - v);
                ++n;
            }
        }
        const int m = n ? s / n : 0;
        o[x] = static_cast<std::uint8_t>(bInvert ? 255 - m : m);
    };
    if (!u || !d || w < 3) {
        for (int x = 0; x < w; ++x)
            Slow(x);
        return;
    }
    Slow(0);
    for (int x = 1; x < w - 1; ++x) {
        const int v = c[x];
        const int s = std::abs(u[x - 1] - v) + std::abs(u[x] - v) + std::abs(u[x + 1] - v) +
                      std::abs(c[x - 1] - v) + std::abs(c[x + 1] - v) + std::abs(d[x - 1] - v) +
                      std::abs(d[x] - v) + std::abs(d[x + 1] - v);
        const int m = s >> 3;
        o[x] = static_cast<std::uint8_t>(bInvert ? 255 - m : m);
    }
    Slow(w - 1);
}

// Replaces the caller's map by pNew, giving the old one back.
void Replace(std::uint8_t*& pFF, std::uint8_t* pNew) {
    ReleaseForceFieldRam(pFF);
    pFF = pNew;
}

void ReleaseBoth(std::uint8_t*& pFF, std::uint8_t*& pNew) {
    ReleaseForceFieldRam(pNew);
    ReleaseForceFieldRam(pFF);
}

void DiffImpl(std::uint8_t*& pFF, SIZE sz, bool bInvert, CRenderContext* pProgress) {
    if (!pFF || Pixels(sz) == 0) return;
    std::uint8_t* pNew = AcquireForceFieldRam(sz);
    if (!pNew) {
        ZLog(LOG_PENDING, "SFF:Could not created diffed force field");
        return;
    }
    std::atomic<bool> bStopped{false};
    ForEachRowBand(sz.cy, [&](int y0, int y1) {
        for (int y = y0; y < y1 && !bStopped.load(std::memory_order_relaxed); ++y) {
            DiffRow(pFF, pNew, sz, y, bInvert);
            if (Aborted(pProgress)) bStopped.store(true);
        }
    });
    if (bStopped.load()) return ReleaseBoth(pFF, pNew);
    int iLow, iHigh;
    const std::size_t n = Pixels(sz);
    FindRange(pNew, n, iLow, iHigh);
    std::uint8_t table[256];
    NormaliseTable(iLow, iHigh, table);
    for (int v = 0; v < 256; ++v)
        table[v] = BRIGHTEN[table[v]];
    MapThrough(pNew, n, table);
    Replace(pFF, pNew);
}

// The selection value of every colour distance 0..765, read from the selection
// itself through a colour at that distance from its own colour (the value
// depends on the distance alone). Distances no colour reaches stay 0.
void SelectionTable(const CHsvSelection& hsv, std::uint8_t* pTable) {
    const int rgb[3] = {hsv.Red(), hsv.Green(), hsv.Blue()};
    for (int d = 0; d <= 765; ++d) {
        int c[3], iLeft = d;
        for (int i = 0; i < 3; ++i) {
            const int t = std::min(iLeft, std::max(rgb[i], 255 - rgb[i]));
            c[i] = rgb[i] + t <= 255 ? rgb[i] + t : rgb[i] - t;
            iLeft -= t;
        }
        pTable[d] = iLeft ? 0 : static_cast<std::uint8_t>(hsv.SelectionValue(c[0], c[1], c[2]));
    }
}

#if defined(__SSE2__)
// The selection values of a row's pixels five at a time, from sixteen bytes
// that end with the first byte of the sixth: each byte's distance to the
// selected colour's (rgb is red, green, blue) by two saturating
// subtractions, then each pixel's three summed by masking the others out.
// Answers how many pixels it did; the rest are the caller's.
int SelectFivesOfRow(const std::uint8_t* p, int w, const int (&rgb)[3],
                     const std::uint8_t* pSelection, std::uint8_t* o) {
    const auto b = static_cast<char>(rgb[2]), g = static_cast<char>(rgb[1]),
               r = static_cast<char>(rgb[0]);
    const __m128i colour = _mm_setr_epi8(b, g, r, b, g, r, b, g, r, b, g, r, b, g, r, 0);
    constexpr char Y = -1;
    // Pixels 0 and 3, 1 and 4, each in its own half; pixel 2 across both.
    const __m128i mask03 = _mm_setr_epi8(Y, Y, Y, 0, 0, 0, 0, 0, 0, Y, Y, Y, 0, 0, 0, 0);
    const __m128i mask14 = _mm_setr_epi8(0, 0, 0, Y, Y, Y, 0, 0, 0, 0, 0, 0, Y, Y, Y, 0);
    const __m128i mask2 = _mm_setr_epi8(0, 0, 0, 0, 0, 0, Y, Y, Y, 0, 0, 0, 0, 0, 0, 0);
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 6 <= w; x += 5, p += 15) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i d = _mm_or_si128(_mm_subs_epu8(v, colour), _mm_subs_epu8(colour, v));
        const __m128i s03 = _mm_sad_epu8(_mm_and_si128(d, mask03), zero);
        const __m128i s14 = _mm_sad_epu8(_mm_and_si128(d, mask14), zero);
        const __m128i s2 = _mm_sad_epu8(_mm_and_si128(d, mask2), zero);
        o[x] = pSelection[_mm_cvtsi128_si32(s03)];
        o[x + 1] = pSelection[_mm_cvtsi128_si32(s14)];
        o[x + 2] = pSelection[_mm_cvtsi128_si32(s2) + _mm_extract_epi16(s2, 4)];
        o[x + 3] = pSelection[_mm_extract_epi16(s03, 4)];
        o[x + 4] = pSelection[_mm_extract_epi16(s14, 4)];
    }
    return x;
}
#endif

} // namespace

// --- the pool --------------------------------------------------------------

CForceFieldPool::~CForceFieldPool() {
    for (CSlot& s : m_Slots)
        delete[] s.pBuffer;
}

std::uint8_t* CForceFieldPool::Acquire(SIZE sz) {
    // The run-time heap check of other platforms has no equivalent here.
    const std::size_t n = Pixels(sz);
    bool bNoOldSlot = false;
    std::uint8_t* pResult = nullptr;
    if (n > 0) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        CSlot* pSlot = nullptr;
        for (CSlot& s : m_Slots)
            if (!s.bInUse && s.pBuffer && s.uBytes == n) {
                pSlot = &s;
                break;
            }
        auto Fill = [&](CSlot& s) {
            s.pBuffer = new (std::nothrow) std::uint8_t[n];
            s.uBytes = s.pBuffer ? n : 0;
            if (s.pBuffer) pSlot = &s;
        };
        if (!pSlot) {
            CSlot* pEmpty = nullptr;
            for (CSlot& s : m_Slots)
                if (!s.pBuffer) {
                    pEmpty = &s;
                    break;
                }
            if (pEmpty) {
                Fill(*pEmpty);
            } else {
                CSlot* pOld = nullptr;
                for (CSlot& s : m_Slots)
                    if (!s.bInUse && (!pOld || s.tAcquired < pOld->tAcquired)) pOld = &s;
                if (pOld) {
                    delete[] pOld->pBuffer;
                    pOld->pBuffer = nullptr;
                    Fill(*pOld);
                } else {
                    bNoOldSlot = true;
                }
            }
        }
        if (pSlot) {
            pSlot->bInUse = true;
            pSlot->tAcquired = std::time(nullptr);
            pResult = pSlot->pBuffer;
        }
    }
    if (bNoOldSlot) ZLog(LOG_PENDING, "**ERROR** could not find old slot in force field pool\n");
    if (!pResult) ZLog(LOG_PENDING, "**ERROR** Out of memory in the force field pool\n");
    return pResult;
}

void CForceFieldPool::Release(std::uint8_t*& pFF) {
    if (!pFF) {
        ZLog(LOG_PENDING, "ReleaseForceFieldRam (NULL)");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (CSlot& s : m_Slots)
            if (s.bInUse && s.pBuffer == pFF) {
                s.bInUse = false;
                pFF = nullptr;
                return;
            }
    }
    // Pointers are wider than eight digits here, so "%p" prints what "%08p" would.
    ZLog(LOG_PENDING, "Could not find force field %p to release from pool",
         static_cast<void*>(pFF));
}

int CForceFieldPool::InUse() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    int n = 0;
    for (const CSlot& s : m_Slots)
        n += s.bInUse ? 1 : 0;
    return n;
}

CForceFieldPool& ForceFieldPool() {
    static CForceFieldPool pool;
    return pool;
}

std::uint8_t* AcquireForceFieldRam(SIZE sz) {
    return ForceFieldPool().Acquire(sz);
}

void ReleaseForceFieldRam(std::uint8_t*& pFF) {
    ForceFieldPool().Release(pFF);
}

std::uint8_t* CreateBlankForceField(SIZE sz) {
    std::uint8_t* pFF = AcquireForceFieldRam(sz);
    if (!pFF) {
        ZLog(LOG_PENDING, "CreateBlankForceField:pFF==NULL\n");
        return nullptr;
    }
    std::memset(pFF, 0, Pixels(sz));
    return pFF;
}

// --- building a map ---------------------------------------------------------

std::uint8_t* CreateForceField(const CDADC* pDC, const CHsvSelection& hsv,
                               CRenderContext* pProgress) {
    std::uint8_t aStretch[256];
    std::uint8_t* pFF = CreateForceField(pDC, hsv, pProgress, aStretch);
    bool bSame = true;
    for (int v = 0; v < 256; ++v)
        bSame = bSame && aStretch[v] == v;
    if (pFF && !bSame) MapThrough(pFF, Pixels(pDC->Size()), aStretch);
    return pFF;
}

std::uint8_t* CreateForceField(const CDADC* pDC, const CHsvSelection& hsv,
                               CRenderContext* pProgress, std::uint8_t (&aStretch)[256]) {
    for (int v = 0; v < 256; ++v)
        aStretch[v] = static_cast<std::uint8_t>(v);
    if (!pDC || !pDC->IsValid()) {
        ZLog(LOG_PENDING, "CreateForceField:pDC == NULL");
        return nullptr;
    }
    const SIZE sz = pDC->Size();
    // Every byte is written below, so the blank map needs no clearing.
    std::uint8_t* pFF = AcquireForceFieldRam(sz);
    if (!pFF) {
        ZLog(LOG_PENDING, "CreateBlankForceField:pFF==NULL\n");
        ZLog(LOG_PENDING, "CreateForceField: CreateBlankForceField, pOrig==NULL\n");
        return nullptr;
    }
    const int w = sz.cx;
    // A pixel's value is a table's at the sum of its bytes' distances to a
    // colour: to the selected one through the selection's table, or, with no
    // selection, to black, each sum a third of it (the grey level).
    const bool bNeutral = hsv.IsNeutral();
    std::uint8_t selection[766];
    if (bNeutral)
        for (int d = 0; d <= 765; ++d)
            selection[d] = static_cast<std::uint8_t>(d / 3);
    else
        SelectionTable(hsv, selection);
    const int rgb[3] = {bNeutral ? 0 : hsv.Red(), bNeutral ? 0 : hsv.Green(),
                        bNeutral ? 0 : hsv.Blue()};
    std::uint16_t dist[3][256];
    for (int i = 0; i < 3; ++i)
        for (int v = 0; v < 256; ++v)
            dist[i][v] = static_cast<std::uint16_t>(std::abs(v - rgb[i]));

    CByteRange range;
    std::mutex mutex;
    std::atomic<bool> bStopped{false};
    ForEachRowBand(sz.cy, [&](int y0, int y1) {
        CByteRange band;
        for (int y = y0; y < y1 && !bStopped.load(std::memory_order_relaxed); ++y) {
            const std::uint8_t* p = pDC->Row(y); // blue, green, red
            std::uint8_t* o = pFF + std::size_t(y) * std::size_t(w);
            int x = 0;
#if defined(__SSE2__)
            x = SelectFivesOfRow(p, w, rgb, selection, o);
            p += 3 * x;
#endif
            // A pixel's three bytes as one load, but the last pixel's, which
            // may end the surface.
            for (; x < w - 1; ++x, p += 3) {
                std::uint32_t u;
                std::memcpy(&u, p, 4);
                o[x] = selection[dist[2][u & 0xFF] + dist[1][(u >> 8) & 0xFF] +
                                 dist[0][(u >> 16) & 0xFF]];
            }
            o[w - 1] = selection[dist[2][p[0]] + dist[1][p[1]] + dist[0][p[2]]];
            band.Add(o, std::size_t(w));
            if (Aborted(pProgress)) bStopped.store(true);
        }
        std::lock_guard lock(mutex);
        range.Add(band);
    });
    if (bStopped.load()) {
        ReleaseForceFieldRam(pFF);
        return nullptr;
    }
    int iLow, iHigh;
    range.Get(iLow, iHigh);
    if (iLow == iHigh) ZLog(LOG_TRACE, "CreateForceField:pDC, Uniform image\n");

    const int iSmooth = hsv.Smooth();
    if (iSmooth >= 2)
        SmoothForceField(pFF, sz, iSmooth, pProgress);
    else if (iSmooth == -1)
        DiffForceField(pFF, sz, hsv.Invert(), pProgress);
    else
        NormaliseTable(iLow, iHigh == iLow ? iLow + 1 : iHigh, aStretch);

    if (Aborted(pProgress)) {
        if (pFF) ReleaseForceFieldRam(pFF);
        return nullptr;
    }
    return pFF;
}

void NormaliseForceField(std::uint8_t* pFF, SIZE sz, int iLow, int iHigh) {
    if (!pFF || iHigh <= iLow) return;
    std::uint8_t table[256];
    NormaliseTable(iLow, iHigh, table);
    MapThrough(pFF, Pixels(sz), table);
}

void SmoothForceField(std::uint8_t*& pFF, SIZE sz, int n, CRenderContext* pProgress) {
    if (n <= 1 || !pFF || Pixels(sz) == 0) return;
    std::uint8_t* pNew = AcquireForceFieldRam(sz);
    if (!pNew) {
        Message("SFF:Could not created smoothed force field");
        return;
    }
    const int R = n - 1;
    int iLow = 0, iHigh = 0;
    const bool bOk = BoxFits32(sz, R)
                         ? BoxMeans<std::uint32_t>(pFF, pNew, sz, R, pProgress, iLow, iHigh)
                         : BoxMeans<std::uint64_t>(pFF, pNew, sz, R, pProgress, iLow, iHigh);
    if (!bOk) return ReleaseBoth(pFF, pNew);
    NormaliseForceField(pNew, sz, iLow, iHigh == iLow ? iLow + 1 : iHigh);
    Replace(pFF, pNew);
}

void DiffForceField(std::uint8_t*& pFF, SIZE sz, bool bInvert, CRenderContext* pProgress) {
    DiffImpl(pFF, sz, bInvert, pProgress);
}

void EdgeForceField(std::uint8_t*& pFF, SIZE sz, CRenderContext* pProgress) {
    DiffImpl(pFF, sz, false, pProgress);
}

void KeepDenseForceField(std::uint8_t*& pFF, SIZE sz, long long llThreshold, int iRadius,
                         CRenderContext* pProgress) {
    if (!pFF || Pixels(sz) == 0) return;
    std::uint8_t* pNew = AcquireForceFieldRam(sz);
    if (!pNew) return;
    // A square wider than the map reaches the whole map.
    const int R = std::clamp(iRadius, 0, std::max(sz.cx, sz.cy));
    const int w = sz.cx;
    const bool bOk = ForEachBoxRow<std::uint64_t>(
        pFF, sz, R, pProgress, [&](int y, const std::uint64_t* pPrefix, int) {
            const std::uint8_t* pIn = pFF + std::size_t(y) * std::size_t(w);
            std::uint8_t* pOut = pNew + std::size_t(y) * std::size_t(w);
            for (int x = 0; x < w; ++x) {
                const int x0 = std::max(x - R, 0), x1 = std::min(x + R, w - 1);
                const long long s = static_cast<long long>(pPrefix[x1 + 1] - pPrefix[x0]);
                pOut[x] = s > llThreshold ? pIn[x] : 0;
            }
        });
    if (!bOk) return ReleaseBoth(pFF, pNew);
    Replace(pFF, pNew);
}

// --- filters ----------------------------------------------------------------

namespace {
struct CFilterCell {
    int dx, dy, k;
};

// The columns [x0, x1) of one row, where every cell lies inside the row: the
// sums are built cell by cell over the whole span (integer products, so the
// order does not change them), which the compiler turns into vector code.
template <typename TAcc>
void SumCells(TAcc* __restrict pAcc, const std::vector<CFilterCell>& vCells,
              const std::vector<const std::uint8_t*>& vRows, int x0, int x1, std::uint8_t* o,
              const std::uint8_t* pScale, int iSmallest) {
    std::fill(pAcc + x0, pAcc + x1, TAcc(0));
    for (std::size_t k = 0; k < vCells.size(); ++k) {
        const auto iK = static_cast<TAcc>(vCells[k].k);
        const std::uint8_t* __restrict pRow = vRows[k] + vCells[k].dx;
        for (int x = x0; x < x1; ++x)
            pAcc[x] = static_cast<TAcc>(pAcc[x] + iK * pRow[x]);
    }
    for (int x = x0; x < x1; ++x)
        o[x] = pScale[std::size_t(int(pAcc[x]) - iSmallest)];
}
} // namespace

void ApplyFFFilter(std::uint8_t* pOut, const std::uint8_t* pIn, SIZE sz, const signed char* pMask,
                   SIZE szMask, CRenderContext* pProgress) {
    const int c = szMask.cx, r = szMask.cy;
    if (c % 2 == 0 || r % 2 == 0 || c < 1 || r < 1) {
        ZLog(LOG_PENDING, "ApplyFFFilter should have odd numbered mask sizes, not %d %d\n", c, r);
        if (pProgress) pProgress->RequestAbort();
        return;
    }
    if (c > FF_FILTER_MAX_CELLS || r > FF_FILTER_MAX_CELLS || c * r > FF_FILTER_MAX_CELLS) {
        ZLog(LOG_PENDING, "ApplyFFFilter mask sizes too big, not %d %d\n", c, r);
        if (pProgress) pProgress->RequestAbort();
        return;
    }
    if (!pOut || !pIn || !pMask || Pixels(sz) == 0) return;

    // The extremes over all inputs of 0 and 255: every negative cell at 255
    // (the rest 0) gives the smallest sum, every positive cell the largest.
    std::vector<CFilterCell> vCells;
    int iSmallest = 0, iLargest = 0;
    for (int j = 0; j < r; ++j)
        for (int i = 0; i < c; ++i) {
            const int k = pMask[j * c + i];
            (k < 0 ? iSmallest : iLargest) += 255 * k;
            if (k != 0) vCells.push_back({i - c / 2, j - r / 2, k});
        }
    const int w = sz.cx, h = sz.cy;
    const std::size_t n = Pixels(sz);
    if (iLargest == iSmallest) {
        // A mask of zeros answers nothing anywhere.
        std::memset(pOut, 0, n);
        return;
    }
    const int iSpan = iLargest - iSmallest;
    // The scaled response of every sum the mask can give: a look-up instead
    // of a division per pixel.
    std::vector<std::uint8_t> vScale(std::size_t(iSpan) + 1);
    for (int i = 0; i <= iSpan; ++i)
        vScale[std::size_t(i)] = static_cast<std::uint8_t>(i * 255 / iSpan);
    const int hc = c / 2;
    const int xIn0 = std::min(hc, w), xIn1 = std::max(xIn0, w - hc);
    // Every partial sum lies between the extremes, so when they fit in 16
    // bits the sums are built in 16 bits: twice the pixels per instruction.
    const bool bShort = iSmallest >= INT16_MIN && iLargest <= INT16_MAX;
    CByteRange range;
    std::mutex mutex;
    std::atomic<bool> bStopped{false};
    // Rows are independent: bands of them run on every core. Only the columns
    // where the mask reaches past the border are summed pixel by pixel, with
    // clamping.
    ForEachRowBand(h, [&](int y0, int y1) {
        std::vector<const std::uint8_t*> vRows(vCells.size());
        std::vector<int> vAcc(bShort ? 0 : std::size_t(w), 0);
        std::vector<std::int16_t> vAcc16(bShort ? std::size_t(w) : 0, 0);
        CByteRange band;
        for (int y = y0; y < y1 && !bStopped.load(std::memory_order_relaxed); ++y) {
            for (std::size_t k = 0; k < vCells.size(); ++k)
                vRows[k] =
                    pIn + std::size_t(std::clamp(y + vCells[k].dy, 0, h - 1)) * std::size_t(w);
            std::uint8_t* o = pOut + std::size_t(y) * std::size_t(w);
            auto Clamped = [&](int x) {
                int sum = 0;
                for (std::size_t k = 0; k < vCells.size(); ++k)
                    sum += vCells[k].k * vRows[k][std::clamp(x + vCells[k].dx, 0, w - 1)];
                o[x] = vScale[std::size_t(sum - iSmallest)];
            };
            for (int x = 0; x < xIn0; ++x)
                Clamped(x);
            if (xIn1 > xIn0 && bShort)
                SumCells(vAcc16.data(), vCells, vRows, xIn0, xIn1, o, vScale.data(), iSmallest);
            else if (xIn1 > xIn0)
                SumCells(vAcc.data(), vCells, vRows, xIn0, xIn1, o, vScale.data(), iSmallest);
            for (int x = xIn1; x < w; ++x)
                Clamped(x);
            band.Add(o, std::size_t(w));
            if (Aborted(pProgress)) bStopped.store(true);
        }
        std::lock_guard lock(mutex);
        range.Add(band);
    });
    if (bStopped.load()) return;
    int iLow, iHigh;
    range.Get(iLow, iHigh);
    NormaliseForceField(pOut, sz, iLow, iHigh);
}

void ApplyWideEdgeFilter(std::uint8_t* pOut, const std::uint8_t* pIn, SIZE sz, int d,
                         CRenderContext* pProgress) {
    if (!pOut || !pIn) {
        ZLog(LOG_PENDING, "ApplyWideEdgeFilter, null input.\n");
        if (pProgress) pProgress->RequestAbort();
        return;
    }
    const int w = sz.cx, h = sz.cy;
    if (Pixels(sz) == 0) return;
    auto Diff = [&](const std::uint8_t* p, int x) {
        const long long xa = (long long)x - d, xb = (long long)x + d;
        const int a = xa >= 0 && xa < w ? p[xa] : 0;
        const int b = xb >= 0 && xb < w ? p[xb] : 0;
        return a - b;
    };
    int iLow = 256, iHigh = -256;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = pIn + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            const int v = Diff(p, x);
            iLow = std::min(iLow, v);
            iHigh = std::max(iHigh, v);
        }
    }
    if (iLow == iHigh) return;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = pIn + std::size_t(y) * std::size_t(w);
        std::uint8_t* o = pOut + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x)
            o[x] = static_cast<std::uint8_t>((Diff(p, x) - iLow) * 255 / (iHigh - iLow));
    }
}

std::uint8_t* CreateResizedForceField(const std::uint8_t* pFF, SIZE szOld, SIZE szNew) {
    if (szNew.cx > szOld.cx) {
        ZLog(LOG_PENDING, "CRSFF: new x(%d) > original x(%d)\n", szNew.cx, szOld.cx);
        return nullptr;
    }
    if (szNew.cy > szOld.cy) {
        ZLog(LOG_PENDING, "CRSFF: new y(%d) > original y(%d)\n", szNew.cy, szOld.cy);
        return nullptr;
    }
    if (!pFF) {
        ZLog(LOG_PENDING, "CRSFF: IsBadReadPtr\n");
        return nullptr;
    }
    if (szNew.cx < 20 || szNew.cy < 20) {
        ZLog(LOG_PENDING, "CRSFF: New map too small, %d by %d\n", szNew.cx, szNew.cy);
        return nullptr;
    }
    std::uint8_t* pNew = AcquireForceFieldRam(szNew);
    if (!pNew) return nullptr;
    std::vector<int> vX(std::size_t(szNew.cx));
    for (int x = 0; x < szNew.cx; ++x)
        vX[std::size_t(x)] = static_cast<int>(std::int64_t(x) * szOld.cx / szNew.cx);
    for (int y = 0; y < szNew.cy; ++y) {
        const std::size_t yOld = std::size_t(std::int64_t(y) * szOld.cy / szNew.cy);
        const std::uint8_t* p = pFF + yOld * std::size_t(szOld.cx);
        std::uint8_t* o = pNew + std::size_t(y) * std::size_t(szNew.cx);
        for (int x = 0; x < szNew.cx; ++x)
            o[x] = p[vX[std::size_t(x)]];
    }
    return pNew;
}

// --- thresholds -------------------------------------------------------------

std::array<std::int64_t, 256> FFHistogram(const std::uint8_t* pFF, SIZE sz) {
    std::array<std::int64_t, 256> counts{};
    if (!pFF) return counts;
    const std::size_t n = Pixels(sz);
    for (std::size_t i = 0; i < n; ++i)
        ++counts[pFF[i]];
    return counts;
}

int GetAutoMidThresholdLevel(int iPercent, const std::uint8_t* pFF, SIZE sz) {
    if (!pFF) {
        ZLog(LOG_PENDING, "WARNING: Passed a NULL pointer in GAMTL\n");
        return 128;
    }
    const std::int64_t llTotal = static_cast<std::int64_t>(Pixels(sz));
    if (llTotal == 0) {
        ZLog(LOG_PENDING, "WARNING: Passed a bad FF pointer in GAMTL\n");
        return 128;
    }
    const auto counts = FFHistogram(pFF, sz);
    int iFirst = -1, iLast = -1;
    for (int v = 0; v < 256; ++v)
        if (counts[std::size_t(v)] > llTotal * 5 / 100) {
            if (iFirst < 0) iFirst = v;
            iLast = v;
        }
    if (iFirst >= 0 && iLast != iFirst) return (iFirst + iLast) / 2;
    if (iPercent <= 0) return 255;
    if (iPercent >= 100) return 0;
    const std::int64_t llWanted = std::int64_t(iPercent) * llTotal / 100;
    std::int64_t llSum = 0;
    for (int L = 255; L >= 1; --L) {
        llSum += counts[std::size_t(L)];
        if (llSum >= llWanted) return L;
    }
    return 1;
}

// --- preview -----------------------------------------------------------------

bool ApplyHsvFilter(CDADC* pTarget, const CDADC* pSource, const CHsvSelection& hsv,
                    CRenderContext* pProgress) {
    if (!pTarget || !pSource || !pTarget->IsValid() || !pSource->IsValid()) {
        ZLog(LOG_PENDING, "AHF: Bad DCs");
        return false;
    }
    if (pTarget->Width() != pSource->Width()) {
        ZLog(LOG_PENDING, "AHF: in-out size x error");
        return false;
    }
    if (pTarget->Height() != pSource->Height()) {
        ZLog(LOG_PENDING, "AHF: in-out size y error");
        return false;
    }
    std::uint8_t* pFF = CreateForceField(pSource, hsv, pProgress);
    if (!pFF) {
        ZLog(LOG_PENDING, "ApplyHsvFilter:CFF failed\n");
        return false;
    }
    const SIZE sz = pSource->Size();
    for (int y = 0; y < sz.cy; ++y) {
        const std::uint8_t* f = pFF + std::size_t(y) * std::size_t(sz.cx);
        std::uint8_t* p = pTarget->Row(y);
        for (int x = 0; x < sz.cx; ++x, p += 3)
            p[0] = p[1] = p[2] = f[x];
    }
    ReleaseForceFieldRam(pFF);
    return true;
}
