/*
 * Turns the geometry of Raster.h into row spans. Every stage maps continuous edges to pixel
 * indices through FirstCentre, so all of them agree on which centres fall inside. Polygons are
 * swept row by row with a sorted edge table and an active list. Round boxes get one span per row
 * from an elliptic inset, and thin lines step one pixel per major-axis step with exact integer
 * rounding. Wide pens become capsule contours for the polygon filler, and curves are flattened
 * into points that feed those stages.
 */
#include "Raster.h"

#include "base/ZrfMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gdi {

namespace {

// Pixel index of the first centre at or right of x: the span [a, b) in
// continuous coordinates covers pixels [FirstCentre(a), FirstCentre(b)).
int FirstCentre(double x) {
    // Example: x = 2.5 gives ceil(2.0) = 2, so pixel 2, whose centre lies on the edge, counts as
    // inside. x = 2.6 gives 3. The span [2.5, 4.5) therefore covers pixels 2 and 3, with 4 left
    // out.
    const double d = std::ceil(x - 0.5);
    // The clamp keeps the cast to int defined for coordinates far outside the int range.
    return static_cast<int>(std::clamp(d, -2.0e9, 2.0e9));
}

// C++ division truncates toward zero, so a non-zero remainder with mixed signs needs one step
// down: -3 / 2 gives -1, corrected to -2. The divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// One non-horizontal polygon edge, stored top end first; dxdy is the change in x per unit y, and
// iFirst and iEnd are already clipped to the caller's rows.
struct CEdge {
    double xTop; // x at the top end
    double dxdy;
    double yTop;
    int iFirst; // first row whose centre the edge crosses
    int iEnd;   // row after the last one
    int iDir;   // +1 downwards, -1 upwards
};

} // namespace

// Each contour is closed by wrapping to its first point. An edge owns the rows whose centres lie
// in [top, bottom), so a vertex shared by two edges is counted once.
void RasterisePolygons(const std::vector<CContour>& vContours, int iFillMode, int yMin, int yMax,
                       std::vector<CRowSpan>& vOut) {
    std::vector<CEdge> vEdges;
    for (const CContour& c : vContours) {
        const std::size_t n = c.size();
        if (n < 2) continue;
        for (std::size_t i = 0; i < n; ++i) {
            CPointF a = c[i], b = c[(i + 1) % n];
            // Horizontal edges cross no row centre and would divide by zero in dxdy.
            if (a.y == b.y) continue;
            int iDir = 1;
            // Edges are stored top-down; iDir keeps the original direction for the non-zero rule.
            if (a.y > b.y) std::swap(a, b), iDir = -1;
            CEdge e;
            e.yTop = a.y;
            e.xTop = a.x;
            e.dxdy = (b.x - a.x) / (b.y - a.y);
            e.iFirst = std::max(FirstCentre(a.y), yMin);
            e.iEnd = std::min(FirstCentre(b.y), yMax);
            e.iDir = iDir;
            if (e.iFirst < e.iEnd) vEdges.push_back(e);
        }
    }
    if (vEdges.empty()) return;
    // Sorting by first row lets the sweep admit edges with one forward index.
    std::sort(vEdges.begin(), vEdges.end(),
              [](const CEdge& a, const CEdge& b) { return a.iFirst < b.iFirst; });
    int yEnd = yMin;
    for (const CEdge& e : vEdges)
        yEnd = std::max(yEnd, e.iEnd);

    std::vector<const CEdge*> vActive;
    std::vector<std::pair<double, int>> vCross;
    std::size_t iNext = 0;
    // The sweep only visits rows from the first edge's top row up to the largest iEnd of any edge.
    for (int y = vEdges.front().iFirst; y < yEnd; ++y) {
        while (iNext < vEdges.size() && vEdges[iNext].iFirst <= y)
            vActive.push_back(&vEdges[iNext++]);
        std::erase_if(vActive, [y](const CEdge* e) { return e->iEnd <= y; });
        if (vActive.empty()) {
            // When no edge is active, the sweep jumps to the next edge's first row: the loop's ++y
            // lands exactly on it.
            if (iNext < vEdges.size()) y = vEdges[iNext].iFirst - 1;
            continue;
        }
        const double yc = y + 0.5;
        vCross.clear();
        for (const CEdge* e : vActive)
            vCross.push_back({e->xTop + (yc - e->yTop) * e->dxdy, e->iDir});
        std::sort(vCross.begin(), vCross.end());
        if (iFillMode == 2) { // WINDING
            int iWinding = 0;
            // The winding count after crossing i decides the gap up to crossing i + 1. Two
            // overlapping contours in the same direction give counts 1, 2, 1, 0, so their union is
            // filled.
            for (std::size_t i = 0; i + 1 < vCross.size(); ++i) {
                iWinding += vCross[i].second;
                if (iWinding == 0) continue;
                const int x0 = FirstCentre(vCross[i].first), x1 = FirstCentre(vCross[i + 1].first);
                if (x0 < x1) vOut.push_back({y, x0, x1});
            }
        } else {
            // Even-odd pairs the sorted crossings; a trailing unpaired crossing is ignored.
            for (std::size_t i = 0; i + 1 < vCross.size(); i += 2) {
                const int x0 = FirstCentre(vCross[i].first), x1 = FirstCentre(vCross[i + 1].first);
                if (x0 < x1) vOut.push_back({y, x0, x1});
            }
        }
    }
}

