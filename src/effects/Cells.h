// Cell structures for effects that break a picture into regions: Voronoi
// cells on a jittered grid whose nearest-seed search costs a constant, and
// summed-area tables that give any rectangle's mean in four look-ups.
#pragma once

#include "base/WinTypes.h"

#include <cstdint>
#include <vector>

class CDADC;

// Voronoi (Worley) seeds on a jittered grid: one seed per square cell of the
// given spacing, placed at random within jitter (0..1) of the cell, plus any
// extra seeds added to a cell. Nearest looks only at the 3 x 3 cells around a
// point, so its cost does not grow with the number of cells. Seeds are drawn
// from the shared generator in row order, so one seed gives one layout.
class CJitterCells {
public:
    struct CHit {
        int id = 0;         // the nearest seed
        int id2 = -1;       // the second nearest, -1 when there is none
        double d1 = 0.0;    // distance to the nearest
        double d2 = 1.0e30; // distance to the second nearest
        // Distance from the point to the bisector of the two seeds: the
        // border between their cells, the width of a seam.
        double edge = 1.0e30;
    };

    CJitterCells(SIZE sz, double dSpacing, double dJitter);

    int CellsX() const { return m_nx; }
    int CellsY() const { return m_ny; }
    double Spacing() const { return m_dSpacing; }
    // The cell holding (x, y), clamped to the grid.
    int CellAt(double x, double y) const;
    // Adds n seeds anywhere in the cell (its index is y * CellsX() + x). Call
    // before the first Nearest.
    void AddSeeds(int iCell, int n);

    int SeedCount() const { return int(m_vx.size()); }
    double SeedX(int id) const { return m_vx[id]; }
    double SeedY(int id) const { return m_vy[id]; }

    CHit Nearest(double x, double y) const;

private:
    void Index() const;

    int m_nx = 1, m_ny = 1;
    double m_dSpacing = 1.0;
    std::vector<double> m_vx, m_vy;
    std::vector<int> m_vCellOf; // cell of each seed
    // Seeds of the 3 x 3 block around each cell, contiguous per cell.
    mutable std::vector<int> m_vStart;
    mutable std::vector<float> m_vCandX, m_vCandY;
    mutable std::vector<int> m_vCandId;
};

// Summed-area tables of a byte map (and optionally of its squares) or of a
// surface's three colours, built in one pass. The tables wrap modulo 2^32
// (2^64 for squares); a large rectangle is summed in bands small enough for
// each band's sum to fit, so every rectangle's sum is exact.
class CIntegralImage {
public:
    // A map of sz.cx x sz.cy bytes, row by row; with bSquares also v * v.
    CIntegralImage(const std::uint8_t* pMap, SIZE sz, bool bSquares);
    // A surface's red, green and blue.
    explicit CIntegralImage(const CDADC& src);

    // Rectangle [l, r) x [t, b), clipped to the map; an empty one gives 0.
    double Mean(int l, int t, int r, int b) const;
    double Var(int l, int t, int r, int b) const; // needs the squares
    // Mean red, green and blue (surfaces only).
    COLORREF MeanRGB(int l, int t, int r, int b) const;

private:
    bool Clip(int& l, int& t, int& r, int& b) const;
    std::uint64_t Sum(const std::vector<std::uint32_t>& v, int l, int t, int r, int b) const;

    int m_w = 0, m_h = 0;
    std::vector<std::uint32_t> m_vSum[3]; // value, or red, green, blue
    std::vector<std::uint64_t> m_vSq;
};
