/*
 * Two grid structures for effects that work on regions. CJitterCells puts one randomly offset seed
 * in each square cell, in row order, and AddSeeds can append more. Its candidate lists are built
 * lazily: AddSeeds clears m_vStart, and the next Nearest calls Index, which groups seeds by cell
 * and copies each cell's 3 x 3 neighbourhood into one flat list. CIntegralImage fills tables of (w
 * + 1) x (h + 1) running sums whose first row and column stay zero. Mean, Var and MeanRGB clip the
 * rectangle with Clip and read the sums through Sum, which works in bands so that wrapped 32-bit
 * entries still give exact totals.
 */
#include "Cells.h"

#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>

CJitterCells::CJitterCells(SIZE sz, double dSpacing, double dJitter) {
    // A spacing below one pixel is raised to one, so CellAt never divides by less than 1.
    m_dSpacing = std::max(1.0, dSpacing);
    // Rounded up so the grid covers the whole image: cx = 100 with spacing 30 gives 4 columns, the
    // last one reaching to 120.
    m_nx = std::max(1, int(std::ceil(sz.cx / m_dSpacing)));
    m_ny = std::max(1, int(std::ceil(sz.cy / m_dSpacing)));
    // With jitter j an offset lies within [-j/2, j/2] of a cell, so even at j = 1 the seed stays
    // inside its own cell, between cx and cx + 1 spacings.
    const double j = std::clamp(dJitter, 0.0, 1.0);
    m_vx.reserve(std::size_t(m_nx) * m_ny);
    m_vy.reserve(std::size_t(m_nx) * m_ny);
    for (int cy = 0; cy < m_ny; ++cy)
        for (int cx = 0; cx < m_nx; ++cx) {
            const double ox = RandomReal(-0.5, 0.5) * j, oy = RandomReal(-0.5, 0.5) * j;
            m_vx.push_back((cx + 0.5 + ox) * m_dSpacing);
            m_vy.push_back((cy + 0.5 + oy) * m_dSpacing);
            // The first seeds come in row order, so a seed's id equals its cell index until
            // AddSeeds appends more.
            m_vCellOf.push_back(cy * m_nx + cx);
        }
}

int CJitterCells::CellAt(double x, double y) const {
    // Points outside the grid map to the nearest border cell: x = -5 floors below 0 and is clamped
    // to column 0.
    const int cx = std::clamp(int(std::floor(x / m_dSpacing)), 0, m_nx - 1);
    const int cy = std::clamp(int(std::floor(y / m_dSpacing)), 0, m_ny - 1);
    return cy * m_nx + cx;
}

void CJitterCells::AddSeeds(int iCell, int n) {
    // An index outside the grid adds nothing.
    if (iCell < 0 || iCell >= m_nx * m_ny) return;
    const int cx = iCell % m_nx, cy = iCell / m_nx;
    for (int i = 0; i < n; ++i) {
        // The 0.02..0.98 range keeps added seeds slightly inside the cell's borders.
        m_vx.push_back((cx + RandomReal(0.02, 0.98)) * m_dSpacing);
        m_vy.push_back((cy + RandomReal(0.02, 0.98)) * m_dSpacing);
        m_vCellOf.push_back(iCell);
    }
    // Emptying the start table marks the candidate index stale, and Nearest rebuilds it on its
    // next call.
    m_vStart.clear();
}