bool RoundBoxRow(double x0, double y0, double x1, double y1, double rx, double ry, int y,
                 CSpan& span) {
    // Rows outside [FirstCentre(y0), FirstCentre(y1)) hold no pixel of the box.
    if (x1 <= x0 || y1 <= y0 || y < FirstCentre(y0) || y >= FirstCentre(y1)) return false;
    // Radii larger than half the box are clamped so that opposite corners meet instead of
    // overlapping.
    rx = std::clamp(rx, 0.0, (x1 - x0) / 2);
    ry = std::clamp(ry, 0.0, (y1 - y0) / 2);
    const double yc = y + 0.5;
    double t = 0.0;
    // t is how far the row centre reaches into a corner band, from 0 at the straight sides to 1 at
    // the extreme row.
    if (ry > 0.0 && yc < y0 + ry)
        t = (y0 + ry - yc) / ry;
    else if (ry > 0.0 && yc > y1 - ry)
        t = (yc - (y1 - ry)) / ry;
    // Keeps the square root's argument non-negative against rounding.
    t = std::min(t, 1.0);
    // Example: with rx = ry = 4, y0 = 0 and row 0, t = 3.5 / 4 = 0.875. The square root gives
    // about 0.484, so the inset is about 2.06 pixels on each side.
    const double dInset = rx * (1.0 - std::sqrt(1.0 - t * t));
    span.x0 = FirstCentre(x0 + dInset);
    span.x1 = FirstCentre(x1 - dInset);
    return span.x0 < span.x1;
}

void RasteriseRoundBox(double x0, double y0, double x1, double y1, double rx, double ry, int yMin,
                       int yMax, std::vector<CRowSpan>& vOut) {
    if (x1 <= x0 || y1 <= y0) return;
    const int yFirst = std::max(FirstCentre(y0), yMin);
    const int yLast = std::min(FirstCentre(y1), yMax);
    CSpan s;
    for (int y = yFirst; y < yLast; ++y)
        if (RoundBoxRow(x0, y0, x1, y1, rx, ry, y, s)) vOut.push_back({y, s.x0, s.x1});
}

