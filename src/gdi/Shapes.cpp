// The drawing verbs for lines and shapes: geometry to spans (Raster.h), spans
// to pixels (CDC::FillSpan). Filled shapes cover the pixels whose centres lie
// inside, pens are centred on the outline through the pixel centres, so a
// shape with a pen covers its whole bounding rectangle (right and bottom edge
// excluded) and with the null pen one pixel less in width and height.
#include "Dc.h"
#include "Raster.h"

#include "base/ZrfMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gdi {

namespace {

CPointF Centre(POINT p) {
    return {p.x + 0.5, p.y + 0.5};
}

bool HasPen(const CDC& dc) {
    return dc.GetPen().iStyle != PS_NULL;
}
bool HasBrush(const CBrush& b) {
    return b.eStyle != EBrushStyle::Null;
}
double PenWidth(const CDC& dc) {
    return std::max(1, dc.GetPen().iWidth);
}

void FillContours(CDC& dc, const std::vector<CContour>& vContours, int iMode, COLORREF col) {
    const RECT rc = dc.GetClipBox();
    std::vector<CRowSpan> vSpans;
    RasterisePolygons(vContours, iMode, rc.top, rc.bottom, vSpans);
    dc.FillSpans(vSpans, col);
}

// Strokes a path of pixel positions with the selected pen.
void StrokeIntPath(CDC& dc, const std::vector<POINT>& vPts, bool bClosed) {
    if (!HasPen(dc) || vPts.empty()) return;
    const CPen& pen = dc.GetPen();
    if (pen.iWidth <= 1) {
        const RECT rc = dc.GetClipBox();
        std::vector<CRowSpan> vSpans;
        const std::size_t n = vPts.size();
        const std::size_t nSeg = bClosed && n > 2 ? n : n - 1;
        for (std::size_t i = 0; i < nSeg; ++i) {
            const POINT a = vPts[i], b = vPts[(i + 1) % n];
            RasteriseThinLine(a.x, a.y, b.x, b.y, rc.left, rc.top, rc.right, rc.bottom, vSpans);
        }
        dc.FillSpans(vSpans, pen.col);
        return;
    }
    std::vector<CPointF> vPath;
    for (POINT p : vPts)
        vPath.push_back(Centre(p));
    std::vector<CContour> vContours;
    StrokeContours(vPath, pen.iWidth, bClosed, vContours);
    FillContours(dc, vContours, WINDING, pen.col);
}

// Strokes a flattened curve (continuous coordinates).
void StrokeCurve(CDC& dc, const std::vector<CPointF>& vPath) {
    if (!HasPen(dc) || vPath.empty()) return;
    if (dc.GetPen().iWidth > 1) {
        std::vector<CContour> vContours;
        StrokeContours(vPath, dc.GetPen().iWidth, false, vContours);
        FillContours(dc, vContours, WINDING, dc.GetPen().col);
        return;
    }
    std::vector<POINT> vPts;
    for (const CPointF& p : vPath) {
        const POINT q{static_cast<int>(std::floor(std::clamp(p.x, -2e9, 2e9))),
                      static_cast<int>(std::floor(std::clamp(p.y, -2e9, 2e9)))};
        if (vPts.empty() || !(vPts.back() == q)) vPts.push_back(q);
    }
    if (vPts.size() > 1) StrokeIntPath(dc, vPts, false);
}

// Spans of outer minus inner; each list has at most one span per row, rows rising.
std::vector<CRowSpan> RingSpans(const std::vector<CRowSpan>& vOuter,
                                const std::vector<CRowSpan>& vInner) {
    std::vector<CRowSpan> vOut;
    std::size_t j = 0;
    for (const CRowSpan& o : vOuter) {
        while (j < vInner.size() && vInner[j].y < o.y)
            ++j;
        if (j == vInner.size() || vInner[j].y != o.y || vInner[j].x1 <= o.x0 ||
            vInner[j].x0 >= o.x1) {
            vOut.push_back(o);
            continue;
        }
        if (o.x0 < vInner[j].x0) vOut.push_back({o.y, o.x0, vInner[j].x0});
        if (vInner[j].x1 < o.x1) vOut.push_back({o.y, vInner[j].x1, o.x1});
    }
    return vOut;
}

// Rectangle, RoundRect and Ellipse: a box through the outline's pixel centres
// with elliptic corners of radii rx, ry; the brush fills inside the outline,
// the pen covers a band of its width centred on it (round where it turns).
bool DrawRoundBox(CDC& dc, int l, int t, int r, int b, double rx, double ry) {
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    if (r == l || b == t) return true;
    const RECT rc = dc.GetClipBox();
    const double x0 = l + 0.5, y0 = t + 0.5, x1 = r - 0.5, y1 = b - 0.5;
    if (HasBrush(dc.GetBrush())) {
        // Under a pen the brush fills up to the pen's centre line; without one
        // it covers the shape inscribed in [l, r - 1] x [t, b - 1], so the right
        // and bottom edge stay out and the shape stays symmetric.
        std::vector<CRowSpan> vFill;
        if (HasPen(dc))
            RasteriseRoundBox(x0, y0, x1, y1, rx, ry, rc.top, rc.bottom, vFill);
        else
            RasteriseRoundBox(l, t, r - 1, b - 1, rx, ry, rc.top, rc.bottom, vFill);
        dc.FillSpans(vFill, dc.GetBrush().col);
    }
    if (!HasPen(dc)) return true;
    const double h = PenWidth(dc) / 2.0;
    std::vector<CRowSpan> vOuter, vInner;
    RasteriseRoundBox(x0 - h, y0 - h, x1 + h, y1 + h, rx + h, ry + h, rc.top, rc.bottom, vOuter);
    RasteriseRoundBox(x0 + h, y0 + h, x1 - h, y1 - h, std::max(0.0, rx - h), std::max(0.0, ry - h),
                      rc.top, rc.bottom, vInner);
    dc.FillSpans(RingSpans(vOuter, vInner), dc.GetPen().col);
    return true;
}

} // namespace

