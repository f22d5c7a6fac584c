// Colour helpers many effects share: a tone ramp, a random wobble of a colour,
// and the nearest colour of a palette.
#pragma once

#include "base/WinTypes.h"
#include "gdi/Region.h"
#include "imaging/DADC.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

class CPsOp;
namespace gdi {
class CDC;
struct CPen;
} // namespace gdi

// The colour of value 0..255 along a ramp of n colours: entry 0 at 0, the last
// at 255, linear blends between neighbours.
COLORREF ColourFromRamp(int iValue, const COLORREF* pColours, int n);

// The colour moved at random in hue, saturation and value by up to the amount
// (0..1); three draws, hue first. Outside 0..1 the colour stays as it is.
COLORREF WobbleColor(COLORREF col, double dAmount);

// The nearest of the first n palette entries by |dR| + 2|dG| + |dB|, the
// earliest on ties.
COLORREF NearestPaletteColour(COLORREF col, const COLORREF* pPalette, int n);

// A palette's first 64 entries by channel.
struct CPaletteChannels {
    std::array<int, 64> aR{}, aG{}, aB{};
};

// The same answers as NearestPaletteColour for one palette of up to 255
// entries, without searching the palette per pixel. Colours fall in cells of
// 8 x 8 x 8. A cell is made when a colour in it is first asked for: the
// entries that can be nearest anywhere in it are found (an entry whose least
// distance to the cell exceeds another's greatest cannot be); a cell with one
// such entry answers it for all its colours, and a cell with several gets a
// block of its 512 colours' answers, searched in palette order so that ties
// still go to the earliest. Bands of rows on several threads may share one: a
// cell made twice at once is made twice the same.
class CNearestColourCache {
public:
    CNearestColourCache(const COLORREF* pPalette, int n); // throws std::bad_alloc
    ~CNearestColourCache();
    CNearestColourCache(const CNearestColourCache&) = delete;
    CNearestColourCache& operator=(const CNearestColourCache&) = delete;

    // The palette index of the nearest entry.
    int NearestIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return Lookup(m_pBlockOf, m_pBlocks, KeyOf(r, g, b));
    }
    COLORREF Nearest(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return m_pPalette[NearestIndex(r, g, b)];
    }
    // The palette indices of n pixels of three bytes, blue first.
    void IndexRow(const std::uint8_t* pBGR, int n, std::uint8_t* pOut);
    // The same with each pixel's key from tables: what IndexRow does where
    // the processor has no fast bit extract.
    void IndexRowPortable(const std::uint8_t* pBGR, int n, std::uint8_t* pOut);

private:
    static constexpr std::uint8_t UNKNOWN = 0xFF;
    static constexpr std::uint32_t BLOCK = 512;
    // A colour's cell above the nine bits of its place in the cell.
    static std::uint32_t KeyOf(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return (r >> 3) << 19 | (g >> 3) << 14 | (b >> 3) << 9 | (r & 7) << 6 | (g & 7) << 3 |
               (b & 7);
    }
    // Every cell leads to a block: its own, one of an entry repeated, or one
    // of UNKNOWN while it is not made.
    static std::uint8_t Answer(std::uint32_t* pBlockOf, const std::uint8_t* pBlocks,
                               std::uint32_t uKey) {
        return AnswerAt(pBlockOf, pBlocks, uKey >> 9, uKey & (BLOCK - 1));
    }
    // The same for a key given as its cell and its place in the cell.
    static std::uint8_t AnswerAt(std::uint32_t* pBlockOf, const std::uint8_t* pBlocks,
                                 std::uint32_t uCell, std::uint32_t uPlace) {
        const std::uint32_t uBlock =
            std::atomic_ref<std::uint32_t>(pBlockOf[uCell]).load(std::memory_order_acquire);
        return pBlocks[uBlock | uPlace];
    }
    int Make(std::uint32_t uKey);
    // The answer for a key, its cell made first when it is not yet; the
    // tables come as locals, which a caller's stores of bytes cannot change.
    std::uint8_t Lookup(std::uint32_t* pBlockOf, const std::uint8_t* pBlocks, std::uint32_t uKey) {
        const std::uint8_t i = Answer(pBlockOf, pBlocks, uKey);
        return i != UNKNOWN ? i : static_cast<std::uint8_t>(Make(uKey));
    }
    void IndexRowBitExtract(const std::uint8_t* pBGR, int n, std::uint8_t* pOut);

    const COLORREF* m_pPalette;
    int m_n;
    CPaletteChannels m_channels;
    std::array<std::uint64_t, 512> m_aBoxSets{}; // per box of 32 x 32 x 32 its entries; 0 not made
    std::uint32_t* m_pBlockOf;                   // per cell the offset of its block
    // UNKNOWN's, the entries', then the cells', each written before a cell
    // leads to it: from the heap without zeroing, so a process that keeps its
    // freed memory reuses pages it has already touched, and on a block's
    // boundary, so that no row of a block straddles two cache lines.
    std::uint8_t* m_pBlocks;
    std::atomic<std::uint32_t> m_uNextBlock; // offset of the next cell's block
};

