/*
 * Writes vector drawings as PostScript, EPS or SVG files. SetData checks the name and picks the
 * format from its extension; WriteHeader opens an atomic file and writes that format's opening
 * lines; the drawing calls then go through Printf, which writes nothing while no file is open;
 * WriteTrailer closes the document and commits the file. For SVG the colour and line width are
 * kept in members and written on each element, while PostScript sets them as graphics state when
 * they are called.
 */
#include "PsOp.h"

#include "base/CLocale.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/ZrfMath.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Maps a 0..255 channel to PostScript's 0..1 colour range: 255 gives 1.0 and 128 gives about
// 0.502.
constexpr double BYTE_TO_UNIT = 0.00392156862745098; // 1 / 255

} // namespace

// Fits the picture on the page with a factor of 0.84 applied to the fitted scale. For 1000x800 the
// width rules: s = 0.597, the check gives 47.76 + 0.84*0.597*1000 = 549.24, which stays within
// 597, so dScale = 0.50148. For 1000x1000 the height rule gives s = 0.842, the check gives about
// 755, so s drops to 0.597.
CPageTransform CPageTransform::For(SIZE szPicture) {
    // Clamping to at least 1 keeps a zero or negative size from dividing by zero.
    const double W = std::max(1L, long(szPicture.cx)), H = std::max(1L, long(szPicture.cy));
    double s = W > H ? 597.0 / W : 842.0 / H;
    // A square or nearly square picture scaled to the page's height would run
    // off its right edge: scale such a picture to the width instead.
    if (47.76 + (1.0 - 2.0 * 8.0 / 100.0) * s * W > 597.0) s = 597.0 / W;
    CPageTransform t;
    t.dScale = (1.0 - 2.0 * 8.0 / 100.0) * s;
    return t;
}

CPsOp& CPsOp::operator=(const CPsOp& other) {
    if (this == &other) return *this;
    // Refuses while either side has an open file and logs it; the target stays exactly as it was.
    if (m_pFile || other.m_pFile) {
        ZLog(LOG_PENDING, "CPsOp::operator= with non NULL file pointers: %d %d", m_pFile != nullptr,
             other.m_pFile != nullptr);
        return *this;
    }
    if (other.IsActive()) {
        // Going through SetData repeats the name check and the format choice for the copy.
        SetData(other.m_szFileName.c_str(), other.m_szImage, other.m_BorderPcent);
    } else {
        // An inactive writer copies as inactive (an empty name would otherwise
        // become ".PS").
        Reset();
        m_szImage = other.m_szImage;
        m_BorderPcent = other.m_BorderPcent;
    }
    return *this;
}

void CPsOp::SetData(const char* pszFileName, SIZE szImage, double dBorderPcent) {
    // Resetting first means that any rejection below leaves an inactive writer with no name.
    Reset();
    if (!pszFileName || !*pszFileName) {
        Message("CPsOp::SetData, NULL name");
        return;
    }
    std::string szName = pszFileName;
    // A name without an extension becomes "name.PS" and PostScript. "x.EPS" and "x.SVG" are taken,
    // and any other extension is refused.
    if (!FileExtension(pszFileName)) {
        szName += ".PS";
    } else if (!HasExtension(szName, "PS") && !HasExtension(szName, "EPS") &&
               !HasExtension(szName, "SVG")) {
        Message("CPsOp::SetData, Incorrect extension for vector file:%s\nShould be .PS, .EPS or "
                ".SVG",
                pszFileName);
        return;
    }
    // The format code is 0 for PostScript, 1 for EPS and 2 for SVG; WriteHeader and WriteTrailer
    // branch on it.
    m_iType = HasExtension(szName, "EPS") ? 1 : (HasExtension(szName, "SVG") ? 2 : 0);
    m_szFileName = std::move(szName);
    m_szImage = szImage;
    // A negative border is taken as its magnitude.
    m_BorderPcent = std::fabs(dBorderPcent);
}

void CPsOp::Reset() {
    // Closed before its trailer: the render did not finish, so the partial
    // drawing goes and whatever file had the name stays as it was.
    m_Out.reset();
    m_pFile = nullptr;
    m_szFileName.clear();
    m_iType = 0;
    // The SVG paint state goes back to black with a width of 1 for the next file.
    m_colSvg = RGB(0, 0, 0);
    m_dSvgWidth = 1.0;
}