POINT CDC::MoveTo(int x, int y) {
    return std::exchange(m_State.ptCurrent, POINT{x, y});
}

bool CDC::LineTo(int x, int y) {
    const POINT from = m_State.ptCurrent;
    m_State.ptCurrent = {x, y};
    StrokeIntPath(*this, {from, {x, y}}, false);
    return true;
}

bool CDC::Polyline(const POINT* pts, int n) {
    if (!pts || n < 2) return false;
    StrokeIntPath(*this, std::vector<POINT>(pts, pts + n), false);
    return true;
}

bool CDC::PolyPolyline(const POINT* pts, const DWORD* pCounts, int nPolys) {
    if (!pts || !pCounts || nPolys < 1) return false;
    for (int i = 0; i < nPolys; ++i) {
        if (pCounts[i] >= 2) StrokeIntPath(*this, std::vector<POINT>(pts, pts + pCounts[i]), false);
        pts += pCounts[i];
    }
    return true;
}

bool CDC::PolyPolygon(const POINT* pts, const int* pCounts, int nPolys) {
    if (!pts || !pCounts || nPolys < 1) return false;
    std::vector<CContour> vContours;
    const POINT* p = pts;
    for (int i = 0; i < nPolys; ++i) {
        CContour c;
        for (int j = 0; j < pCounts[i]; ++j)
            c.push_back(Centre(p[j]));
        vContours.push_back(std::move(c));
        p += std::max(0, pCounts[i]);
    }
    if (HasBrush(m_State.brush))
        FillContours(*this, vContours, m_State.iPolyFillMode, m_State.brush.col);
    p = pts;
    for (int i = 0; i < nPolys; ++i) {
        if (pCounts[i] >= 2) StrokeIntPath(*this, std::vector<POINT>(p, p + pCounts[i]), true);
        p += std::max(0, pCounts[i]);
    }
    return true;
}

bool CDC::Polygon(const POINT* pts, int n) {
    if (!pts || n < 2) return false;
    return PolyPolygon(pts, &n, 1);
}

bool CDC::Rectangle(int iLeft, int iTop, int iRight, int iBottom) {
    return DrawRoundBox(*this, iLeft, iTop, iRight, iBottom, 0.0, 0.0);
}

bool CDC::RoundRect(int iLeft, int iTop, int iRight, int iBottom, int iWidth, int iHeight) {
    return DrawRoundBox(*this, iLeft, iTop, iRight, iBottom, std::abs(iWidth) / 2.0,
                        std::abs(iHeight) / 2.0);
}

bool CDC::Ellipse(int iLeft, int iTop, int iRight, int iBottom) {
    return DrawRoundBox(*this, iLeft, iTop, iRight, iBottom, (std::abs(iRight - iLeft) - 1) / 2.0,
                        (std::abs(iBottom - iTop) - 1) / 2.0);
}