void RasteriseThinLine(int x0, int y0, int x1, int y1, int xMin, int yMin, int xMax, int yMax,
                       std::vector<CRowSpan>& vOut) {
    // 64-bit differences and products keep 2 * k * dy from overflowing with extreme int endpoints.
    const std::int64_t dx = std::int64_t(x1) - x0, dy = std::int64_t(y1) - y0;
    const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    // The end point is left out, so a zero-length line draws nothing.
    if (adx == 0 && ady == 0) return;
    if (adx >= ady) {
        // One pixel per column: y = y0 + k dy / |dx|, halves rounding down.
        const std::int64_t sx = dx > 0 ? 1 : -1;
        // k runs over [0, |dx|), which leaves out the end column. For leftward lines the column
        // bounds are mirrored: x = x0 - k lies in [xMin, xMax) exactly when k lies in [x0 - (xMax
        // - 1), x0 - xMin + 1).
        std::int64_t kLo = 0, kHi = adx; // [kLo, kHi)
        if (sx > 0) {
            kLo = std::max<std::int64_t>(kLo, std::int64_t(xMin) - x0);
            kHi = std::min<std::int64_t>(kHi, std::int64_t(xMax) - x0);
        } else {
            kLo = std::max<std::int64_t>(kLo, std::int64_t(x0) - (xMax - 1));
            kHi = std::min<std::int64_t>(kHi, std::int64_t(x0) - xMin + 1);
        }
        int iRunY = 0, iRunX0 = 0, iRunX1 = 0;
        bool bRun = false;
        for (std::int64_t k = kLo; k < kHi; ++k) {
            const int x = static_cast<int>(x0 + sx * k);
            // floor((2k dy + |dx|) / (2|dx|)) is k dy / |dx| rounded with halves toward larger y.
            // Example: dx = 4, dy = 2, k = 1 gives 8 / 8 = 1, so the exact 0.5 rounds to 1.
            const int y = static_cast<int>(y0 + FloorDiv(2 * k * dy + adx, 2 * adx));
            if (y < yMin || y >= yMax) continue;
            // Pixels on the same row that touch the current run extend it on the right (rightward
            // lines) or on the left (leftward lines), so a flat line becomes one span per row.
            if (bRun && y == iRunY && (x == iRunX1 || x == iRunX0 - 1)) {
                iRunX0 = std::min(iRunX0, x);
                iRunX1 = std::max(iRunX1, x + 1);
                continue;
            }
            if (bRun) vOut.push_back({iRunY, iRunX0, iRunX1});
            bRun = true, iRunY = y, iRunX0 = x, iRunX1 = x + 1;
        }
        if (bRun) vOut.push_back({iRunY, iRunX0, iRunX1});
        return;
    }
    // One pixel per row: x = x0 + k dx / |dy|, halves rounding right.
    const std::int64_t sy = dy > 0 ? 1 : -1;
    std::int64_t kLo = 0, kHi = ady;
    if (sy > 0) {
        kLo = std::max<std::int64_t>(kLo, std::int64_t(yMin) - y0);
        kHi = std::min<std::int64_t>(kHi, std::int64_t(yMax) - y0);
    } else {
        kLo = std::max<std::int64_t>(kLo, std::int64_t(y0) - (yMax - 1));
        kHi = std::min<std::int64_t>(kHi, std::int64_t(y0) - yMin + 1);
    }
    for (std::int64_t k = kLo; k < kHi; ++k) {
        const int y = static_cast<int>(y0 + sy * k);
        // The same rounding on the other axis: halves go toward larger x. Each row gets a single
        // pixel, so no runs need merging.
        const int x = static_cast<int>(x0 + FloorDiv(2 * k * dx + ady, 2 * ady));
        if (x >= xMin && x < xMax) vOut.push_back({y, x, x + 1});
    }
}

namespace {
// Outline points are snapped to 1/256 pixel: the trigonometry's last-bit noise
// must not decide whether a pixel centre lying on an edge is inside.
double Snap(double v) {
    // Example: 10.0000000001 snaps to 10 exactly.
    return std::round(v * 256.0) / 256.0;
}
} // namespace

