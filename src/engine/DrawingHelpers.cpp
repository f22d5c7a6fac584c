/*
 * Shared pixel helpers for effects: building 1-bit masks and copying through them, turning a range
 * of force-field values into a mask or an outline field, alpha blending through a grey map,
 * finding colour edges, swapping pens and brushes, lookup-table curves, tints and mirrors. Colour
 * surfaces are read as rows of three bytes per pixel in blue, green, red order; 1-bit rows hold
 * the leftmost pixel in the top bit. The mask path is Create1bppDC, then SetMaskForRange, then
 * MaskedCopy, which first runs TransparentBlit's checks. Long loops report progress through an
 * optional render context and return false or nullptr once it asks to abort.
 */
#include "DrawingHelpers.h"

#include "Filter.h"
#include "ForceField.h"
#include "RenderContext.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "gdi/AlphaBlend.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A null context never aborts, so callers may omit the progress argument.
bool Aborted(const CRenderContext* pProgress) {
    return pProgress && pProgress->AbortRequested();
}

bool Writable(const CDADC* p) {
    return p && p->IsValid() && p->GetDC();
}

// Truncates rather than rounds: 254.9 gives 254, and anything not above zero gives 0.
std::uint8_t ClampByte(double v) {
    if (!(v > 0.0)) return 0; // NaN too
    return v >= 255.0 ? 255 : static_cast<std::uint8_t>(v);
}

// Every red, green and blue byte through one table.
void MapChannels(CDADC* pDC, const std::uint8_t* pTable) {
    if (!pDC || !pDC->IsValid()) return;
    // Only the 3 * width pixel bytes of each row are mapped; with width 10 that is 30 bytes, and
    // any row padding is left alone.
    const int n = 3 * pDC->Width();
    for (int y = 0; y < pDC->Height(); ++y) {
        std::uint8_t* p = pDC->Row(y);
        for (int i = 0; i < n; ++i)
            p[i] = pTable[p[i]];
    }
}

// Bits [x0, x1) of a 1-bit row (leftmost pixel in the highest bit) set to b.
void SetBits(std::uint8_t* pRow, int x0, int x1, bool b) {
    for (int x = x0; x < x1;) {
        // Whole bytes are filled at once only from a byte boundary. With x0 3 and x1 21, bits 3..7
        // are set singly, one byte covers 8..15, and bits 16..20 are set singly.
        if ((x & 7) == 0 && x + 8 <= x1) {
            const int nBytes = (x1 - x) / 8;
            std::memset(pRow + x / 8, b ? 0xFF : 0x00, std::size_t(nBytes));
            x += nBytes * 8;
            continue;
        }
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
        if (b)
            pRow[x / 8] |= bit;
        else
            pRow[x / 8] &= static_cast<std::uint8_t>(~bit);
        ++x;
    }
}

} // namespace

// --- masks ------------------------------------------------------------------

CMaskDC::~CMaskDC() {
    m_DC.SelectBitmap(nullptr);
}

std::unique_ptr<CMaskDC> Create1bppDC(SIZE sz) {
    // Allocated without throwing, so failure is logged and returned as nullptr. If the bitmap
    // fails below, the unique_ptr frees the half-built object.
    std::unique_ptr<CMaskDC> pMask(new (std::nothrow) CMaskDC);
    if (!pMask) {
        ZLog(LOG_PENDING, "CreateCompatibleDC in Create1bppDC failed\nSize is %d %d\n", sz.cx,
             sz.cy);
        return nullptr;
    }
    pMask->m_pBitmap = gdi::CBitmap::Create(sz.cx, sz.cy, 1);
    if (!pMask->m_pBitmap) {
        ZLog(LOG_PENDING, "Create1bppDC: Could not create monochrome\nbitmap of size %d %d\n",
             sz.cx, sz.cy);
        return nullptr;
    }
    pMask->m_DC.SelectBitmap(pMask->m_pBitmap.get());
    return pMask;
}