bool CDC::Arc(int iLeft, int iTop, int iRight, int iBottom, int xStart, int yStart, int xEnd,
              int yEnd) {
    if (iRight < iLeft) std::swap(iLeft, iRight);
    if (iBottom < iTop) std::swap(iTop, iBottom);
    if (iRight == iLeft || iBottom == iTop) return true;
    // The centre and radii of the outline through the pixel centres.
    const double cx = (iLeft + iRight) / 2.0, cy = (iTop + iBottom) / 2.0;
    const double rx = (iRight - iLeft - 1) / 2.0, ry = (iBottom - iTop - 1) / 2.0;
    // The arc runs counter-clockwise from the ray through the start point to
    // the ray through the end point; equal rays give the whole ellipse.
    const double a0 = std::atan2(-(yStart + 0.5 - cy), xStart + 0.5 - cx);
    const double a1 = std::atan2(-(yEnd + 0.5 - cy), xEnd + 0.5 - cx);
    double dSweep = a1 - a0;
    if (dSweep <= 0.0) dSweep += TWO_PI;
    // Points on the ellipse at those angles (the rays meet it where the
    // parametric angle has the same tangent scaled by the radii).
    const double t0 =
        std::atan2(std::sin(a0) * (rx > 0 ? rx : 1), std::cos(a0) * (ry > 0 ? ry : 1));
    double t1 = std::atan2(std::sin(a1) * (rx > 0 ? rx : 1), std::cos(a1) * (ry > 0 ? ry : 1));
    double dParamSweep = t1 - t0;
    if (dParamSweep <= 0.0) dParamSweep += TWO_PI;
    if (dSweep >= TWO_PI) dParamSweep = TWO_PI;
    std::vector<CPointF> vPath;
    FlattenArc(cx, cy, rx, ry, t0, dParamSweep, vPath);
    StrokeCurve(*this, vPath);
    return true;
}

bool CDC::PolyBezier(const POINT* pts, int n) {
    if (!pts || n < 4 || (n - 1) % 3 != 0) return false;
    std::vector<CPointF> vPath{Centre(pts[0])};
    for (int i = 1; i + 2 < n; i += 3)
        FlattenBezier(Centre(pts[i - 1]), Centre(pts[i]), Centre(pts[i + 1]), Centre(pts[i + 2]),
                      vPath);
    StrokeCurve(*this, vPath);
    return true;
}

bool CDC::PolyBezierTo(const POINT* pts, int n) {
    if (!pts || n < 3 || n % 3 != 0) return false;
    std::vector<POINT> vAll{m_State.ptCurrent};
    vAll.insert(vAll.end(), pts, pts + n);
    m_State.ptCurrent = pts[n - 1];
    return PolyBezier(vAll.data(), static_cast<int>(vAll.size()));
}

void CDC::FillRect(const RECT& rc, const CBrush& brush) {
    if (!HasBrush(brush) || rc.right <= rc.left || rc.bottom <= rc.top) return;
    const RECT rcClip = GetClipBox();
    for (int y = std::max(rc.top, rcClip.top); y < std::min(rc.bottom, rcClip.bottom); ++y)
        FillSpan(y, rc.left, rc.right, brush.col);
}

void CDC::FrameRect(const RECT& rc, const CBrush& brush) {
    if (!HasBrush(brush) || rc.right <= rc.left || rc.bottom <= rc.top) return;
    FillRect({rc.left, rc.top, rc.right, rc.top + 1}, brush);
    if (rc.bottom - rc.top > 1) FillRect({rc.left, rc.bottom - 1, rc.right, rc.bottom}, brush);
    FillRect({rc.left, rc.top + 1, rc.left + 1, rc.bottom - 1}, brush);
    if (rc.right - rc.left > 1)
        FillRect({rc.right - 1, rc.top + 1, rc.right, rc.bottom - 1}, brush);
}

bool CDC::FillRgn(const CRgn& rgn, const CBrush& brush) {
    if (!HasBrush(brush)) return true;
    rgn.ForEachSpan([&](int y, int x0, int x1) { FillSpan(y, x0, x1, brush.col); });
    return true;
}

