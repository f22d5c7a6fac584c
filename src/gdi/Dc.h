// The device context: drawing state over one selected bitmap, with the GDI
// verbs the imaging code and the effects call. Coordinates are pixels, y down,
// (0, 0) the top-left corner; logical and device units are the same.
//
// Blits follow these fixed rules:
// - A rectangle given by a corner and an extent covers [x, x + w) when w > 0 and
//   [x + w, x) when w < 0. When exactly one of the destination and source
//   extents is negative on an axis the picture is reflected on that axis.
// - COLORONCOLOR (the only stretching rule used) takes for destination pixel i
//   of n the source pixel floor((2i + 1) * m / (2n)) of m: the source pixel
//   under the destination pixel's centre. Equal extents copy one to one.
// - Destination pixels whose source pixel lies outside the source surface are
//   left unchanged; everything is clipped to the destination and its clip box.
// - A blit within one surface reads the whole source before it writes.
// - Colour to 1-bit: pixels equal to the source context's background colour
//   become white (1), all others black (0). 1-bit to colour: black becomes the
//   destination context's text colour, white its background colour.
// - A solid colour drawn on a 1-bit surface becomes white when r + g + b > 382
//   (the nearer of black and white), else black.
#pragma once

#include "Bitmap.h"
#include "Dib.h"
#include "Region.h"
#include "base/WinTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace gdi {

// Raster operations: the ternary operation index is bits 16..23.
enum : DWORD {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

enum { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
enum { TRANSPARENT = 1, OPAQUE = 2 };
enum { ALTERNATE = 1, WINDING = 2 };
enum {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24
};
// Mix modes for pens and fills: how the drawing colour meets the destination.
enum {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16
};
enum {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6
};
enum {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = NULL_BRUSH,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17
};
enum { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, OEM_CHARSET = 255 };
enum {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_BOLD = 700,
    FW_HEAVY = 900
};

enum class EBrushStyle { Solid, Null };

struct CBrush {
    EBrushStyle eStyle = EBrushStyle::Solid;
    COLORREF col = RGB(255, 255, 255);
    friend bool operator==(const CBrush&, const CBrush&) = default;
};

struct CPen {
    int iStyle = PS_SOLID;
    int iWidth = 0; // 0 and 1 both draw one pixel wide
    COLORREF col = RGB(0, 0, 0);
    friend bool operator==(const CPen&, const CPen&) = default;
};

CPen StockPen(int iStock);
CBrush StockBrush(int iStock);

// A font request, field for field as programs fill it in.
struct LOGFONT {
    std::int32_t lfHeight = 0;     // > 0 cell height, < 0 character height, 0 default size
    std::int32_t lfWidth = 0;      // average character width, 0 for the face's own
    std::int32_t lfEscapement = 0; // tenths of a degree, counter-clockwise
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = FW_DONTCARE; // 0 is normal
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = ANSI_CHARSET;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

class CFontImpl; // the resolved face and its glyphs (Font.h)

// A font made from a LOGFONT; copies share the resolved face.
class CFont {
public:
    CFont() = default;
    static CFont CreateFontIndirect(const LOGFONT& lf);
    const LOGFONT& Log() const { return m_lf; }
    // False when no face at all could be loaded (no fonts installed).
    bool IsValid() const { return m_pImpl != nullptr; }
    const std::shared_ptr<CFontImpl>& Impl() const { return m_pImpl; }
    friend bool operator==(const CFont& a, const CFont& b) { return a.m_pImpl == b.m_pImpl; }

private:
    LOGFONT m_lf;
    std::shared_ptr<CFontImpl> m_pImpl;
};

class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Selects a bitmap (not owned) and returns the one selected before.
    CBitmap* SelectBitmap(CBitmap* pBitmap);
    CBitmap* GetBitmap() const { return m_pBitmap; }

    int SetStretchBltMode(int iMode);
    int GetStretchBltMode() const { return m_State.iStretchMode; }
    COLORREF SetBkColor(COLORREF col);
    COLORREF GetBkColor() const { return m_State.colBk; }
    COLORREF SetTextColor(COLORREF col);
    COLORREF GetTextColor() const { return m_State.colText; }
    int SetBkMode(int iMode);
    int GetBkMode() const { return m_State.iBkMode; }
    CBrush SelectBrush(const CBrush& brush);
    const CBrush& GetBrush() const { return m_State.brush; }
    CPen SelectPen(const CPen& pen);
    const CPen& GetPen() const { return m_State.pen; }
    CFont SelectFont(const CFont& font);
    const CFont& GetFont() const { return m_State.font; }
    int SetTextAlign(int iAlign);
    int GetTextAlign() const { return m_State.iTextAlign; }
    int SetPolyFillMode(int iMode);
    int GetPolyFillMode() const { return m_State.iPolyFillMode; }
    int SetROP2(int iMode);
    int GetROP2() const { return m_State.iRop2; }

