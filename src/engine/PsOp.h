// The vector writer: effects that draw with lines, circles and polygons mirror
// every primitive into a PostScript, EPS or SVG file while they paint.
// Inactive (and silent) unless a vector file was asked for; every primitive
// does nothing while no file is open, so effects call them unconditionally.
// Numbers are written in the C locale. An SVG file is in the picture's own
// pixels, y downwards, each primitive one element in the colour and line
// width set last.
#pragma once

#include "base/FileUtil.h"
#include "base/WinTypes.h"

#include <cstdio>
#include <optional>
#include <string>

// Where a picture lies on the 597 x 842 point page: a pixel (x, y) lands at
// (47.76 + scale * x, 794.24 - scale * y), 8 % of the width from the left and
// top edges, the picture as large as the page allows.
struct CPageTransform {
    double dScale = 1.0;
    static CPageTransform For(SIZE szPicture);
    double X(double x) const { return 47.76 + dScale * x; }
    double Y(double y) const { return 794.24 - dScale * y; }
};

class CPsOp {
public:
    CPsOp() = default;
    ~CPsOp() { Reset(); }
    CPsOp(const CPsOp& other) { *this = other; }
    // Refused while either writer has an open file.
    CPsOp& operator=(const CPsOp& other);

    void SetData(const char* pszFileName, SIZE szImage, double dBorderPcent);
    void Reset();
    bool IsActive() const { return !m_szFileName.empty(); }
    bool IsOpen() const { return m_pFile != nullptr; }
    int Type() const { return m_iType; } // 0 PostScript, 1 EPS, 2 SVG
    const std::string& FileName() const { return m_szFileName; }

    void WriteHeader();
    void WriteScaleTranslate(double sx, double sy, double tx, double ty);
    void WriteTrailer();

    void SetLineWidth(double dWidth);
    void SetRGBColor(COLORREF col);
    void WriteLine(double x1, double y1, double x2, double y2);
    void WritePolyline(const POINT* pts, int n);
    bool CreateClosedPath(const POINT* pts, int n);
    void StrokePolygon(const POINT* pts, int n);
    void FillPolygon(const POINT* pts, int n);
    void RectPath(double x1, double y1, double x2, double y2);
    void FillRect(POINT p1, POINT p2, COLORREF col);
    void StrokeRect(POINT p1, POINT p2, COLORREF col);
    void CirclePath(double x, double y, double r);
    void StrokeCircle(double x, double y, double r);
    void FillCircle(double x, double y, double r);
    void WriteArc(double x, double y, double r, double dDegs1, double dDegs2);
    void WriteArcInRect(const RECT& rc, POINT ptStart, POINT ptEnd);

private:
    void Printf(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    bool IsSvg() const { return m_iType == 2; }
    // One SVG element: its opening text, then the points of a polyline or
    // polygon, then the paint attributes (stroked or filled) and the end.
    void SvgPoints(const char* pszElement, const POINT* pts, int n, bool bFill);
    void SvgPaint(bool bFill);

    std::string m_szFileName;
    // The drawing goes to a temporary file renamed over the target by the
    // trailer, so a failed or aborted render never leaves half a drawing where
    // a good file was. m_pFile is its stream while open.
    std::optional<CAtomicFile> m_Out;
    std::FILE* m_pFile = nullptr;
    SIZE m_szImage{};
    double m_BorderPcent = 0.0;
    int m_iType = 0;
    // What SVG elements are painted with: PostScript keeps these in its own state.
    COLORREF m_colSvg = RGB(0, 0, 0);
    double m_dSvgWidth = 1.0;
};
