// Force fields: a grey map of the original, one byte a pixel, that effects
// consult while they draw. Rows run from the top of the image down; the value
// of (x, y) is at y * width + x. A map carries no header: its size travels
// beside it. Every map comes from the force-field pool and goes back to it.
#pragma once

#include "base/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>

class CDADC;
class CHsvSelection;
class CRenderContext;

constexpr int FORCE_FIELD_SLOTS = 8;

// Buffers handed out and taken back, so repeated generation at one size
// allocates nothing. A preview and a generation may use it at once.
class CForceFieldPool {
public:
    CForceFieldPool() = default;
    ~CForceFieldPool();
    CForceFieldPool(const CForceFieldPool&) = delete;
    CForceFieldPool& operator=(const CForceFieldPool&) = delete;

    std::uint8_t* Acquire(SIZE sz);
    void Release(std::uint8_t*& pFF);
    // Slots handed out and not yet given back.
    int InUse() const;

private:
    struct CSlot {
        std::uint8_t* pBuffer = nullptr;
        std::size_t uBytes = 0;
        bool bInUse = false;
        std::time_t tAcquired = 0;
    };
    mutable std::mutex m_Mutex;
    std::array<CSlot, FORCE_FIELD_SLOTS> m_Slots{};
};

CForceFieldPool& ForceFieldPool();

// A buffer of width x height bytes from the pool, contents undefined; nullptr
// (with a pending error) when none can be had.
std::uint8_t* AcquireForceFieldRam(SIZE sz);
// Gives the buffer back and clears the caller's pointer.
void ReleaseForceFieldRam(std::uint8_t*& pFF);
std::uint8_t* CreateBlankForceField(SIZE sz);

// The map of a surface under a colour selection: brightness when the selection
// is neutral, else closeness to its colour; then normalised to 0..255,
// smoothed or turned into an edge map by its smoothing value. A uniform image
// gives all zeros. nullptr on failure or abort; the caller releases the map.
std::uint8_t* CreateForceField(const CDADC* pDC, const CHsvSelection& hsv,
                               CRenderContext* pProgress = nullptr);
// The same map for a caller that reads it through a table of its own: the
// last stretch to 0..255 may be left to the caller, the map's value v then
// standing for aStretch[v] (all values stand for themselves otherwise). One
// pass over the map fewer.
std::uint8_t* CreateForceField(const CDADC* pDC, const CHsvSelection& hsv,
                               CRenderContext* pProgress, std::uint8_t (&aStretch)[256]);

// v becomes (v - low) * 255 / (high - low); nothing happens when high <= low.
void NormaliseForceField(std::uint8_t* pFF, SIZE sz, int iLow, int iHigh);

// Operations that replace the map: the old buffer goes back to the pool and
// the caller's pointer takes the new one. When no buffer can be had the map
// is left as it was; on abort both are released and the pointer cleared.
//
// Box mean of radius n - 1 (clipped at the borders), normalised. n <= 1 does nothing.
void SmoothForceField(std::uint8_t*& pFF, SIZE sz, int n, CRenderContext* pProgress = nullptr);
// Mean difference to the up to 8 neighbours, normalised (inverted first when
// asked), then brightened.
void DiffForceField(std::uint8_t*& pFF, SIZE sz, bool bInvert, CRenderContext* pProgress = nullptr);
void EdgeForceField(std::uint8_t*& pFF, SIZE sz, CRenderContext* pProgress = nullptr);
// Keeps a value where the sum over the (2r + 1)^2 square around it (clipped,
// centre included) exceeds the threshold, else sets it to 0.
void KeepDenseForceField(std::uint8_t*& pFF, SIZE sz, long long llThreshold, int iRadius,
                         CRenderContext* pProgress = nullptr);

// Masks are at most this many cells.
constexpr int FF_FILTER_MAX_CELLS = 34;

// Correlation of the input with a mask of szMask.cx columns and szMask.cy rows
// (both odd), given row by row from the top-left cell; positions outside the
// map take the nearest border value. The response is scaled from the range the
// mask can give on 0..255 input, then normalised. A bad mask raises the abort
// request of pProgress.
void ApplyFFFilter(std::uint8_t* pOut, const std::uint8_t* pIn, SIZE sz, const signed char* pMask,
                   SIZE szMask, CRenderContext* pProgress = nullptr);
// in(x - d, y) - in(x + d, y) (outside the map counts 0), scaled to 0..255;
// the output is left alone when every difference is the same.
void ApplyWideEdgeFilter(std::uint8_t* pOut, const std::uint8_t* pIn, SIZE sz, int d,
                         CRenderContext* pProgress = nullptr);

// A smaller copy by nearest sample; the new map is at least 20 x 20 and no
// larger than the old one on either side.
std::uint8_t* CreateResizedForceField(const std::uint8_t* pFF, SIZE szOld, SIZE szNew);

inline int GetFFValue(const std::uint8_t* pFF, int x, int y, SIZE sz) {
    return pFF[std::size_t(y) * std::size_t(sz.cx) + std::size_t(x)];
}
inline void SetFFValue(std::uint8_t* pFF, int x, int y, SIZE sz, int iValue) {
    pFF[std::size_t(y) * std::size_t(sz.cx) + std::size_t(x)] = static_cast<std::uint8_t>(iValue);
}
inline bool IsFFValueInRange(const std::uint8_t* pFF, int x, int y, SIZE sz, int iLow, int iHigh) {
    const int v = GetFFValue(pFF, x, y, sz);
    return iLow <= v && v <= iHigh;
}

// Counts of each value; all zero for a missing map.
std::array<std::int64_t, 256> FFHistogram(const std::uint8_t* pFF, SIZE sz);
// A level that splits the map into two: midway between the first and last
// value that each hold more than 5 % of the pixels, else the level above
// which iPercent percent of the pixels lie.
int GetAutoMidThresholdLevel(int iPercent, const std::uint8_t* pFF, SIZE sz);

// Paints the force field of the source under the selection into the target
// as grey pixels (the selection's preview).
bool ApplyHsvFilter(CDADC* pTarget, const CDADC* pSource, const CHsvSelection& hsv,
                    CRenderContext* pProgress = nullptr);