void CPsOp::Printf(const char* pszFormat, ...) {
    // Without an open file every drawing call is silently dropped, both before WriteHeader and
    // after WriteTrailer.
    if (!m_pFile) return;
    CScopedCLocale c; // numbers keep their point whatever the user's locale
    va_list args;
    va_start(args, pszFormat);
    std::vfprintf(m_pFile, pszFormat, args);
    va_end(args);
}

void CPsOp::WriteHeader() {
    // A second call while the file is open does nothing. After a failure the name is cleared, so a
    // new file needs SetData again.
    if (m_szFileName.empty() || m_pFile) return;
    m_Out.emplace(m_szFileName, ATOMIC_SYNC);
    m_pFile = m_Out->Open() ? m_Out->Get() : nullptr;
    if (!m_pFile) {
        // A missing folder is the usual cause here: name it.
        const std::string szFolder = FolderOf(m_szFileName);
        if (m_Out->Error() == ENOENT && !PathExists(szFolder))
            ZLog(LOG_PENDING, "Can't open vector file:\n%s\nThe folder %s does not exist.",
                 m_szFileName.c_str(), szFolder.c_str());
        else
            ZLog(LOG_PENDING, "Can't open vector file:\n%s\n%s", m_szFileName.c_str(),
                 std::strerror(m_Out->Error() ? m_Out->Error() : EIO));
        m_Out.reset();
        m_szFileName.clear();
        return;
    }
    if (IsSvg()) {
        Printf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        // The width, height and viewBox all equal the pixel size, so the drawing coordinates are
        // picture pixels; the group gives every element no fill and round caps and joins.
        Printf("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%d\" "
               "height=\"%d\" viewBox=\"0 0 %d %d\">\n",
               int(m_szImage.cx), int(m_szImage.cy), int(m_szImage.cx), int(m_szImage.cy));
        Printf("<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n");
    } else if (m_iType == 0) {
        Printf("%%!PS-Adobe-3.0\n");
        Printf("1 setlinecap\n1 setlinejoin\n");
    } else {
        // The box holds the picture and its border where the page transform
        // puts them, so a program placing the file shows the drawing.
        const int b = BorderSizeFromPercent(m_BorderPcent, m_szImage);
        const CPageTransform t = CPageTransform::For(m_szImage);
        Printf("%%!PS-Adobe-3.0 EPSF-3.0\n"); // what makes placing programs take it as EPS
        Printf("%%%%BoundingBox: %d %d %d %d\n", int(std::floor(t.X(-b))),
               int(std::floor(t.Y(m_szImage.cy + b))), int(std::ceil(t.X(m_szImage.cx + b))),
               int(std::ceil(t.Y(-b))));
    }
    ZLog(LOG_TRACE, "CPsOp::WriteHeader(%s,%d):\n", m_szFileName.c_str(), m_iType);
}

void CPsOp::WriteScaleTranslate(double sx, double sy, double tx, double ty) {
    if (IsSvg()) return; // the picture's pixels are the page's
    // In PostScript a translate after a scale works in the scaled units, so tx and ty are in those
    // units.
    Printf("\n\n%12.6f %12.6f scale\n", sx, sy);
    Printf("%12.6f %12.6f translate\n", tx, ty);
}

void CPsOp::WriteTrailer() {
    if (!m_pFile) return;
    ZLog(LOG_TRACE, "CPsOp::WriteEndAndClose(%s,%d):\n", m_szFileName.c_str(), m_iType);
    if (IsSvg()) {
        Printf("</g>\n</svg>\n");
    } else {
        Printf("showpage\n");
        if (m_iType == 1) Printf("%%%%EndDocument\n");
    }
    // Commit sees a write that failed on the way (a full disk) in the stream's error flag.
    m_pFile = nullptr;
    // Nulling the file pointer first drops any later drawing calls even when the commit fails; the
    // name is cleared either way.
    if (!m_Out->Commit())
        ZLog(LOG_PENDING, "CPsOp::WriteEndAndClose(%s), could not close\n", m_szFileName.c_str());
    m_Out.reset();
    m_szFileName.clear();
}

void CPsOp::SetLineWidth(double dWidth) {
    if (IsSvg()) {
        // An infinite or NaN width falls back to 1 and a negative one uses its magnitude; the
        // PostScript branch writes the value as given.
        m_dSvgWidth = std::isfinite(dWidth) ? std::fabs(dWidth) : 1.0;
        return;
    }
    Printf("%f setlinewidth\n", dWidth);
}