// Validation only: nothing is drawn, and the mask's size is not compared with the surfaces.
bool TransparentBlit(CDADC* pDest, const CDADC* pSource, const gdi::CDC* pMask) {
    if (!Writable(pDest)) {
        ZLog(LOG_PENDING, "Bad pDest(%p) in TransparentBlit", static_cast<void*>(pDest));
        return false;
    }
    if (!Writable(pSource)) {
        ZLog(LOG_PENDING, "Bad pSource(%p) in TransparentBlit", static_cast<const void*>(pSource));
        return false;
    }
    if (!pMask || !pMask->GetBitmap()) {
        ZLog(LOG_PENDING, "Bad pMask(%p) in TransparentBlit", static_cast<const void*>(pMask));
        return false;
    }
    if (pDest->Width() != pSource->Width()) {
        ZLog(LOG_PENDING,
             "x size mismatch (%d %d) in TransparentBlit\nYou may be running out of memory. "
             "Save the\nimage you want anc exit Zarfex.",
             pDest->Width(), pSource->Width());
        return false;
    }
    if (pDest->Height() != pSource->Height()) {
        ZLog(LOG_PENDING, "y size mismatch (%d %d) in TransparentBlit\n", pDest->Height(),
             pSource->Height());
        return false;
    }
    return true;
}

bool MaskedCopy(CDADC* pDest, const CDADC* pSource, const gdi::CDC* pMask) {
    if (!TransparentBlit(pDest, pSource, pMask)) return false;
    gdi::CDC* pDC = pDest->GetDC();
    const int w = pDest->Width(), h = pDest->Height();
    // Mask black -> destination's text colour (black), white -> its background (white).
    pDC->SetBkColor(RGB(255, 255, 255));
    pDC->SetTextColor(RGB(0, 0, 0));
    // Three raster passes: d ^ s, then AND with the mask, then ^ s again. Where the mask is black,
    // the AND gives 0 and the last XOR leaves s; where it is white, d ^ s survives and the XOR
    // restores d. The chain stops at the first blit that returns false.
    return pDC->BitBlt(0, 0, w, h, pSource->GetDC(), 0, 0, gdi::SRCINVERT) &&
           pDC->BitBlt(0, 0, w, h, pMask, 0, 0, gdi::SRCAND) &&
           pDC->BitBlt(0, 0, w, h, pSource->GetDC(), 0, 0, gdi::SRCINVERT);
}

bool MaskedStretchCopy(gdi::CDC* pDest, int x, int y, int w, int h, const gdi::CDC* pSource, int xs,
                       int ys, int ws, int hs, const gdi::CDC* pMask) {
    if (!pDest || !pSource || !pMask) return false;
    pDest->SetBkColor(RGB(255, 255, 255));
    pDest->SetTextColor(RGB(0, 0, 0));
    pDest->StretchBlt(x, y, w, h, pSource, xs, ys, ws, hs, gdi::SRCINVERT);
    pDest->StretchBlt(x, y, w, h, pMask, 0, 0, w, h, gdi::SRCAND);
    pDest->StretchBlt(x, y, w, h, pSource, xs, ys, ws, hs, gdi::SRCINVERT);
    // Returns true once all three contexts are present, whatever the blits return.
    return true;
}

