// What the tile, grid and pattern effects share: the mean colour and field of
// every cell of a square grid, iso-lines of a byte map as loose segments,
// points at equal steps along a line, and fonts kept per size and angle.
#pragma once

#include "base/WinTypes.h"
#include "engine/Geometry.h"
#include "gdi/Dc.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class CDADC;

// One pass over the source adding every pixel into its cell of the grid (laid
// over the source): the mean colour per cell, and the mean of the field pFF
// (a source-size map; its luma (2R + 5G + B) / 8 when pFF is null). Cells
// narrower than a pixel take the pixel under their centre. Cells are stored
// row by row, index j * nx + i.
void CellMeans(const CDADC& src, const std::uint8_t* pFF, const CSquareGrid& grid,
               std::vector<COLORREF>& vCols, std::vector<std::uint8_t>& vVals);

// Marching squares over a byte map at a level: the iso-line's pieces inside
// each square of four neighbouring samples, ends interpolated along the
// square's sides, saddles split by the square's mean. Points are in map
// pixels (sample (x, y) at (x, y)). The pieces come unchained, row by row;
// drawn with a round pen they join without gaps.
void IsoSegments(const std::uint8_t* pMap, SIZE sz, int iLevel,
                 const std::function<void(CRealPoint a, CRealPoint b)>& fnEmit);

// Points at equal arc length along a polyline, the first at arc length phase
// (kept within [0, spacing)), each with the unit tangent of its piece.
// A spacing below 1e-6 gives nothing.
void WalkPolyline(const CRealPoint* pPts, int n, double dSpacing, double dPhase,
                  const std::function<void(CRealPoint p, CRealPoint tangent)>& fnEmit);

// Fonts of one face, weight and character set, made once per height and
// angle (tenths of a degree), so that scattering many letters resolves the
// face and its glyphs once per size instead of once per letter.
class CFontTable {
public:
    CFontTable(const char* pszFace, int iCharSet, int iWeight);
    // The font of that cell height (pixels, at least 1) and escapement.
    const gdi::CFont& Get(int iHeight, int iTenthsDeg);

private:
    gdi::LOGFONT m_lf;
    std::map<std::pair<int, int>, gdi::CFont> m_Fonts;
};