void DrawEllipseRings(CDC& dc, const std::vector<CEllipseRing>& vRings, int iPenWidth,
                      bool (*pfnAbort)(void*), void* pAbortArg) {
    if (vRings.empty()) return;
    const CBrush brushOld = dc.SelectBrush(StockBrush(NULL_BRUSH));
    if (dc.GetROP2() != R2_COPYPEN) {
        const CPen penOld = dc.GetPen();
        for (const CEllipseRing& ring : vRings) {
            if (pfnAbort && pfnAbort(pAbortArg)) break;
            dc.SelectPen({PS_SOLID, iPenWidth, ring.col});
            dc.Ellipse(ring.rc.left, ring.rc.top, ring.rc.right, ring.rc.bottom);
        }
        dc.SelectPen(penOld);
        dc.SelectBrush(brushOld);
        return;
    }
    dc.SelectBrush(brushOld);
    // The band of each ellipse, as the pen draws it: between the outline grown
    // and shrunk by half the pen's width (see DrawRoundBox).
    struct CBand {
        double ox0, oy0, ox1, oy1, orx, ory; // outer edge
        double ix0, iy0, ix1, iy1, irx, iry; // inner edge
        COLORREF col;
        int yFirst, yEnd; // the rows the outer edge covers
    };
    std::vector<CBand> vBands;
    const double h = std::max(1, iPenWidth) / 2.0;
    for (const CEllipseRing& ring : vRings) {
        int l = ring.rc.left, t = ring.rc.top, r = ring.rc.right, b = ring.rc.bottom;
        const double rx = (std::abs(r - l) - 1) / 2.0, ry = (std::abs(b - t) - 1) / 2.0;
        if (r < l) std::swap(l, r);
        if (b < t) std::swap(t, b);
        if (r == l || b == t) continue;
        const double x0 = l + 0.5, y0 = t + 0.5, x1 = r - 0.5, y1 = b - 0.5;
        vBands.push_back({x0 - h, y0 - h, x1 + h, y1 + h, rx + h, ry + h, x0 + h, y0 + h, x1 - h,
                          y1 - h, std::max(0.0, rx - h), std::max(0.0, ry - h), ring.col,
                          static_cast<int>(std::clamp(std::ceil(y0 - h - 0.5), -2e9, 2e9)),
                          static_cast<int>(std::clamp(std::ceil(y1 + h - 0.5), -2e9, 2e9))});
    }
    const RECT rc = dc.GetClipBox();
    if (rc.right <= rc.left || vBands.empty()) return;
    // Per row, the index of the last band that covers each pixel.
    std::vector<int> vLast(static_cast<std::size_t>(rc.right - rc.left));
    for (int y = rc.top; y < rc.bottom; ++y) {
        if (pfnAbort && pfnAbort(pAbortArg)) break;
        std::fill(vLast.begin(), vLast.end(), -1);
        bool bAny = false;
        for (std::size_t k = 0; k < vBands.size(); ++k) {
            const CBand& d = vBands[k];
            if (y < d.yFirst || y >= d.yEnd) continue;
            CSpan o, in;
            if (!RoundBoxRow(d.ox0, d.oy0, d.ox1, d.oy1, d.orx, d.ory, y, o)) continue;
            CSpan aParts[2] = {o, {0, 0}};
            if (RoundBoxRow(d.ix0, d.iy0, d.ix1, d.iy1, d.irx, d.iry, y, in) && in.x1 > o.x0 &&
                in.x0 < o.x1)
                aParts[0] = {o.x0, in.x0}, aParts[1] = {in.x1, o.x1};
            for (const CSpan& p : aParts) {
                const int a = std::max<int>(p.x0, rc.left), e = std::min<int>(p.x1, rc.right);
                for (int x = a; x < e; ++x)
                    vLast[std::size_t(x - rc.left)] = static_cast<int>(k);
                bAny = bAny || a < e;
            }
        }
        if (!bAny) continue;
        // Runs of one band become one span each.
        for (std::size_t i = 0; i < vLast.size();) {
            const int k = vLast[i];
            std::size_t j = i + 1;
            while (j < vLast.size() && vLast[j] == k)
                ++j;
            if (k >= 0)
                dc.FillSpan(y, rc.left + static_cast<int>(i), rc.left + static_cast<int>(j),
                            vBands[std::size_t(k)].col);
            i = j;
        }
    }
}

CRgn CreateRectRgn(int iLeft, int iTop, int iRight, int iBottom) {
    return CRgn::FromRect(iLeft, iTop, iRight, iBottom);
}

CRgn CreateEllipticRgn(int iLeft, int iTop, int iRight, int iBottom) {
    if (iRight < iLeft) std::swap(iLeft, iRight);
    if (iBottom < iTop) std::swap(iTop, iBottom);
    std::vector<CRowSpan> vSpans;
    RasteriseRoundBox(iLeft, iTop, iRight, iBottom, (iRight - iLeft) / 2.0, (iBottom - iTop) / 2.0,
                      iTop, iBottom, vSpans);
    return CRgn::FromSpans(std::move(vSpans));
}

CRgn CreatePolygonRgn(const POINT* pts, int n, int iFillMode) {
    if (!pts || n < 3) return {};
    CContour c;
    int yMin = pts[0].y, yMax = pts[0].y;
    for (int i = 0; i < n; ++i) {
        c.push_back({double(pts[i].x), double(pts[i].y)});
        yMin = std::min(yMin, pts[i].y);
        yMax = std::max(yMax, pts[i].y);
    }
    std::vector<CRowSpan> vSpans;
    RasterisePolygons({c}, iFillMode, yMin, yMax, vSpans);
    return CRgn::FromSpans(std::move(vSpans));
}

} // namespace gdi