bool SetMaskForRange(gdi::CDC* pMask, int iLow, int iHigh, const std::uint8_t* pFF, SIZE sz, int c,
                     CRenderContext* pProgress) {
    if (!pMask || !pMask->GetBitmap()) {
        Message("Bad pMask in SetMaskFor Range: %p", static_cast<void*>(pMask));
        return false;
    }
    if (!pFF) {
        Message("Bad pFF in SetMaskFor Range: %p", static_cast<const void*>(pFF));
        return false;
    }
    // An empty field leaves the mask untouched and counts as success.
    if (sz.cx <= 0 || sz.cy <= 0) return true;
    c = std::max(c, 1);
    bool inRange[256];
    for (int v = 0; v < 256; ++v)
        inRange[v] = iLow <= v && v <= iHigh;
    gdi::CBitmap* pBm = pMask->GetBitmap();
    // The products are kept in 64 bits and clipped to the bitmap below, so a large c or a large
    // field does not overflow int.
    const long long llW = (long long)c * sz.cx, llH = (long long)c * sz.cy;

    if (pBm->Bpp() != 1) {
        // Not a 1-bit surface: draw through the context.
        pMask->FillSolidRect(0, 0, int(std::min<long long>(llW, pBm->Width())),
                             int(std::min<long long>(llH, pBm->Height())), RGB(255, 255, 255));
        for (int y = 0; y < sz.cy; ++y) {
            const std::uint8_t* f = pFF + std::size_t(y) * std::size_t(sz.cx);
            for (int x = 0; x < sz.cx; ++x)
                if (inRange[f[x]]) pMask->FillSolidRect(c * x, c * y, c, c, RGB(0, 0, 0));
            if (Aborted(pProgress)) return false;
        }
        return true;
    }

    // Straight into the bits, row by row: one field row gives c mask rows.
    const int W = int(std::min<long long>(llW, pBm->Width()));
    const int H = int(std::min<long long>(llH, pBm->Height()));
    std::vector<std::uint8_t> vRow(pBm->Stride());
    for (int y = 0; y < sz.cy && (long long)c * y < H; ++y) {
        std::uint8_t* pBuf = vRow.data();
        // Each row starts all white; in-range pixels are then cleared to black in runs of c bits.
        SetBits(pBuf, 0, W, true);
        const std::uint8_t* f = pFF + std::size_t(y) * std::size_t(sz.cx);
        for (int x = 0; x < sz.cx && (long long)c * x < W; ++x)
            if (inRange[f[x]]) SetBits(pBuf, c * x, std::min(c * x + c, W), false);
        // Bits right of W keep what the mask held.
        for (int Y = c * y; Y < std::min(c * y + c, H); ++Y) {
            std::uint8_t* pDst = pBm->Row(Y);
            const int nFull = W / 8;
            std::memcpy(pDst, pBuf, std::size_t(nFull));
            if (W % 8) {
                // The top W % 8 bits of the last byte come from the buffer. With W 13, 0xFF00 >> 5
                // truncates to 0xF8, taking pixels 8..12 and keeping the mask's own low bits.
                const std::uint8_t keep = static_cast<std::uint8_t>(0xFF00 >> (W % 8));
                pDst[nFull] =
                    static_cast<std::uint8_t>((pDst[nFull] & ~keep) | (pBuf[nFull] & keep));
            }
        }
        if (Aborted(pProgress)) return false;
    }
    return true;
}

std::uint8_t* TraceOutlineForRange(int iLow, int iHigh, const std::uint8_t* pFF, SIZE sz,
                                   CRenderContext* pProgress) {
    if (!pFF) {
        ZLog(LOG_PENDING, "Bad pFF in TraceOutlineForRange");
        return nullptr;
    }
    std::uint8_t* pOut = CreateBlankForceField(sz);
    if (!pOut) return nullptr;
    bool inRange[256];
    for (int v = 0; v < 256; ++v)
        inRange[v] = iLow <= v && v <= iHigh;
    const int w = sz.cx, h = sz.cy;
    // The loops leave the new field's border pixels unwritten, and a field narrower or shorter
    // than 3 pixels gets no edges at all.
    for (int y = 1; y < h - 1; ++y) {
        const std::uint8_t* c = pFF + std::size_t(y) * std::size_t(w);
        const std::uint8_t* u = c - w;
        const std::uint8_t* d = c + w;
        std::uint8_t* o = pOut + std::size_t(y) * std::size_t(w);
        for (int x = 1; x < w - 1; ++x) {
            const bool b = inRange[c[x]];
            // A pixel is an edge when any of its 8 neighbours falls on the other side of the
            // range, so both sides of a boundary are marked.
            const bool bEdge = inRange[u[x - 1]] != b || inRange[u[x]] != b ||
                               inRange[u[x + 1]] != b || inRange[c[x - 1]] != b ||
                               inRange[c[x + 1]] != b || inRange[d[x - 1]] != b ||
                               inRange[d[x]] != b || inRange[d[x + 1]] != b;
            o[x] = bEdge ? 255 : 0;
        }
        if (Aborted(pProgress)) {
            ReleaseForceFieldRam(pOut);
            return nullptr;
        }
    }
    return pOut;
}