void CPsOp::SetRGBColor(COLORREF col) {
    if (IsSvg()) {
        m_colSvg = col;
        return;
    }
    Printf("%f %f %f setrgbcolor\n", GetRValue(col) * BYTE_TO_UNIT, GetGValue(col) * BYTE_TO_UNIT,
           GetBValue(col) * BYTE_TO_UNIT);
}

void CPsOp::WriteLine(double x1, double y1, double x2, double y2) {
    if (!m_pFile) return;
    // The text is formatted before the check so that the log shows the rejected coordinates.
    const std::string szLine = CFormatString("%f %f moveto %f %f lineto stroke\n", x1, y1, x2, y2);
    // Infinity would spoil the file as much as NaN does.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        ZLog(LOG_PENDING, "Strange coordinate in WriteLine:\n%s\nLine not written", szLine.c_str());
        return;
    }
    if (IsSvg()) {
        Printf("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\"", x1, y1, x2, y2);
        SvgPaint(false);
        return;
    }
    std::fputs(szLine.c_str(), m_pFile);
}

// Closes the element the caller began, with the colour as two hex digits per channel:
// RGB(255,128,0) gives #ff8000.
void CPsOp::SvgPaint(bool bFill) {
    const COLORREF c = m_colSvg;
    if (bFill)
        Printf(" fill=\"#%02x%02x%02x\"/>\n", GetRValue(c), GetGValue(c), GetBValue(c));
    else
        Printf(" stroke=\"#%02x%02x%02x\" stroke-width=\"%g\"/>\n", GetRValue(c), GetGValue(c),
               GetBValue(c), m_dSvgWidth);
}

void CPsOp::SvgPoints(const char* pszElement, const POINT* pts, int n, bool bFill) {
    Printf("<%s points=\"", pszElement);
    for (int i = 0; i < n; ++i)
        Printf(i ? " %d,%d" : "%d,%d", int(pts[i].x), int(pts[i].y));
    Printf("\"");
    SvgPaint(bFill);
}

void CPsOp::WritePolyline(const POINT* pts, int n) {
    // At least two points are needed; a single point draws nothing.
    if (!m_pFile || !pts || n <= 1) return;
    if (IsSvg()) return SvgPoints("polyline", pts, n, false);
    Printf("%f %f moveto\n", double(pts[0].x), double(pts[0].y));
    for (int i = 1; i < n; ++i)
        Printf("  %f %f lineto\n", double(pts[i].x), double(pts[i].y));
    Printf("  stroke\n");
}

bool CPsOp::CreateClosedPath(const POINT* pts, int n) {
    // A closed path needs at least three points; with fewer, the caller strokes or fills nothing.
    if (!m_pFile || !pts || n <= 2) return false;
    // Integer points are always numbers, so every point of the path is written.
    Printf("newpath\n");
    Printf("%f %f moveto\n", double(pts[0].x), double(pts[0].y));
    for (int i = 1; i < n; ++i)
        Printf("  %f %f lineto\n", double(pts[i].x), double(pts[i].y));
    Printf("  closepath\n");
    return true;
}

void CPsOp::StrokePolygon(const POINT* pts, int n) {
    if (IsSvg()) {
        // The SVG branch checks its inputs itself because CreateClosedPath writes only PostScript.
        if (m_pFile && pts && n > 2) SvgPoints("polygon", pts, n, false);
        return;
    }
    if (CreateClosedPath(pts, n)) Printf("    stroke\n");
}

void CPsOp::FillPolygon(const POINT* pts, int n) {
    if (IsSvg()) {
        if (m_pFile && pts && n > 2) SvgPoints("polygon", pts, n, true);
        return;
    }
    if (CreateClosedPath(pts, n)) Printf("    fill\n");
}

void CPsOp::RectPath(double x1, double y1, double x2, double y2) {
    Printf("%f %f moveto %f %f lineto\n", x1, y1, x2, y1);
    Printf("  %f %f lineto\n", x2, y2);
    Printf("  %f %f lineto\n", x1, y2);
    Printf("  closepath\n");
}

// The corners may come in any order: p1 (10,40) and p2 (30,5) give x 10, y 5, width 20 and height
// 35. In SVG the colour stays set for later elements.
void CPsOp::FillRect(POINT p1, POINT p2, COLORREF col) {
    if (!m_pFile) return;
    SetRGBColor(col);
    if (IsSvg()) {
        Printf("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"", int(std::min(p1.x, p2.x)),
               int(std::min(p1.y, p2.y)), int(std::labs(long(p2.x) - p1.x)),
               int(std::labs(long(p2.y) - p1.y)));
        return SvgPaint(true);
    }
    RectPath(p1.x, p1.y, p2.x, p2.y);
    Printf("  fill\n");
}