void CJitterCells::Index() const {
    const int nCells = m_nx * m_ny;
    // Seeds grouped by cell, then each cell's 3 x 3 block gathered once, so
    // a look-up walks one short contiguous list.
    std::vector<int> vFirst(std::size_t(nCells) + 1, 0), vOrder(m_vx.size());
    // This is a counting sort. Seeds are counted one slot ahead, then the prefix sum makes
    // vFirst[c]..vFirst[c + 1] the range of cell c in vOrder.
    for (int c : m_vCellOf)
        ++vFirst[std::size_t(c) + 1];
    for (int c = 0; c < nCells; ++c)
        vFirst[c + 1] += vFirst[c];
    // vFill is each cell's write cursor; filling by ascending id keeps each cell's seeds in id
    // order.
    std::vector<int> vFill(vFirst.begin(), vFirst.end() - 1);
    for (int id = 0; id < int(m_vx.size()); ++id)
        vOrder[vFill[m_vCellOf[id]]++] = id;
    m_vStart.assign(std::size_t(nCells) + 1, 0);
    m_vCandX.clear(), m_vCandY.clear(), m_vCandId.clear();
    // Each cell's candidates are the seeds of its 3 x 3 block, clipped at the grid's edges and
    // stored as floats. m_vStart[c + 1] records where cell c's list ends, and the previous end is
    // its start: a 2 x 1 grid with one seed per cell gives m_vStart = {0, 2, 4}.
    for (int cy = 0; cy < m_ny; ++cy)
        for (int cx = 0; cx < m_nx; ++cx) {
            for (int ny = std::max(0, cy - 1); ny <= std::min(m_ny - 1, cy + 1); ++ny)
                for (int nx = std::max(0, cx - 1); nx <= std::min(m_nx - 1, cx + 1); ++nx) {
                    const int c = ny * m_nx + nx;
                    for (int k = vFirst[c]; k < vFirst[c + 1]; ++k) {
                        const int id = vOrder[k];
                        m_vCandX.push_back(float(m_vx[id]));
                        m_vCandY.push_back(float(m_vy[id]));
                        m_vCandId.push_back(id);
                    }
                }
            m_vStart[std::size_t(cy) * m_nx + cx + 1] = int(m_vCandId.size());
        }
}

CJitterCells::CHit CJitterCells::Nearest(double x, double y) const {
    // Index runs on the first look-up after construction or after AddSeeds; the candidate members
    // are mutable, so this const method can build them.
    if (m_vStart.empty()) Index();
    const int c = CellAt(x, y);
    CHit hit;
    // The two smallest squared distances and their candidate positions, kept in order as the list
    // is scanned.
    double b1 = 1.0e300, b2 = 1.0e300;
    int i1 = -1, i2 = -1;
    for (int k = m_vStart[c]; k < m_vStart[c + 1]; ++k) {
        const double dx = m_vCandX[k] - x, dy = m_vCandY[k] - y;
        const double d = dx * dx + dy * dy;
        // A new best pushes the old best into second place.
        if (d < b1)
            b2 = b1, i2 = i1, b1 = d, i1 = k;
        else if (d < b2)
            b2 = d, i2 = k;
    }
    // Every cell holds its constructor seed, so the point's own cell always puts at least one
    // candidate in the list and i1 is set.
    hit.id = m_vCandId[i1];
    hit.d1 = std::sqrt(b1);
    // There is no second seed when the block has only one, as in a 1 x 1 grid without added seeds;
    // the defaults of id2, d2 and edge then stand.
    if (i2 >= 0) {
        hit.id2 = m_vCandId[i2];
        hit.d2 = std::sqrt(b2);
        const double sx = m_vCandX[i2] - m_vCandX[i1], sy = m_vCandY[i2] - m_vCandY[i1];
        const double sep = std::sqrt(sx * sx + sy * sy);
        // The difference of squared distances over twice the seed separation is the distance to
        // their bisector. Seeds at (0, 0) and (10, 0) with the point at (3, 0) give (49 - 9) / 20
        // = 2, the distance to x = 5. Coincident seeds give 0.
        hit.edge = sep > 0 ? (b2 - b1) / (2.0 * sep) : 0.0;
    }
    return hit;
}

CIntegralImage::CIntegralImage(const std::uint8_t* pMap, SIZE sz, bool bSquares)
    : m_w(std::max(0, int(sz.cx))), m_h(std::max(0, int(sz.cy))) {
    const std::size_t n = std::size_t(m_w + 1) * (m_h + 1);
    // Only the first table is filled, so MeanRGB on a byte map finds m_vSum[2] empty and returns
    // black.
    m_vSum[0].assign(n, 0);
    // Without squares m_vSq stays empty, and Var returns 0.
    if (bSquares) m_vSq.assign(n, 0);
    for (int y = 0; y < m_h; ++y) {
        const std::uint8_t* p = pMap + std::size_t(y) * m_w;
        // Each entry is the running sum of its row plus the entry above it; the 32-bit entries may
        // wrap on large maps, which Sum allows for.
        std::uint32_t row = 0;
        std::uint64_t rowSq = 0;
        const std::size_t o = std::size_t(y + 1) * (m_w + 1), up = std::size_t(y) * (m_w + 1);
        for (int x = 0; x < m_w; ++x) {
            row += p[x];
            m_vSum[0][o + x + 1] = m_vSum[0][up + x + 1] + row;
            if (bSquares) {
                rowSq += std::uint64_t(p[x]) * p[x];
                m_vSq[o + x + 1] = m_vSq[up + x + 1] + rowSq;
            }
        }
    }
}