// --- blending and outlines -----------------------------------------------------

bool AlphaBlit(CDADC* pDest, const CDADC* pSource, const CDADC* pAlpha, int x, int y,
               CRenderContext* pProgress, int iLow, int iHigh) {
    if (!Writable(pDest) || !Writable(pSource) || !pAlpha || !pAlpha->IsValid()) {
        ZLog(LOG_PENDING, "AlphaBlit: a surface is missing");
        return false;
    }
    const int w = pSource->Width(), h = pSource->Height();
    std::unique_ptr<gdi::CBitmap> pBm = gdi::CBitmap::Create(w, h, 32);
    if (!pBm) {
        ZLog(LOG_PENDING, "CreateDIBSection in Alpha failed");
        return false;
    }
    gdi::CDC dc;
    dc.SelectBitmap(pBm.get());
    // Copy and premultiply in one pass; pixels the alpha map does not cover
    // are transparent.
    for (int iy = 0; iy < h; ++iy) {
        const std::uint8_t* s = pSource->Row(iy);
        const std::uint8_t* a = iy < pAlpha->Height() ? pAlpha->Row(iy) : nullptr;
        const int wa = a ? std::min(w, pAlpha->Width()) : 0;
        std::uint8_t* o = pBm->Row(iy);
        for (int ix = 0; ix < w; ++ix, s += 3, o += 4) {
            // Alpha is byte 2 of the map's pixel, its red channel; rows or columns past the map
            // give 0. Premultiplying s 200 by alpha 128 gives 200 * 128 / 255 = 100.
            const int al = ix < wa ? a[3 * ix + 2] : 0;
            o[0] = static_cast<std::uint8_t>(s[0] * al / 255);
            o[1] = static_cast<std::uint8_t>(s[1] * al / 255);
            o[2] = static_cast<std::uint8_t>(s[2] * al / 255);
            o[3] = static_cast<std::uint8_t>(al);
        }
        SetPercent(pProgress, iLow, iHigh, iy * 100 / h);
        if (Aborted(pProgress)) {
            // The buffer is deselected on every exit, before the bitmap it points to is freed.
            dc.SelectBitmap(nullptr);
            return false;
        }
    }
    const bool bOk = gdi::AlphaBlend(*pDest->GetDC(), x, y, w, h, dc, 0, 0, w, h, 255, true);
    dc.SelectBitmap(nullptr);
    if (!bOk) ZLog(LOG_PENDING, "Could not AlphaBlend");
    return bOk;
}

