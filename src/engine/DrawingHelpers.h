// Drawing helpers many effects and dialogs share: 1-bit masks and copies
// through them, masks and outlines from a range of force-field values,
// blending through a grey alpha map, outlines of colour regions, pen and brush
// swaps, and whole-image gamma, contrast, tint and mirrors.
//
// A mask is a 1-bit surface: black (0) marks where a source is copied, white
// (1) keeps the destination.
#pragma once

#include "base/WinTypes.h"
#include "gdi/Bitmap.h"
#include "gdi/Dc.h"

#include <cstdint>
#include <memory>

class CDADC;
class CRenderContext;

// A memory context with a 1-bit bitmap of its own selected. Destroying it
// deselects and frees the bitmap.
class CMaskDC {
public:
    CMaskDC(const CMaskDC&) = delete;
    CMaskDC& operator=(const CMaskDC&) = delete;
    ~CMaskDC();

    gdi::CDC* GetDC() { return &m_DC; }
    const gdi::CDC* GetDC() const { return &m_DC; }
    gdi::CBitmap* Bitmap() const { return m_pBitmap.get(); }
    SIZE Size() const { return m_pBitmap->Size(); }

private:
    friend std::unique_ptr<CMaskDC> Create1bppDC(SIZE sz);
    CMaskDC() = default;

    std::unique_ptr<gdi::CBitmap> m_pBitmap;
    gdi::CDC m_DC;
};

// A black mask of the size, or nullptr (with a pending error).
std::unique_ptr<CMaskDC> Create1bppDC(SIZE sz);

// Checks that MaskedCopy can run: the three are present and the surfaces agree
// in size. Pending errors otherwise.
bool TransparentBlit(CDADC* pDest, const CDADC* pSource, const gdi::CDC* pMask);
// The source where the mask is black, the destination left where it is white.
bool MaskedCopy(CDADC* pDest, const CDADC* pSource, const gdi::CDC* pMask);
// The same through stretching blits; the mask is read from (0, 0) at the
// destination size.
bool MaskedStretchCopy(gdi::CDC* pDest, int x, int y, int w, int h, const gdi::CDC* pSource, int xs,
                       int ys, int ws, int hs, const gdi::CDC* pMask);

// Whitens the mask over (c * width) x (c * height), then blackens the pixel
// (or the c x c square at (c * x, c * y)) of every field value in low..high.
// False for a bad mask or field (message boxes) or on abort.
bool SetMaskForRange(gdi::CDC* pMask, int iLow, int iHigh, const std::uint8_t* pFF, SIZE sz, int c,
                     CRenderContext* pProgress = nullptr);
// A new field: 255 at every interior pixel whose in-range state differs from
// one of its 8 neighbours, else 0. The caller releases it.
std::uint8_t* TraceOutlineForRange(int iLow, int iHigh, const std::uint8_t* pFF, SIZE sz,
                                   CRenderContext* pProgress = nullptr);

// Blends the source onto the destination at (x, y), its opacity read from the
// red channel of the alpha map (0 transparent, 255 opaque); progress runs from
// low to high.
bool AlphaBlit(CDADC* pDest, const CDADC* pSource, const CDADC* pAlpha, int x, int y,
               CRenderContext* pProgress, int iLow, int iHigh);

// Black, with white where a pixel's colour differs from the pixel above it or
// the pixel to its left.
bool TraceColourEdges(gdi::CDC* pDest, SIZE sz, const gdi::CDC* pSource, int iLow, int iHigh,
                      CRenderContext* pProgress);

// Selects a new pen and a new solid brush into the context and makes them the
// current ones.
void SetPenAndBrush(gdi::CPen& penCurrent, int iPenStyle, int iWidth, COLORREF colPen,
                    gdi::CBrush& brushCurrent, COLORREF colBrush, gdi::CDC* pDC);

// Per-channel curves in place: t[i] = 256 (i / 256)^(1/g); an S-curve
// 127 (i / 127)^k mirrored about the middle (k > 1 raises contrast).
void ApplyGamma(CDADC* pDC, double g);
void ApplyContrast(CDADC* pDC, double k);
// Blends every pixel with its grey, (r + 2g + b) / 4, coloured by col:
// strength 1 is the coloured grey, 0 the pixel itself.
void TintTowardsColour(CDADC* pDC, COLORREF col, double s);

// Reflections in place with an overlap of a pixels across the middle.
bool MirrorLeftToRight(gdi::CDC* pDC, SIZE sz, int a);
bool MirrorRightToLeft(gdi::CDC* pDC, SIZE sz, int a);
// The top-left quarter reflected into all four.
bool MirrorToThreeQuarters(gdi::CDC* pDC, SIZE sz, int a);