// No squares are kept, so Var on a surface gives 0, and Mean reads m_vSum[0], which here holds
// red.
CIntegralImage::CIntegralImage(const CDADC& src) : m_w(src.Width()), m_h(src.Height()) {
    const std::size_t n = std::size_t(m_w + 1) * (m_h + 1);
    for (auto& v : m_vSum)
        v.assign(n, 0);
    for (int y = 0; y < m_h; ++y) {
        const std::uint8_t* p = src.Row(y);
        std::uint32_t row[3] = {0, 0, 0};
        const std::size_t o = std::size_t(y + 1) * (m_w + 1), up = std::size_t(y) * (m_w + 1);
        for (int x = 0; x < m_w; ++x, p += 3)
            for (int c = 0; c < 3; ++c) {
                row[c] += p[2 - c]; // red, green, blue from BGR
                m_vSum[c][o + x + 1] = m_vSum[c][up + x + 1] + row[c];
            }
    }
}

bool CIntegralImage::Clip(int& l, int& t, int& r, int& b) const {
    // Clamping to [0, w] x [0, h] before the test means an empty or inverted rectangle, such as l
    // = r = 5, returns false and the callers give 0.
    l = std::clamp(l, 0, m_w), r = std::clamp(r, 0, m_w);
    t = std::clamp(t, 0, m_h), b = std::clamp(b, 0, m_h);
    return r > l && b > t;
}

std::uint64_t CIntegralImage::Sum(const std::vector<std::uint32_t>& v, int l, int t, int r,
                                  int b) const {
    const std::size_t s = std::size_t(m_w) + 1;
    // A band of at most 2^32 / 255 pixels sums to less than 2^32, so its
    // wrapped difference is its true sum.
    const int rows = std::max(1, int((0xFFFFFFFFull / 255) / std::uint64_t(r - l)));
    std::uint64_t sum = 0;
    // Bands get shorter as the width grows: 1000 columns give 16843009 / 1000 = 16843 rows per
    // band, with the four corners of each band read once.
    for (int y0 = t; y0 < b; y0 += rows) {
        const int y1 = std::min(b, y0 + rows);
        // The corners combine in unsigned 32-bit arithmetic; the wrap-around cancels because the
        // band's true sum is below 2^32.
        sum += std::uint32_t(v[y1 * s + r] - v[y0 * s + r] - v[y1 * s + l] + v[y0 * s + l]);
    }
    return sum;
}

double CIntegralImage::Mean(int l, int t, int r, int b) const {
    if (!Clip(l, t, r, b)) return 0.0;
    return double(Sum(m_vSum[0], l, t, r, b)) / (double(r - l) * (b - t));
}

double CIntegralImage::Var(int l, int t, int r, int b) const {
    if (m_vSq.empty() || !Clip(l, t, r, b)) return 0.0;
    const std::size_t s = std::size_t(m_w) + 1;
    const std::uint64_t sq =
        m_vSq[b * s + r] - m_vSq[t * s + r] - m_vSq[b * s + l] + m_vSq[t * s + l];
    const double n = double(r - l) * (b - t);
    const double mean = double(Sum(m_vSum[0], l, t, r, b)) / n;
    // Variance is the mean square minus the squared mean, with small negative rounding results
    // raised to 0.
    return std::max(0.0, double(sq) / n - mean * mean);
}

COLORREF CIntegralImage::MeanRGB(int l, int t, int r, int b) const {
    // Only surface tables fill m_vSum[2], so a byte map or an empty rectangle gives black.
    if (m_vSum[2].empty() || !Clip(l, t, r, b)) return RGB(0, 0, 0);
    const double n = double(r - l) * (b - t);
    // Adding 0.5 before truncation rounds each channel mean to the nearest integer.
    const auto Channel = [&](int c) { return int(double(Sum(m_vSum[c], l, t, r, b)) / n + 0.5); };
    return RGB(Channel(0), Channel(1), Channel(2));
}
