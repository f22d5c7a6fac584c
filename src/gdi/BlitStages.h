// The stages under BitBlt and StretchBlt (Dc.cpp), kept apart so that each can
// be read and tested on its own: planning decides which destination pixels are
// written and which source pixel feeds each; the fast path copies between
// 24-bit surfaces with row pointers; the generic path serves every depth and
// raster operation, pixel by pixel, and is the reference the fast path is
// tested against. Private to gdi/ and its tests: callers use the CDC verbs.
#pragma once

#include "Dc.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gdi::blit {

struct CPlan {
    CBitmap* pDst = nullptr;
    // The surface read, or null when the operation reads no source. A blit
    // within one surface reads from pSrcCopy, a copy of the rows it needs.
    const CBitmap* pSrc = nullptr;
    std::unique_ptr<CBitmap> pSrcCopy;
    std::uint8_t uRop = 0; // the ternary operation index
    // The destination pixels written: inside the surface and the clip box and,
    // when there is a source, with their source pixel inside the source surface.
    // The clip region, when there is one, still applies row by row.
    RECT rcDst{};
    const CRgn* pClipRgn = nullptr;
    // The source column of each destination column of rcDst and the source row
    // of each of its rows (both empty without a source). Each is monotonic.
    std::vector<int> vSrcX;
    std::vector<int> vSrcY;
    // vSrcX counts up one by one: no stretch and no reflection across.
    bool bColumnsInOrder = false;
    // The generic path's colours: the brush mapped to the destination, the
    // source's background (colour to 1 bit) and what 1-bit black and white
    // become on a colour destination.
    COLORREF colBrush = 0;
    COLORREF colSrcBk = 0;
    COLORREF colMono0 = 0;
    COLORREF colMono1 = 0;
};

enum class EPlan {
    Fail,    // no destination, no source where one is needed, or no memory
    Nothing, // valid, but no pixel to write
    Draw,
};

// Arguments as for CDC::StretchBlt; dc is the destination context.
EPlan PlanBlit(const CDC& dc, int x, int y, int w, int h, const CDC* pSrc, int xs, int ys, int ws,
               int hs, DWORD dwRop, CPlan& plan);

// A plain copy between 24-bit surfaces without a clip region.
bool FitsFast24(const CPlan& plan);
void BlitFast24(const CPlan& plan);
void BlitGeneric(const CPlan& plan);

} // namespace gdi::blit