    // Clipping: drawing is limited to the surface, the clip rectangle and the
    // clip region. An empty rectangle removes the clip rectangle; a null region
    // removes the clip region. The region is copied.
    void SetClipRect(const RECT& rc);
    int SelectClipRgn(const CRgn* pRgn);
    // The clip region in force, or nullptr when there is none.
    const CRgn* GetClipRgn() const { return m_State.clipRgn ? &*m_State.clipRgn : nullptr; }
    RECT GetClipBox() const;
    // Saves the drawing state (objects, colours, modes, position, clip) and
    // returns its level; RestoreDC(-1) goes back one level.
    int SaveDC();
    bool RestoreDC(int iLevel);

    // Lines and shapes. Filled shapes leave out the right and bottom edge of
    // their bounding rectangle; pens are centred on the outline.
    POINT MoveTo(int x, int y);
    POINT GetCurrentPosition() const { return m_State.ptCurrent; }
    bool LineTo(int x, int y); // the end point itself is not drawn
    bool Polyline(const POINT* pts, int n);
    bool PolyPolyline(const POINT* pts, const DWORD* pCounts, int nPolys);
    bool Polygon(const POINT* pts, int n);
    bool PolyPolygon(const POINT* pts, const int* pCounts, int nPolys);
    bool Rectangle(int iLeft, int iTop, int iRight, int iBottom);
    bool RoundRect(int iLeft, int iTop, int iRight, int iBottom, int iWidth, int iHeight);
    bool Ellipse(int iLeft, int iTop, int iRight, int iBottom);
    bool Arc(int iLeft, int iTop, int iRight, int iBottom, int xStart, int yStart, int xEnd,
             int yEnd);
    bool PolyBezier(const POINT* pts, int n);
    bool PolyBezierTo(const POINT* pts, int n);
    void FillRect(const RECT& rc, const CBrush& brush);
    void FrameRect(const RECT& rc, const CBrush& brush);
    bool FillRgn(const CRgn& rgn, const CBrush& brush);

    // Text: bytes drawn as UTF-8 when they are valid UTF-8, else as
    // Windows-1252; no line breaks are interpreted.
    bool TextOut(int x, int y, const char* pszText, int nBytes);
    bool GetTextExtentPoint32(const char* pszText, int nBytes, SIZE& sz) const;

    // The raster stage under every shape: one horizontal run of pixels
    // [x0, x1) on row y in a colour, clipped and mixed by the mix mode.
    void FillSpan(int y, int x0, int x1, COLORREF col);
    void FillSpans(const std::vector<CRowSpan>& vSpans, COLORREF col);

    COLORREF SetPixel(int x, int y, COLORREF col);
    bool SetPixelV(int x, int y, COLORREF col) { return SetPixel(x, y, col) != CLR_INVALID; }
    COLORREF GetPixel(int x, int y) const;

    // Fills [x, x + cx) x [y, y + cy) with the colour.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF col);
    void FillSolidRect(const RECT& rc, COLORREF col) {
        FillSolidRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, col);
    }

    bool BitBlt(int x, int y, int w, int h, const CDC* pSrc, int xs, int ys, DWORD dwRop);
    bool StretchBlt(int x, int y, int w, int h, const CDC* pSrc, int xs, int ys, int ws, int hs,
                    DWORD dwRop);

    // The colour a solid colour becomes on this context's surface.
    COLORREF MapColour(COLORREF col) const;

private:
    bool Visible(int x, int y) const;
    void FillClippedSpan(const RECT& rcClip, int y, int x0, int x1, COLORREF col);
    void WriteSpan(int y, int x0, int x1, COLORREF col);

    struct CState {
        int iStretchMode = BLACKONWHITE;
        COLORREF colBk = RGB(255, 255, 255);
        COLORREF colText = RGB(0, 0, 0);
        int iBkMode = OPAQUE;
        CBrush brush;
        CPen pen;
        CFont font;
        int iTextAlign = TA_LEFT | TA_TOP;
        int iPolyFillMode = ALTERNATE;
        int iRop2 = R2_COPYPEN;
        POINT ptCurrent;
        RECT rcClip{};
        bool bClip = false;
        std::optional<CRgn> clipRgn;
    };

    CBitmap* m_pBitmap = nullptr;
    CState m_State;
    std::vector<CState> m_vSaved;
};

// Ellipses drawn one after the other with a round pen of one width and no
// brush, as Ellipse would draw them in that order, but row by row so that each
// pixel is written once. With a mix mode other than R2_COPYPEN the ellipses
// are simply drawn one by one. fnAbort is asked after each row.
struct CEllipseRing {
    RECT rc;
    COLORREF col;
};
void DrawEllipseRings(CDC& dc, const std::vector<CEllipseRing>& vRings, int iPenWidth,
                      bool (*pfnAbort)(void*) = nullptr, void* pAbortArg = nullptr);

// Paints a packed DIB. The source rectangle's y is counted from the DIB's
// bottom row, as for every DIB call. Both return the number of rows painted,
// 0 when nothing was painted or the DIB is damaged.
int SetDIBitsToDevice(CDC& dc, int xDest, int yDest, int w, int h, int xSrc, int ySrc,
                      const CDibBytes& dib);
int StretchDIBits(CDC& dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                  int hSrc, const CDibBytes& dib, DWORD dwRop);

} // namespace gdi