void CPsOp::StrokeRect(POINT p1, POINT p2, COLORREF col) {
    if (!m_pFile) return;
    SetRGBColor(col);
    if (IsSvg()) {
        Printf("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"", int(std::min(p1.x, p2.x)),
               int(std::min(p1.y, p2.y)), int(std::labs(long(p2.x) - p1.x)),
               int(std::labs(long(p2.y) - p1.y)));
        return SvgPaint(false);
    }
    RectPath(p1.x, p1.y, p2.x, p2.y);
    Printf("  stroke\n");
}

// Starts at the circle's right point and makes four arct quarter turns through the corners of the
// bounding square, each rounding a corner with radius r, which together give a full circle.
void CPsOp::CirclePath(double x, double y, double r) {
    Printf("%f %f moveto\n", x + r, y);
    Printf("  %f %f %f %f %f arct\n", x + r, y + r, x, y + r, r);
    Printf("  %f %f %f %f %f arct\n", x - r, y + r, x - r, y, r);
    Printf("  %f %f %f %f %f arct\n", x - r, y - r, x, y - r, r);
    Printf("  %f %f %f %f %f arct\n", x + r, y - r, x + r, y, r);
}

void CPsOp::StrokeCircle(double x, double y, double r) {
    if (!m_pFile) return;
    if (IsSvg()) {
        // The radius is drawn as its magnitude; NaN and radii of 1e9 or more fail the test and
        // write nothing.
        if (!(std::fabs(r) < 1e9) || !std::isfinite(x) || !std::isfinite(y)) return;
        Printf("<circle cx=\"%g\" cy=\"%g\" r=\"%g\"", x, y, std::fabs(r));
        return SvgPaint(false);
    }
    CirclePath(x, y, r);
    Printf("  closepath stroke\n");
}

void CPsOp::FillCircle(double x, double y, double r) {
    // Written as !(r > 0), the test also rejects a NaN radius.
    if (!m_pFile || !(r > 0.0)) return;
    if (IsSvg()) {
        if (!(r < 1e9) || !std::isfinite(x) || !std::isfinite(y)) return;
        Printf("<circle cx=\"%g\" cy=\"%g\" r=\"%g\"", x, y, r);
        return SvgPaint(true);
    }
    CirclePath(x, y, r);
    Printf("  closepath fill\n");
}

void CPsOp::WriteArc(double x, double y, double r, double dDegs1, double dDegs2) {
    if (!m_pFile || !(r > 0.0)) return;
    const double a1 = DegToRad(dDegs1);
    if (IsSvg()) {
        // As PostScript's arc: from the first angle towards growing angles
        // (clockwise with y downwards) to the second.
        double dSweep = std::fmod(dDegs2 - dDegs1, 360.0);
        if (dSweep < 0) dSweep += 360.0;
        const double a2 = DegToRad(dDegs1 + dSweep);
        if (!std::isfinite(x + y + r + a1 + a2)) return;
        Printf("<path d=\"M %g %g A %g %g 0 %d 1 %g %g\"", x + r * std::cos(a1),
               y + r * std::sin(a1), r, r, dSweep > 180.0 ? 1 : 0, x + r * std::cos(a2),
               y + r * std::sin(a2));
        return SvgPaint(false);
    }
    // The moveto puts the current point at the arc's start, so arc adds no line from an earlier
    // point.
    Printf("%f %f moveto\n", x + r * std::cos(a1), y + r * std::sin(a1));
    Printf("%f %f %f %f %f arc stroke\n", x, y, r, dDegs1, dDegs2);
}

void CPsOp::WriteArcInRect(const RECT& rc, POINT ptStart, POINT ptEnd) {
    if (!m_pFile) return;
    // Centre and radius come from the rectangle, and the radius uses only its width, so a
    // rectangle of a different height still gives a circle. The points give only directions: for
    // rc (0,0,100,100), start (100,50) gives 0 degrees and end (50,100) gives 90.
    const double cx = (rc.left + rc.right) / 2.0;
    const double cy = (rc.top + rc.bottom) / 2.0;
    const double r = std::fabs(static_cast<double>(rc.right) - rc.left) / 2.0;
    const double a1 = RadToDeg(std::atan2(ptStart.y - cy, ptStart.x - cx));
    const double a2 = RadToDeg(std::atan2(ptEnd.y - cy, ptEnd.x - cx));
    WriteArc(cx, cy, r, a1, a2);
}
