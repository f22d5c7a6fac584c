// Reduction of a 24-bit image to a palette of at most 256 colours. An image
// with few enough colours keeps them exactly; any other is reduced by median
// cut over a 5-bit-a-channel histogram, each box giving the mean colour of its
// pixels. Deterministic: the same image always gives the same palette.
#include "VicInternal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace vic {

using namespace detail;

namespace {

// Five bits per channel give 32 * 32 * 32 histogram cells.
constexpr int CELLS = 32 * 32 * 32;

// Pixel bytes are blue, green, red. The cell index is red << 10 | green << 5 | blue, using the top
// five bits of each. For example, red 255, green 8, blue 7 gives 31 << 10 | 1 << 5 | 0 = 31776.
inline int CellOf(const std::uint8_t* bgr) {
    return ((bgr[2] >> 3) << 10) | ((bgr[1] >> 3) << 5) | (bgr[0] >> 3);
}

// Holds the pixel count and the exact channel sums of each cell, so each cell's mean colour can be
// recovered later.
struct CHistogram {
    std::vector<std::uint32_t> vCount = std::vector<std::uint32_t>(CELLS, 0);
    std::vector<std::uint64_t> vSum = std::vector<std::uint64_t>(CELLS * 3, 0); // r, g, b
};

// The defaults make an inverted, empty box that Tighten grows with min and max. ForCells visits
// nothing in a box that is still inverted.
struct CBox {
    int lo[3] = {31, 31, 31}; // r, g, b in 5-bit units, inclusive
    int hi[3] = {0, 0, 0};
    std::uint64_t nCount = 0;
};

// Visits every cell in the box, red outermost. This costs up to 32768 calls for a full box.
template <class F> void ForCells(const CBox& b, F f) {
    for (int r = b.lo[0]; r <= b.hi[0]; ++r)
        for (int g = b.lo[1]; g <= b.hi[1]; ++g)
            for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl)
                f(r, g, bl, (r << 10) | (g << 5) | bl);
}

// Shrinks the box to the cells that hold pixels and counts them.
void Tighten(CBox& b, const CHistogram& h) {
    // If no cell holds pixels, b becomes the inverted box with a count of 0.
    CBox t;
    ForCells(b, [&](int r, int g, int bl, int c) {
        if (!h.vCount[c]) return;
        const int v[3] = {r, g, bl};
        for (int k = 0; k < 3; ++k) {
            t.lo[k] = std::min(t.lo[k], v[k]);
            t.hi[k] = std::max(t.hi[k], v[k]);
        }
        t.nCount += h.vCount[c];
    });
    b = t;
}

// Splits along the longest side at the median pixel; false if it cannot.
bool Split(CBox& a, CBox& b, const CHistogram& h) {
    // Picks the longest side. Ties go to the lower axis, so red is chosen before green and green
    // before blue.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (a.hi[k] - a.lo[k] > a.hi[axis] - a.lo[axis]) axis = k;
    // A box only one slice thick along its longest side cannot be split.
    if (a.hi[axis] == a.lo[axis]) return false;
    std::uint64_t slice[32] = {};
    ForCells(a, [&](int r, int g, int bl, int c) {
        const int v[3] = {r, g, bl};
        slice[v[axis]] += h.vCount[c];
    });
    std::uint64_t acc = 0;
    int cut = a.lo[axis];
    // The loop stops before hi, so b always keeps at least one slice. For example, slices 5 to 7
    // holding 1, 1 and 10 of 12 pixels never reach half, so cut = 6, a covers 5 to 6 and b covers
    // 7.
    for (int i = a.lo[axis]; i < a.hi[axis]; ++i) {
        acc += slice[i];
        cut = i;
        if (acc * 2 >= a.nCount) break;
    }
    b = a;
    a.hi[axis] = cut;
    b.lo[axis] = cut + 1;
    Tighten(a, h);
    Tighten(b, h);
    // Returns false if either half holds no pixels. The caller then marks the box as done.
    return a.nCount && b.nCount;
}