bool TraceColourEdges(gdi::CDC* pDest, SIZE sz, const gdi::CDC* pSource, int iLow, int iHigh,
                      CRenderContext* pProgress) {
    if (!pDest || !pSource) return false;
    const gdi::CBitmap* pDst = pDest->GetBitmap();
    const gdi::CBitmap* pSrc = pSource->GetBitmap();
    const RECT rcClip = pDest->GetClipBox();
    // The direct-bits path needs a 24-bit destination, a 24- or 32-bit source covering sz, and
    // nothing clipped: no clip region, and a clip box that spans the written area from the origin.
    const bool bFast = pDst && pSrc && pDst->Bpp() == 24 &&
                       (pSrc->Bpp() == 24 || pSrc->Bpp() == 32) && !pDest->GetClipRgn() &&
                       sz.cx <= pSrc->Width() && sz.cy <= pSrc->Height() && rcClip.left == 0 &&
                       rcClip.top == 0 && rcClip.right >= std::min(sz.cx, pDst->Width()) &&
                       rcClip.bottom >= std::min(sz.cy, pDst->Height());
    if (!bFast) {
        // Any other surfaces: pixel by pixel through the contexts.
        pDest->FillSolidRect(0, 0, sz.cx, sz.cy, RGB(0, 0, 0));
        // Progress is split between the two sweeps; with low 0 and high 50, the midpoint is 25.
        const int iMid = iLow + (iHigh - iLow) / 2;
        for (int x = 0; x < sz.cx; ++x) {
            // Starting at row 1 here, and at column 1 below, leaves pixel (0, 0) black, as the
            // fast path also does.
            for (int y = 1; y < sz.cy; ++y)
                if (pSource->GetPixel(x, y) != pSource->GetPixel(x, y - 1))
                    pDest->SetPixel(x, y, RGB(255, 255, 255));
            SetPercent(pProgress, iLow, iMid, x * 100 / std::max(sz.cx, 1));
            if (Aborted(pProgress)) return false;
        }
        for (int y = 0; y < sz.cy; ++y) {
            for (int x = 1; x < sz.cx; ++x)
                if (pSource->GetPixel(x, y) != pSource->GetPixel(x - 1, y))
                    pDest->SetPixel(x, y, RGB(255, 255, 255));
            SetPercent(pProgress, iMid, iHigh, y * 100 / std::max(sz.cy, 1));
            if (Aborted(pProgress)) return false;
        }
        return true;
    }
    // One pass writing every pixel: white when it differs from the one above
    // or the one to its left (what the two sweeps paint together), else black.
    const int w = std::min(sz.cx, pDst->Width()), h = std::min(sz.cy, pDst->Height());
    const int step = pSrc->Bpp() / 8;
    // A four-byte read per pixel where the source has slack after its last
    // row (the fourth byte is masked off), else three single bytes.
    auto Pass = [&](auto Colour) {
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* s = pSrc->Row(y);
            // The top row has nothing above it: compare it with itself.
            const std::uint8_t* u = y > 0 ? pSrc->Row(y - 1) : s;
            std::uint8_t* o = pDst->Row(y);
            std::uint32_t uLeft = Colour(s);
            o[0] = o[1] = o[2] = Colour(u) != uLeft ? 255 : 0;
            for (int x = 1; x < w; ++x) {
                const std::uint32_t uThis = Colour(s + x * step);
                // Bitwise OR evaluates both comparisons without a branch; -int(bEdge) is 0 or -1,
                // which casts to 0 or 255.
                const bool bEdge = (uThis != uLeft) | (Colour(u + x * step) != uThis);
                const std::uint8_t v = static_cast<std::uint8_t>(-int(bEdge));
                o[3 * x] = v;
                o[3 * x + 1] = v;
                o[3 * x + 2] = v;
                uLeft = uThis;
            }
            SetPercent(pProgress, iLow, iHigh, y * 100 / h);
            if (Aborted(pProgress)) return false;
        }
        return true;
    };
    // A four-byte read per pixel (the fourth byte masked off) where the source
    // has slack after its last row, else three single bytes.
    if (pSrc->HasReadSlack())
        return Pass([](const std::uint8_t* p) {
            std::uint32_t u;
            std::memcpy(&u, p, 4);
            // On a little-endian machine, the low three bytes are p[0], p[1] and p[2], the same
            // value the three-byte read builds.
            return u & 0xFFFFFFu;
        });
    return Pass([](const std::uint8_t* p) {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    });
}

void SetPenAndBrush(gdi::CPen& penCurrent, int iPenStyle, int iWidth, COLORREF colPen,
                    gdi::CBrush& brushCurrent, COLORREF colBrush, gdi::CDC* pDC) {
    const gdi::CPen pen{iPenStyle, iWidth, colPen};
    const gdi::CBrush brush{gdi::EBrushStyle::Solid, colBrush};
    if (pDC) {
        pDC->SelectPen(pen);
        pDC->SelectBrush(brush);
    }
    // Pens and brushes are plain values here: the old ones need no deleting.
    penCurrent = pen;
    brushCurrent = brush;
}

