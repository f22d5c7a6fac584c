// The geometry and rasterisation stages under the drawing verbs. Geometry is
// in pixel units with (x + 0.5, y + 0.5) the centre of pixel (x, y); a pixel
// belongs to a filled shape when its centre lies inside, with left and top
// edges inside and right and bottom edges outside. Every stage ends in spans.
#pragma once

#include "Region.h"
#include "base/WinTypes.h"

#include <vector>

namespace gdi {

struct CPointF {
    double x;
    double y;
};

using CContour = std::vector<CPointF>;

// Spans of the polygons' interior on rows [yMin, yMax) only (the caller's
// clip), by the even-odd (ALTERNATE) or non-zero (WINDING) rule.
void RasterisePolygons(const std::vector<CContour>& vContours, int iFillMode, int yMin, int yMax,
                       std::vector<CRowSpan>& vOut);

// Spans of a box with elliptic corners: the box spans centres [x0, x1) x
// [y0, y1) in continuous coordinates and each corner is a quarter ellipse
// with radii rx, ry (0 for square corners; half the box for an ellipse).
void RasteriseRoundBox(double x0, double y0, double x1, double y1, double rx, double ry, int yMin,
                       int yMax, std::vector<CRowSpan>& vOut);
// The same box's span on one row y; false when the row holds none.
bool RoundBoxRow(double x0, double y0, double x1, double y1, double rx, double ry, int y,
                 CSpan& span);

// Pixels of a one-pixel line from (x0, y0) towards (x1, y1), the end point
// left out, as runs on rows [yMin, yMax) and columns [xMin, xMax). The pixel
// in each column (or row, for steep lines) is the nearest to the ideal line,
// halves rounding down and to the right.
void RasteriseThinLine(int x0, int y0, int x1, int y1, int xMin, int yMin, int xMax, int yMax,
                       std::vector<CRowSpan>& vOut);

// The outline of a wide round pen along a polyline: one contour per segment,
// a capsule (a disc when the segment has no length), all turning one way so
// that the non-zero rule fills their union.
void StrokeContours(const std::vector<CPointF>& vPath, double dWidth, bool bClosed,
                    std::vector<CContour>& vOut);

// Flattening: points along a cubic Bézier (excluding its start point) and
// along an elliptic arc, close enough that no pixel differs.
void FlattenBezier(CPointF p0, CPointF p1, CPointF p2, CPointF p3, std::vector<CPointF>& vOut);
void FlattenArc(double cx, double cy, double rx, double ry, double dStart, double dSweep,
                std::vector<CPointF>& vOut);

} // namespace gdi