// Exact palette when the image has at most iColours colours; false otherwise.
bool ExactPalette(const CVicImage& src, CVicImage& dst, int iColours) {
    // Maps each colour to its index. The indexes are filled in only after sorting.
    std::unordered_map<std::uint32_t, std::uint8_t> map;
    // Runs of the same colour skip the map lookup. The start value cannot equal any 24-bit colour.
    std::uint32_t uLast = 0xFFFFFFFF;
    for (int y = 0; y < src.iHeight; ++y) {
        const std::uint8_t* s = src.Row(y);
        for (int x = 0; x < src.iWidth; ++x, s += 3) {
            const std::uint32_t c = (std::uint32_t(s[2]) << 16) | (std::uint32_t(s[1]) << 8) | s[0];
            if (c == uLast) continue;
            uLast = c;
            // Returns as soon as the number of colours passes iColours. dst has not been changed
            // at that point.
            if (map.emplace(c, 0).second && int(map.size()) > iColours) return false;
        }
    }
    std::vector<std::uint32_t> vColours;
    for (const auto& kv : map)
        vColours.push_back(kv.first);
    // Sorting by 0xRRGGBB makes the palette order depend only on the set of colours, not on the
    // map's iteration order.
    std::sort(vColours.begin(), vColours.end());
    dst.aPalette.fill(0);
    for (std::size_t i = 0; i < vColours.size(); ++i) {
        dst.aPalette[i] = vColours[i];
        map[vColours[i]] = std::uint8_t(i);
    }
    dst.iPaletteColours = int(vColours.size());
    for (int y = 0; y < src.iHeight; ++y) {
        const std::uint8_t* s = src.Row(y);
        std::uint8_t* d = dst.Row(y);
        for (int x = 0; x < src.iWidth; ++x, s += 3)
            d[x] = map[(std::uint32_t(s[2]) << 16) | (std::uint32_t(s[1]) << 8) | s[0]];
    }
    return true;
}

} // namespace