// Writes one source-size pixel into an output drawn at the anti-alias level:
// the aa x aa block at (x * aa, y * aa).
inline void PutBlock(CDADC& dst, int x, int y, int aa, std::uint8_t b, std::uint8_t g,
                     std::uint8_t r) {
    for (int j = 0; j < aa; ++j) {
        std::uint8_t* p = dst.Row(y * aa + j) + std::size_t(x) * aa * 3;
        for (int i = 0; i < aa; ++i, p += 3)
            p[0] = b, p[1] = g, p[2] = r;
    }
}

// A photo's colour made to read on a dark ground: its value raised along a
// quarter sine above the floor (0..1), its saturation faded in the deepest
// shadows, whose hues are noise.
COLORREF LiftedColour(COLORREF c, double dFloor);

// A colour that stands out against the one given: with a random flag either
// the opposite hue at a random value, or the opposite value at a random hue;
// then a random saturation. Three draws in that order.
COLORREF ContrastColour(COLORREF c);

// The pixels within h of the segment (x0, y0)-(x1, y1) (a round-capped band,
// pixel centres at half units), as row spans on rows [yMin, yMax). Appends to
// vOut; allocates only when vOut must grow.
void AppendCapsuleSpans(double x0, double y0, double x1, double y1, double h, int yMin, int yMax,
                        std::vector<gdi::CRowSpan>& vOut);

// The pixels a pen covers along the line from a to b, as row spans within the
// clip rectangle's rows (columns may run past it): a one-pixel pen gives the pixels of LineTo (end
// point left out); a wider pen the round-capped band of its width about the line through the pixel
// centres (centres on its top or left edge inside, on its bottom or right edge outside). Appends to
// vOut; allocates only when vOut must grow.
void AppendPenLineSpans(const gdi::CPen& pen, POINT a, POINT b, const RECT& rcClip,
                        std::vector<gdi::CRowSpan>& vOut);

// The pixels of Ellipse(l, t, r, b) drawn with a one-pixel pen and a brush of
// the same colour (outline and inside together), as row spans on rows
// [yMin, yMax). Appends to vOut.
void AppendDotSpans(int iLeft, int iTop, int iRight, int iBottom, int yMin, int yMax,
                    std::vector<gdi::CRowSpan>& vOut);

// One insect: a short straight line of length l through (cx, cy), at the angle
// (radians) measured from the downward y axis. The half extents are
// trunc(sin a * l) / 2 and trunc(cos a * l) / 2 in integers; when either is 0
// the line is widened by one pixel in x. Drawn with the context's current pen
// through span fills, and written as the same line to the vector output
// (which may be null).
void DrawInsectStroke(int cx, int cy, double dAngle, double dLength, gdi::CDC* pDC, CPsOp* pPsOp);

// The pixels Ellipse(l, t, r, b) fills with the null pen (a dot without
// outline), as row spans, end columns excluded. Every dot of one size has
// one shape, so a dot is stamped instead of rasterised anew.
std::vector<gdi::CRowSpan> FilledEllipseSpans(int iLeft, int iTop, int iRight, int iBottom);

// The spans moved to (cx, cy), clipped to the surface, in one colour.
void StampSpans(CDADC& dst, int cx, int cy, const std::vector<gdi::CRowSpan>& vSpans,
                std::uint8_t b, std::uint8_t g, std::uint8_t r);

