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
#include "base/WinTypes.h"

#include <cstdint>

namespace gdi {

// Raster operations: the ternary operation index is bits 16..23.
enum : DWORD {
    SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049, DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
};

enum { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
enum { TRANSPARENT = 1, OPAQUE = 2 };

enum class EBrushStyle { Solid, Null };

struct CBrush {
    EBrushStyle eStyle = EBrushStyle::Solid;
    COLORREF col = RGB(255, 255, 255);
    friend bool operator==(const CBrush&, const CBrush&) = default;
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
    int GetStretchBltMode() const { return m_iStretchMode; }
    COLORREF SetBkColor(COLORREF col);
    COLORREF GetBkColor() const { return m_colBk; }
    COLORREF SetTextColor(COLORREF col);
    COLORREF GetTextColor() const { return m_colText; }
    int SetBkMode(int iMode);
    int GetBkMode() const { return m_iBkMode; }
    CBrush SelectBrush(const CBrush& brush);
    const CBrush& GetBrush() const { return m_Brush; }

    // Clip box: drawing is limited to it and to the surface. An empty
    // rectangle removes the clip.
    void SetClipRect(const RECT& rc);
    RECT GetClipBox() const;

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
    bool Blit(int x, int y, int w, int h, const CBitmap* pSrcBm, const CDC* pSrc, int xs, int ys,
              int ws, int hs, DWORD dwRop);

    CBitmap* m_pBitmap = nullptr;
    int m_iStretchMode = BLACKONWHITE;
    COLORREF m_colBk = RGB(255, 255, 255);
    COLORREF m_colText = RGB(0, 0, 0);
    int m_iBkMode = OPAQUE;
    CBrush m_Brush;
    RECT m_rcClip{};
    bool m_bClip = false;
};

// Paints a packed DIB. The source rectangle's y is counted from the DIB's
// bottom row, as for every DIB call. Both return the number of rows painted,
// 0 when nothing was painted or the DIB is damaged.
int SetDIBitsToDevice(CDC& dc, int xDest, int yDest, int w, int h, int xSrc, int ySrc,
                      const CDibBytes& dib);
int StretchDIBits(CDC& dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                  int wSrc, int hSrc, const CDibBytes& dib, DWORD dwRop);

} // namespace gdi