int ReduceTo256(const CVicImage& src, CVicImage& dst, int iColours) {
    SetLastDetail("");
    if (src.Empty() || src.iBpp != 24) return Fail(VIC_BAD_ARGUMENT, "no 24-bit image to reduce");
    if (iColours < 2 || iColours > 256)
        return Fail(VIC_BAD_ARGUMENT, "the palette must have 2 to 256 colours");
    if (&src == &dst) return Fail(VIC_BAD_ARGUMENT, "source and target are the same image");
    try {
        // An empty target is allocated here. A target that is not empty must already match.
        if (dst.Empty()) {
            int rc = AllocImage(dst, src.iWidth, src.iHeight, 8);
            if (rc != VIC_OK) return rc;
        }
        if (dst.iBpp != 8 || dst.iWidth != src.iWidth || dst.iHeight != src.iHeight)
            return Fail(VIC_BAD_ARGUMENT, "the target must be an 8-bit image of the same size");
        // When the image has few enough colours, the palette holds exactly its colours and nothing
        // below runs.
        if (ExactPalette(src, dst, iColours)) return VIC_OK;

        CHistogram h;
        for (int y = 0; y < src.iHeight; ++y) {
            const std::uint8_t* s = src.Row(y);
            for (int x = 0; x < src.iWidth; ++x, s += 3) {
                const int c = CellOf(s);
                ++h.vCount[c];
                // Sums are stored as red, green, blue, while pixel bytes are blue, green, red.
                h.vSum[3 * c] += s[2];
                h.vSum[3 * c + 1] += s[1];
                h.vSum[3 * c + 2] += s[0];
            }
        }
        std::vector<CBox> vBoxes(1);
        vBoxes[0].lo[0] = vBoxes[0].lo[1] = vBoxes[0].lo[2] = 0;
        vBoxes[0].hi[0] = vBoxes[0].hi[1] = vBoxes[0].hi[2] = 31;
        // The first box covers the whole cube and then shrinks to the cells that hold pixels.
        Tighten(vBoxes[0], h);
        // Marks boxes that Split could not divide, so they are not picked again.
        std::vector<bool> vDone(1, false);
        while (int(vBoxes.size()) < iColours) {
            // The box with the most pixels times its longest side goes next.
            int best = -1;
            std::uint64_t bestScore = 0;
            for (std::size_t i = 0; i < vBoxes.size(); ++i) {
                if (vDone[i]) continue;
                const CBox& b = vBoxes[i];
                const int side =
                    std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
                // For example, 1000 pixels with a longest side of 3 (score 3000) are split before
                // 2000 pixels with a side of 1 (score 2000).
                const std::uint64_t score = b.nCount * std::uint64_t(side);
                if (side > 0 && score > bestScore) {
                    bestScore = score;
                    best = int(i);
                }
            }
            // If no box can be split, the loop stops, and the palette may have fewer than iColours
            // entries.
            if (best < 0) break;
            CBox a = vBoxes[std::size_t(best)], b;
            if (!Split(a, b, h)) {
                vDone[std::size_t(best)] = true;
                continue;
            }
            vBoxes[std::size_t(best)] = a;
            vBoxes.push_back(b);
            vDone.push_back(false);
        }

        // Palette: the mean colour of each box; every cell maps to the nearest entry.
        const int nPal = int(vBoxes.size());
        // Holds red, green and blue as ints for each entry, so the refinement rounds below can
        // move them.
        std::vector<int> vPal(std::size_t(nPal) * 3);
        dst.aPalette.fill(0);
        for (int i = 0; i < nPal; ++i) {
            std::uint64_t sum[3] = {}, n = 0;
            ForCells(vBoxes[std::size_t(i)], [&](int, int, int, int c) {
                n += h.vCount[c];
                for (int k = 0; k < 3; ++k)
                    sum[k] += h.vSum[3 * c + k];
            });
            for (int k = 0; k < 3; ++k)
                vPal[std::size_t(i) * 3 + k] = n ? int((sum[k] + n / 2) / n) : 0;
            dst.aPalette[std::size_t(i)] = (std::uint32_t(vPal[i * 3]) << 16) |
                                           (std::uint32_t(vPal[i * 3 + 1]) << 8) |
                                           std::uint32_t(vPal[i * 3 + 2]);
        }
        dst.iPaletteColours = nPal;
        // Each used cell goes to the nearest entry; two rounds of moving every
        // entry to the mean of its cells then tighten the palette.
        std::vector<std::uint8_t> vMap(CELLS, 0);
        std::vector<int> vUsed;
        for (int c = 0; c < CELLS; ++c)
            if (h.vCount[c]) vUsed.push_back(c);
        // Maps each used cell's rounded mean colour to the entry with the least weighted distance,
        // where squared differences are weighted 2, 4 and 1 for red, green and blue. On a tie, the
        // first entry wins.
        auto MapCells = [&] {
            for (int c : vUsed) {
                const std::uint64_t n = h.vCount[c];
                const int m[3] = {int((h.vSum[3 * c] + n / 2) / n),
                                  int((h.vSum[3 * c + 1] + n / 2) / n),
                                  int((h.vSum[3 * c + 2] + n / 2) / n)};
                // The starting distance, 1 << 30, is far above the largest possible distance, 7 *
                // 255 * 255.
                int best = 0, bestD = 1 << 30;
                for (int i = 0; i < nPal; ++i) {
                    const int dr = m[0] - vPal[i * 3], dg = m[1] - vPal[i * 3 + 1],
                              db = m[2] - vPal[i * 3 + 2];
                    const int d = 2 * dr * dr + 4 * dg * dg + db * db;
                    if (d < bestD) {
                        bestD = d;
                        best = i;
                    }
                }
                vMap[std::size_t(c)] = std::uint8_t(best);
            }
        };
        MapCells();
        for (int iRound = 0; iRound < 2; ++iRound) {
            // Each entry gets four slots: the red, green and blue sums and the pixel count of its
            // cells.
            std::vector<std::uint64_t> vAcc(std::size_t(nPal) * 4, 0);
            for (int c : vUsed) {
                std::uint64_t* a = &vAcc[std::size_t(vMap[std::size_t(c)]) * 4];
                a[0] += h.vSum[3 * c];
                a[1] += h.vSum[3 * c + 1];
                a[2] += h.vSum[3 * c + 2];
                a[3] += h.vCount[c];
            }
            for (int i = 0; i < nPal; ++i) {
                const std::uint64_t* a = &vAcc[std::size_t(i) * 4];
                // An entry that no cell maps to keeps its colour.
                if (a[3])
                    for (int k = 0; k < 3; ++k)
                        vPal[std::size_t(i) * 3 + k] = int((a[k] + a[3] / 2) / a[3]);
            }
            MapCells();
        }
        // The palette is rewritten from the refined colours.
        for (int i = 0; i < nPal; ++i)
            dst.aPalette[std::size_t(i)] = (std::uint32_t(vPal[i * 3]) << 16) |
                                           (std::uint32_t(vPal[i * 3 + 1]) << 8) |
                                           std::uint32_t(vPal[i * 3 + 2]);
        for (int y = 0; y < src.iHeight; ++y) {
            const std::uint8_t* s = src.Row(y);
            std::uint8_t* d = dst.Row(y);
            // Every pixel in the same cell gets the same index.
            for (int x = 0; x < src.iWidth; ++x, s += 3)
                d[x] = vMap[std::size_t(CellOf(s))];
        }
        return VIC_OK;
    } catch (const std::bad_alloc&) {
        // Catches a std::bad_alloc thrown while allocating the image, the map, the histogram or
        // the boxes.
        return Fail(VIC_NO_MEMORY, "not enough memory to reduce the colours");
    }
}

} // namespace vic