// --- whole-image curves -------------------------------------------------------

void ApplyGamma(CDADC* pDC, double g) {
    if (!(g > 0.0)) return; // no curve for a gamma of zero or less
    std::uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = ClampByte(256.0 * std::pow(i / 256.0, 1.0 / g));
    MapChannels(pDC, table);
}

void ApplyContrast(CDADC* pDC, double k) {
    std::uint8_t table[256];
    for (int i = 0; i <= 127; ++i) {
        // Builds the lower half only. With k 2, i 64 gives 127 * (64 / 127)^2, about 32.25, stored
        // as 32; the cap keeps every value in 0..127.
        const double v = 127.0 * std::pow(i / 127.0, k);
        table[i] = std::min<std::uint8_t>(ClampByte(v), 127);
    }
    for (int i = 0; i <= 127; ++i)
        table[128 + i] = static_cast<std::uint8_t>(255 - table[127 - i]);
    MapChannels(pDC, table);
}

void TintTowardsColour(CDADC* pDC, COLORREF col, double s) {
    if (!pDC || !pDC->IsValid()) return;
    const int tint[3] = {GetBValue(col), GetGValue(col), GetRValue(col)};
    for (int y = 0; y < pDC->Height(); ++y) {
        std::uint8_t* p = pDC->Row(y);
        for (int x = 0; x < pDC->Width(); ++x, p += 3) {
            // The grey is weighted towards green, and both it and o * tint / 255 use integer
            // division. For B 40, G 100, R 160 the grey is 100; with a red tint of 255 and s 0.5,
            // red becomes 0.5 * 100 + 0.5 * 160 = 130.
            const int o = (p[2] + 2 * p[1] + p[0]) / 4;
            for (int i = 0; i < 3; ++i)
                p[i] = ClampByte(s * (o * tint[i] / 255) + (1.0 - s) * p[i]);
        }
    }
}

// --- mirrors -----------------------------------------------------------------

bool MirrorLeftToRight(gdi::CDC* pDC, SIZE sz, int a) {
    if (!pDC) return false;
    const int w = sz.cx, h = sz.cy;
    // A negative source width reads the left half reversed. With w 100 and a 2, 50 mirrored source
    // columns are stretched over the 54 destination columns from x 48 to 101, overlapping the
    // middle by a on each side.
    return pDC->StretchBlt(w / 2 - a, 0, w / 2 + 2 * a, h, pDC, w / 2 - a, 0, -(w / 2), h,
                           gdi::SRCCOPY);
}

bool MirrorRightToLeft(gdi::CDC* pDC, SIZE sz, int a) {
    if (!pDC) return false;
    const int w = sz.cx, h = sz.cy;
    // The right half, read in reverse from x w, is stretched over the first w/2 + 2a columns; with
    // w 100 and a 2, that is 50 source columns onto 54.
    return pDC->StretchBlt(0, 0, w / 2 + 2 * a, h, pDC, w, 0, -(w / 2), h, gdi::SRCCOPY);
}

bool MirrorToThreeQuarters(gdi::CDC* pDC, SIZE sz, int a) {
    // Left-to-right runs first so the top half is complete before it is flipped downward; a null
    // context fails here.
    if (!MirrorLeftToRight(pDC, sz, a)) {
        SystemErrorBox("MirrorToThreeQuarters", "LeftRight mirror failed");
        return false;
    }
    const int w = sz.cx, h = sz.cy;
    // A negative source height flips the top half vertically into the lower part, starting a rows
    // above the middle.
    if (!pDC->StretchBlt(0, h / 2 - a, w, h / 2 + 2 * a, pDC, 0, h / 2 - a, w, -(h / 2),
                         gdi::SRCCOPY)) {
        SystemErrorBox("MirrorToThreeQuarters", "LowerHalf mirror failed");
        return false;
    }
    return true;
}