struct FilterContext;

// A colour as the bytes of a pixel, blue in the low byte, the fourth zero.
inline std::uint32_t BgrxOf(COLORREF c) {
    return GetBValue(c) | std::uint32_t(GetGValue(c)) << 8 | std::uint32_t(GetRValue(c)) << 16;
}

// One row of w indices as pixels of aa x 1 blocks, each the colour its index
// has in pBGRX (blue in the low byte, the fourth byte anything): a pixel is
// stored as four bytes, the fourth landing on the next pixel before it is
// written, and the last one as three.
void PaintIndexRow(const std::uint8_t* pIndex, int w, int aa, const std::uint32_t* pBGRX,
                   std::uint8_t* q);

// Paints each value v of a source-size map as the aa x aa block of
// pColours[v] (256 entries), row by row: one table look-up a pixel instead
// of a colour computed per pixel. Progress runs from iLow to iHigh with the
// status text; stops after the row in which an abort is seen. False on abort.
bool PaintFieldThroughTable(CDADC& dst, const std::uint8_t* pFF, SIZE sz, int aa,
                            const COLORREF* pColours, FilterContext& ctx, int iLow, int iHigh,
                            const char* pszStatus);

// The colour at source point (x, y), pixel centres at whole numbers,
// interpolated between the four nearest pixels; points outside are clamped
// to the border. Writes b, g, r as floats 0..255.
void SampleBilinear(const CDADC& src, double x, double y, float bgr[3]);

// Order-independent per-pixel randomness: a 32-bit hash of a key drawn once
// and a position.
std::uint32_t HashNoise(std::uint32_t key, int x, int y);

// A separable running-sum box blur of a float map with interleaved channels,
// radius r (clamped to the map), repeated passes; 2 or 3 passes come close to
// a Gaussian. Edges repeat their last value.
void BoxBlur(float* pMap, SIZE sz, int iChannels, int r, int iPasses);

// A float map read bilinearly at (x, y) in map pixels, clamped at the edges.
float MapBilinear(const float* pMap, SIZE sz, int iChannels, int c, double x, double y);

// The reads of MapBilinear (one channel) at the centres of an output row at
// anti-alias level aa, with the columns' weights worked out once and each
// row's once: for the pixel loops of effects that draw finer than their maps.
class CLevelSampler {
public:
    CLevelSampler(SIZE szMap, int aa, int iOutWidth);
    void SetRow(int Y);
    float At(const float* pMap, int X) const {
        const std::size_t x = std::size_t(X);
        const float* p0 = pMap + m_uRow0;
        const float* p1 = pMap + m_uRow1;
        const int c0 = m_vX0[x], c1 = m_vX1[x];
        const float top = p0[c0] + (p0[c1] - p0[c0]) * m_vFx[x];
        const float bottom = p1[c0] + (p1[c1] - p1[c0]) * m_vFx[x];
        return top + (bottom - top) * m_fFy;
    }

private:
    SIZE m_szMap;
    int m_aa;
    std::vector<int> m_vX0, m_vX1;
    std::vector<float> m_vFx;
    std::size_t m_uRow0 = 0, m_uRow1 = 0;
    float m_fFy = 0;
};

// Fractal value noise: a lattice of random values drawn from the shared
// generator when built (all octaves, coarse first); At(u, v) gives 0..1 at
// image fractions u, v, smoothstep-interpolated, octave gain 0.5.
class CValueNoise {
public:
    CValueNoise(int iCellsX, int iCellsY, int iOctaves);
    double At(double u, double v) const;

private:
    struct Octave {
        int nx, ny;
        std::vector<float> v;
    };
    std::vector<Octave> m_Octaves;
};

// Colour conversions per pixel, hue 0..360 (wrapped first), s and v 0..1;
// no warnings for hues out of range.
void RgbToHsvF(float r, float g, float b, float& h, float& s, float& v);
void HsvToRgbF(float h, float s, float v, float& r, float& g, float& b);

// 0 below e0, 1 above e1, a smooth cubic between.
inline double SmoothStep(double e0, double e1, double x) {
    double t = (x - e0) / (e1 - e0);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}