void StrokeContours(const std::vector<CPointF>& vPath, double dWidth, bool bClosed,
                    std::vector<CContour>& vOut) {
    if (vPath.empty()) return;
    const double h = dWidth / 2.0;
    // Points on each half circle: enough that the polygon stays within a
    // fraction of a pixel of the circle.
    const int k = std::clamp(static_cast<int>(std::ceil(PI * h / 1.5)), 4, 128);
    auto disc = [&](CPointF p) {
        CContour c;
        for (int i = 0; i < 2 * k; ++i) {
            // A disc's angles grow like a capsule's, so discs and capsules share one orientation.
            const double a = TWO_PI * i / (2 * k);
            c.push_back({Snap(p.x + h * std::cos(a)), Snap(p.y + h * std::sin(a))});
        }
        vOut.push_back(std::move(c));
    };
    const std::size_t n = vPath.size();
    // A closed path needs more than two points to get its closing segment; with two points that
    // segment would repeat the first one.
    const std::size_t nSegments = bClosed && n > 2 ? n : n - 1;
    // A single point makes one disc.
    if (n == 1) return disc(vPath[0]);
    for (std::size_t i = 0; i < nSegments; ++i) {
        const CPointF p0 = vPath[i], p1 = vPath[(i + 1) % n];
        const double dx = p1.x - p0.x, dy = p1.y - p0.y;
        if (dx == 0.0 && dy == 0.0) {
            disc(p0);
            continue;
        }
        const double a = std::atan2(dy, dx);
        CContour c;
        // Two half circles of k + 1 points each.
        c.reserve(2 * k + 2);
        // Half circle round the end point, then round the start point; the
        // angle only grows, so every capsule turns the same way.
        for (int j = 0; j <= k; ++j) {
            // From a - 90 to a + 90 degrees around the end point, then on to a + 270 around the
            // start point: the angle rises without a break around the whole capsule.
            const double t = a - HALF_PI + PI * j / k;
            c.push_back({Snap(p1.x + h * std::cos(t)), Snap(p1.y + h * std::sin(t))});
        }
        for (int j = 0; j <= k; ++j) {
            const double t = a + HALF_PI + PI * j / k;
            c.push_back({Snap(p0.x + h * std::cos(t)), Snap(p0.y + h * std::sin(t))});
        }
        vOut.push_back(std::move(c));
    }
}

void FlattenBezier(CPointF p0, CPointF p1, CPointF p2, CPointF p3, std::vector<CPointF>& vOut) {
    auto len = [](double x, double y) { return std::sqrt(x * x + y * y); };
    // d is the larger second difference of the control polygon, a bound on how far the curve
    // bends.
    const double d = std::max(len(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                              len(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
    // Segments so that the chords stay within a quarter pixel of the curve.
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(3.0 * d))), 1, 10000);
    for (int i = 1; i <= n; ++i) {
        // At i = n, t is 1 and only b3 is non-zero, so the last point is exactly p3.
        const double t = static_cast<double>(i) / n, u = 1.0 - t;
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        vOut.push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                        b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
    }
}

void FlattenArc(double cx, double cy, double rx, double ry, double dStart, double dSweep,
                std::vector<CPointF>& vOut) {
    // The 0.25 floor keeps the step finite for tiny or zero radii.
    const double r = std::max({rx, ry, 0.25});
    // The step keeps each chord's sagitta at 1/8 pixel on a circle of the larger radius. Example:
    // r = 8 gives a step of about 0.354 rad, so a full turn takes 18 segments.
    const double dStep = 2.0 * std::acos(std::max(-1.0, 1.0 - 0.125 / r));
    const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(dSweep) / dStep)), 1, 100000);
    // Both ends are emitted, n + 1 points in all.
    for (int i = 0; i <= n; ++i) {
        const double a = dStart + dSweep * i / n;
        // Angles grow counter-clockwise on screen, where y points down.
        vOut.push_back({cx + rx * std::cos(a), cy - ry * std::sin(a)});
    }
}

} // namespace gdi
