/*
 * Holds free helpers shared by the grid and pattern effects, plus a font cache. CellMeans sums
 * every source pixel into its cell in one pass and then divides each cell by its count.
 * IsoSegments runs marching squares and hands each piece to a callback. WalkPolyline steps along a
 * polyline at a fixed arc length. CFontTable keeps one created font per height and angle in a map.
 * Only CFontTable carries state between calls.
 */
#include "Grid.h"

#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void CellMeans(const CDADC& src, const std::uint8_t* pFF, const CSquareGrid& grid,
               std::vector<COLORREF>& vCols, std::vector<std::uint8_t>& vVals) {
    const int w = src.Width(), h = src.Height();
    const int nx = int(grid.Nx()), ny = int(grid.Ny());
    const std::size_t nCells = std::size_t(nx) * std::size_t(ny);
    // 64-bit sums: a 32-bit sum of 255s would overflow beyond about 16.8 million pixels in one
    // cell.
    std::vector<std::uint64_t> vSum(nCells * 5, 0); // b, g, r, field, count
    std::vector<int> vCellX(std::size_t(std::max(w, 1)));
    for (int x = 0; x < w; ++x)
        vCellX[std::size_t(x)] = int(std::int64_t(x) * nx / w);
    for (int y = 0; y < h; ++y) {
        // The same even split is used for rows; the grid itself is consulted only for its counts
        // and for the centres of empty cells.
        const int j = int(std::int64_t(y) * ny / h);
        const std::uint8_t* p = src.Row(y);
        const std::uint8_t* f = pFF ? pFF + std::size_t(y) * std::size_t(w) : nullptr;
        std::uint64_t* pRow = vSum.data() + std::size_t(j) * std::size_t(nx) * 5;
        // Source pixels are three bytes in B, G, R order, as the RGB(p[2], p[1], p[0]) below
        // shows.
        for (int x = 0; x < w; ++x, p += 3) {
            std::uint64_t* s = pRow + std::size_t(vCellX[std::size_t(x)]) * 5;
            s[0] += p[0], s[1] += p[1], s[2] += p[2];
            // Luma is truncated per pixel before it is summed.
            s[3] += f ? f[x] : std::uint64_t((2 * p[2] + 5 * p[1] + p[0]) / 8);
            s[4] += 1;
        }
    }
    vCols.assign(nCells, 0);
    vVals.assign(nCells, 0);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const std::size_t k = std::size_t(j) * std::size_t(nx) + std::size_t(i);
            const std::uint64_t* s = vSum.data() + k * 5;
            // Arises when nx exceeds w: with w = 2 and nx = 3, columns 0 and 1 go to cells 0 and
            // 1, and cell 2 gets none.
            if (s[4] == 0) {
                // A cell narrower than a pixel holds none: it shows the pixel
                // under its centre.
                const CRealPoint c = grid.GetRealCellCentre(i, j);
                const int x = std::clamp(int(c.x), 0, w - 1), y = std::clamp(int(c.y), 0, h - 1);
                const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
                vCols[k] = RGB(p[2], p[1], p[0]);
                vVals[k] = pFF ? pFF[std::size_t(y) * std::size_t(w) + std::size_t(x)]
                               : std::uint8_t((2 * p[2] + 5 * p[1] + p[0]) / 8);
                continue;
            }
            // Adding half the count rounds to nearest: a sum of 7 over 2 pixels gives (7 + 1) / 2
            // = 4.
            const std::uint64_t n = s[4], half = n / 2;
            vCols[k] = RGB(int((s[2] + half) / n), int((s[1] + half) / n), int((s[0] + half) / n));
            vVals[k] = std::uint8_t((s[3] + half) / n);
        }
}

void IsoSegments(const std::uint8_t* pMap, SIZE sz, int iLevel,
                 const std::function<void(CRealPoint a, CRealPoint b)>& fnEmit) {
    const int w = sz.cx, h = sz.cy;
    // Fewer than 2 by 2 samples make no square.
    if (!pMap || w < 2 || h < 2) return;
    const double L = iLevel;
    auto at = [&](int x, int y) { return double(pMap[std::size_t(y) * std::size_t(w) + x]); };
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            // Corners clockwise from the top left, and the sides between them:
            // side k joins corner k and corner k + 1.
            const double v[4] = {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)};
            const CRealPoint c[4] = {{double(x), double(y)},
                                     {double(x + 1), double(y)},
                                     {double(x + 1), double(y + 1)},
                                     {double(x), double(y + 1)}};
            int iCase = 0;
            for (int k = 0; k < 4; ++k)
                if (v[k] >= L) iCase |= 1 << k;
            if (iCase == 0 || iCase == 15) continue;
            auto cut = [&](int k) {
                const int k2 = (k + 1) & 3;
                // Only sides whose ends lie on opposite sides of the level are cut, so the divisor
                // is never zero. For example, v = 100 and 200 at level 150 gives t = 0.5.
                const double t = (L - v[k]) / (v[k2] - v[k]);
                return CRealPoint{c[k].x + t * (c[k2].x - c[k].x), c[k].y + t * (c[k2].y - c[k].y)};
            };
            if (iCase == 5 || iCase == 10) {
                // A saddle: the mean decides whether the inside corners join
                // through the middle; each pair of sides then cuts off a corner.
                const bool bMidIn = (v[0] + v[1] + v[2] + v[3]) / 4 >= L;
                // Case 5 has corners 0 and 2 inside. If the middle is inside too, they join, and
                // the outside corners 1 and 3 are cut off. Case 10 with the middle outside leaves
                // the inside corners 1 and 3 apart, so they are cut off too.
                const bool bCutOdd = (iCase == 5) == bMidIn; // cut off corners 1 and 3
                if (bCutOdd) {
                    fnEmit(cut(0), cut(1));
                    fnEmit(cut(2), cut(3));
                } else {
                    fnEmit(cut(3), cut(0));
                    fnEmit(cut(1), cut(2));
                }
                continue;
            }
            CRealPoint pts[2];
            int n = 0;
            // Outside saddles, exactly two sides change state, which gives one segment.
            for (int k = 0; k < 4 && n < 2; ++k)
                if (((iCase >> k) & 1) != ((iCase >> ((k + 1) & 3)) & 1)) pts[n++] = cut(k);
            if (n == 2) fnEmit(pts[0], pts[1]);
        }
}

void WalkPolyline(const CRealPoint* pPts, int n, double dSpacing, double dPhase,
                  const std::function<void(CRealPoint p, CRealPoint tangent)>& fnEmit) {
    // Written as !(>=) so that a NaN spacing is rejected as well.
    if (!pPts || n < 2 || !(dSpacing >= 1e-6)) return;
    double dNext = std::fmod(dPhase, dSpacing);
    // fmod keeps the sign of the phase, so a negative phase is moved up: phase -3 with spacing 10
    // gives 7. A NaN phase starts at 0.
    if (!(dNext >= 0)) dNext = dNext < 0 ? dNext + dSpacing : 0;
    double dDone = 0; // arc length at the start of the piece
    for (int i = 0; i + 1 < n; ++i) {
        const double dx = pPts[i + 1].x - pPts[i].x, dy = pPts[i + 1].y - pPts[i].y;
        const double dLen = std::hypot(dx, dy);
        // A zero-length piece has no tangent, so it is skipped.
        if (!(dLen > 0)) continue;
        const CRealPoint t{dx / dLen, dy / dLen};
        // A point falling exactly on a piece's end is emitted with that piece, and dNext moves
        // past it, so the next piece does not repeat it.
        while (dNext <= dDone + dLen) {
            const double u = dNext - dDone;
            fnEmit({pPts[i].x + t.x * u, pPts[i].y + t.y * u}, t);
            dNext += dSpacing;
        }
        dDone += dLen;
    }
}

CFontTable::CFontTable(const char* pszFace, int iCharSet, int iWeight) {
    if (pszFace)
        std::memcpy(m_lf.lfFaceName, pszFace, strnlen(pszFace, sizeof(m_lf.lfFaceName) - 1));
    m_lf.lfCharSet = BYTE(iCharSet);
    m_lf.lfWeight = iWeight;
}

const gdi::CFont& CFontTable::Get(int iHeight, int iTenthsDeg) {
    iHeight = std::max(1, iHeight);
    // Folds angles into [0, 3600), so -900 becomes 2700 and equal angles share one entry.
    iTenthsDeg %= 3600;
    if (iTenthsDeg < 0) iTenthsDeg += 3600;
    const auto key = std::make_pair(iHeight, iTenthsDeg);
    auto it = m_Fonts.find(key);
    if (it == m_Fonts.end()) {
        gdi::LOGFONT lf = m_lf;
        lf.lfHeight = iHeight;
        // Escapement and orientation are set together so that the glyphs turn with their baseline.
        lf.lfEscapement = lf.lfOrientation = iTenthsDeg;
        // Created only on the first request. std::map nodes do not move, so the returned reference
        // stays valid for the table's lifetime.
        it = m_Fonts.emplace(key, gdi::CFont::CreateFontIndirect(lf)).first;
    }
    return it->second;
}
