/*
 * Implements the drawing context. Each state setter swaps a value into m_State and returns the old
 * one, and SaveDC and RestoreDC keep a stack of copies of that state. Span fills, single pixels
 * and solid rectangles are clipped first against GetClipBox and then against the clip region
 * before row memory is touched. StretchBlt, and BitBlt through it, first calls PlanBlit to clip
 * the destination and map every destination row and column to a source one; FitsFast24 then
 * chooses BlitFast24 for plain 24-bit copies and BlitGeneric for everything else. Packed DIBs
 * become a bitmap, viewed in place or decoded to 24 bits, and are painted through StretchBlt.
 */
#include "Dc.h"

#include "BlitStages.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace gdi {

namespace {

// The ternary index is the third byte of the raster code; for SRCCOPY it is 0xCC.
std::uint8_t RopIndex(DWORD dwRop) {
    return static_cast<std::uint8_t>((dwRop >> 16) & 0xFF);
}

// Bits 2, 3, 6 and 7 of the index are the results with source bit 1, and bits 0, 1, 4 and 5 are
// the same cases with source bit 0. Shifting by two lines each pair up, and any difference means
// the result depends on the source.
bool RopUsesSource(std::uint8_t idx) {
    return ((idx >> 2) & 0x33) != (idx & 0x33);
}

// Applies a ternary raster operation to bytes: bit k of the index is the result
// for pattern bit (k >> 2) & 1, source bit (k >> 1) & 1, destination bit k & 1.
std::uint8_t Rop3(std::uint8_t idx, std::uint8_t p, std::uint8_t s, std::uint8_t d) {
    switch (idx) {
    case 0xCC:
        return s;
    case 0xEE:
        return s | d;
    case 0x88:
        return s & d;
    case 0x66:
        return s ^ d;
    case 0x44:
        return s & static_cast<std::uint8_t>(~d);
    case 0x33:
        return static_cast<std::uint8_t>(~s);
    case 0x55:
        return static_cast<std::uint8_t>(~d);
    case 0xF0:
        return p;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFF;
    default:
        break;
    }
    // For each set bit k, the term that is true where the pattern, source and destination bits
    // equal those of k is ORed in. For example, 0xCC sets bits 2, 3, 6 and 7, which are exactly
    // the cases with source bit 1, so the result is s.
    std::uint8_t r = 0;
    for (int k = 0; k < 8; ++k) {
        if (!((idx >> k) & 1)) continue;
        const std::uint8_t mp = (k & 4) ? p : static_cast<std::uint8_t>(~p);
        const std::uint8_t ms = (k & 2) ? s : static_cast<std::uint8_t>(~s);
        const std::uint8_t md = (k & 1) ? d : static_cast<std::uint8_t>(~d);
        r |= static_cast<std::uint8_t>(mp & ms & md);
    }
    return r;
}

// Applies the operation over n bytes; the common operations get their own loop.
void RopBytes(std::uint8_t idx, const std::uint8_t* pPat, std::size_t nPat, const std::uint8_t* pS,
              std::uint8_t* pD, std::size_t n) {
    // Each special case here reads the source. PlanBlit refuses such operations without a source,
    // so pS is non-null for them, and only the fallback loop below takes a null pS, using 0 for
    // it. The pattern repeats every nPat bytes, so a three-byte pattern gives one colour to each
    // 24-bit pixel.
    switch (idx) {
    case 0xCC:
        std::memcpy(pD, pS, n);
        return;
    case 0xEE:
        for (std::size_t i = 0; i < n; ++i)
            pD[i] |= pS[i];
        return;
    case 0x88:
        for (std::size_t i = 0; i < n; ++i)
            pD[i] &= pS[i];
        return;
    case 0x66:
        for (std::size_t i = 0; i < n; ++i)
            pD[i] ^= pS[i];
        return;
    default:
        break;
    }
    for (std::size_t i = 0; i < n; ++i)
        pD[i] = Rop3(idx, pPat[i % nPat], pS ? pS[i] : 0, pD[i]);
}

// The source pixel under the centre of destination pixel i of n, for m source pixels.
int MapIndex(std::int64_t i, std::int64_t n, std::int64_t m) {
    // Takes the centre of each destination pixel. Enlarging 2 source pixels to n = 4 maps i = 0..3
    // to (1·2)/8 = 0, 6/8 = 0, 10/8 = 1 and 14/8 = 1. Shrinking m = 4 to n = 2 maps i = 0 to 4/4 =
    // 1 and i = 1 to 12/4 = 3.
    return static_cast<int>(((2 * i + 1) * m) / (2 * n));
}

struct CAxisMap {
    int iDst0 = 0; // first destination pixel of the whole rectangle
    int iSrc0 = 0; // first source pixel of the whole rectangle
    int nDst = 0;
    int nSrc = 0;
    bool bFlip = false;
    int SourceOf(int iDst) const {
        // Equal sizes map one to one without the division. A flip counts from the far end of the
        // source run.
        int j = nDst == nSrc ? iDst - iDst0 : MapIndex(iDst - iDst0, nDst, nSrc);
        if (bFlip) j = nSrc - 1 - j;
        return iSrc0 + j;
    }
};

// A negative extent means the rectangle lies before the given coordinate: xd = 10 with wd = -4
// covers pixels 6 to 9. The axis is reflected only when exactly one of the two extents is
// negative.
CAxisMap MakeAxisMap(int xd, int wd, int xs, int ws) {
    CAxisMap s;
    s.iDst0 = wd < 0 ? xd + wd : xd;
    s.iSrc0 = ws < 0 ? xs + ws : xs;
    s.nDst = wd < 0 ? -wd : wd;
    s.nSrc = ws < 0 ? -ws : ws;
    s.bFlip = (wd < 0) != (ws < 0);
    return s;
}

std::uint8_t MonoByte(COLORREF col) {
    // A colour is white when its channel sum, at most 765, exceeds 382; otherwise it is black.
    return (GetRValue(col) + GetGValue(col) + GetBValue(col)) > 382 ? 0xFF : 0x00;
}

} // namespace

CBitmap* CDC::SelectBitmap(CBitmap* pBitmap) {
    CBitmap* pOld = m_pBitmap;
    m_pBitmap = pBitmap;
    return pOld;
}

int CDC::SetStretchBltMode(int iMode) {
    return std::exchange(m_State.iStretchMode, iMode);
}
COLORREF CDC::SetBkColor(COLORREF col) {
    return std::exchange(m_State.colBk, col);
}
COLORREF CDC::SetTextColor(COLORREF col) {
    return std::exchange(m_State.colText, col);
}
int CDC::SetBkMode(int iMode) {
    return std::exchange(m_State.iBkMode, iMode);
}
CBrush CDC::SelectBrush(const CBrush& brush) {
    return std::exchange(m_State.brush, brush);
}
CPen CDC::SelectPen(const CPen& pen) {
    return std::exchange(m_State.pen, pen);
}
CFont CDC::SelectFont(const CFont& font) {
    return std::exchange(m_State.font, font);
}
int CDC::SetTextAlign(int iAlign) {
    return std::exchange(m_State.iTextAlign, iAlign);
}
int CDC::SetPolyFillMode(int iMode) {
    // Any mode other than WINDING is stored as ALTERNATE.
    return std::exchange(m_State.iPolyFillMode, iMode == WINDING ? WINDING : ALTERNATE);
}
int CDC::SetROP2(int iMode) {
    // A mode outside the R2_BLACK to R2_WHITE range is stored as R2_COPYPEN.
    return std::exchange(m_State.iRop2,
                         (iMode >= R2_BLACK && iMode <= R2_WHITE) ? iMode : R2_COPYPEN);
}

// Any stock index not handled here gives the black pen.
CPen StockPen(int iStock) {
    switch (iStock) {
    case WHITE_PEN:
        return {PS_SOLID, 0, RGB(255, 255, 255)};
    case NULL_PEN:
        return {PS_NULL, 0, RGB(0, 0, 0)};
    default:
        return {PS_SOLID, 0, RGB(0, 0, 0)};
    }
}

// Any stock index not handled here gives the white brush.
CBrush StockBrush(int iStock) {
    switch (iStock) {
    case LTGRAY_BRUSH:
        return {EBrushStyle::Solid, RGB(192, 192, 192)};
    case GRAY_BRUSH:
        return {EBrushStyle::Solid, RGB(128, 128, 128)};
    case DKGRAY_BRUSH:
        return {EBrushStyle::Solid, RGB(64, 64, 64)};
    case BLACK_BRUSH:
        return {EBrushStyle::Solid, RGB(0, 0, 0)};
    case NULL_BRUSH:
        return {EBrushStyle::Null, RGB(0, 0, 0)};
    default:
        return {EBrushStyle::Solid, RGB(255, 255, 255)};
    }
}

void CDC::SetClipRect(const RECT& rc) {
    // An empty or inverted rectangle is still stored, but it turns rectangle clipping off.
    m_State.bClip = rc.right > rc.left && rc.bottom > rc.top;
    m_State.rcClip = rc;
}

// The region is copied into the state, so the caller's object may change or go away afterwards. A
// null region removes region clipping.
int CDC::SelectClipRgn(const CRgn* pRgn) {
    if (!pRgn) {
        m_State.clipRgn.reset();
        return SIMPLEREGION;
    }
    m_State.clipRgn = *pRgn;
    return pRgn->Kind();
}

RECT CDC::GetClipBox() const {
    if (!m_pBitmap) return {};
    RECT rc{0, 0, m_pBitmap->Width(), m_pBitmap->Height()};
    auto intersect = [&rc](const RECT& r) {
        rc.left = std::max(rc.left, r.left);
        rc.top = std::max(rc.top, r.top);
        rc.right = std::min(rc.right, r.right);
        rc.bottom = std::min(rc.bottom, r.bottom);
    };
    if (m_State.bClip) intersect(m_State.rcClip);
    if (m_State.clipRgn) intersect(m_State.clipRgn->GetRgnBox());
    // Clamping keeps a box with no area at zero width or height rather than negative: a clip
    // rectangle starting at x = 50 on a 40-wide bitmap gives left 50 and right 50.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

int CDC::SaveDC() {
    // Returns the new stack depth, which is the level to pass to RestoreDC.
    m_vSaved.push_back(m_State);
    return static_cast<int>(m_vSaved.size());
}

bool CDC::RestoreDC(int iLevel) {
    const int n = static_cast<int>(m_vSaved.size());
    // A negative level counts from the top, so -1 is the most recent save. Restoring level k
    // removes that entry and every entry above it.
    if (iLevel < 0) iLevel = n + 1 + iLevel;
    if (iLevel < 1 || iLevel > n) return false;
    m_State = m_vSaved[iLevel - 1];
    m_vSaved.resize(iLevel - 1);
    return true;
}

namespace {

// Mix modes: bit (pen * 2 + destination) of (mode - 1) is the result bit.
inline std::uint8_t Rop2(int iMode, std::uint8_t p, std::uint8_t d) {
    switch (iMode) {
    case R2_COPYPEN:
        return p;
    case R2_XORPEN:
        return p ^ d;
    case R2_NOTXORPEN:
        return static_cast<std::uint8_t>(~(p ^ d));
    case R2_NOP:
        return d;
    default:
        break;
    }
    // Bit (pen·2 + destination) of mode - 1 is the result. R2_BLACK gives t = 0 and so 0, while
    // R2_WHITE gives t = 15 and so every bit.
    const int t = iMode - 1;
    std::uint8_t r = 0;
    if (t & 1) r |= static_cast<std::uint8_t>(~p & ~d);
    if (t & 2) r |= static_cast<std::uint8_t>(~p & d);
    if (t & 4) r |= static_cast<std::uint8_t>(p & ~d);
    if (t & 8) r |= static_cast<std::uint8_t>(p & d);
    return r;
}

} // namespace

void CDC::FillSpans(const std::vector<CRowSpan>& vSpans, COLORREF col) {
    if (!m_pBitmap) return;
    // The clip box does not change while the spans are filled, so it is computed only once.
    const RECT rc = GetClipBox(); // once for all the spans
    for (const CRowSpan& s : vSpans)
        FillClippedSpan(rc, s.y, s.x0, s.x1, col);
}

void CDC::FillSpan(int y, int x0, int x1, COLORREF col) {
    if (!m_pBitmap) return;
    FillClippedSpan(GetClipBox(), y, x0, x1, col);
}

void CDC::FillClippedSpan(const RECT& rc, int y, int x0, int x1, COLORREF col) {
    // Spans are half-open, [x0, x1), on row y.
    if (x1 <= x0 || y < rc.top || y >= rc.bottom) return;
    x0 = std::max(x0, static_cast<int>(rc.left));
    x1 = std::min(x1, static_cast<int>(rc.right));
    if (x0 >= x1) return;
    if (m_State.clipRgn) {
        const std::vector<CSpan>* pSpans = m_State.clipRgn->RowSpans(y);
        // A null span list means the region has no pixel on row y.
        if (!pSpans) return;
        for (const CSpan& c : *pSpans) {
            const int a = std::max(x0, c.x0), b = std::min(x1, c.x1);
            if (a < b) WriteSpan(y, a, b, col);
        }
        return;
    }
    WriteSpan(y, x0, x1, col);
}

// Writes an already clipped span straight into the row memory.
void CDC::WriteSpan(int y, int x0, int x1, COLORREF col) {
    std::uint8_t* pRow = m_pBitmap->Row(y);
    const int iMode = m_State.iRop2;
    // Only the first three bytes of a 32-bit pixel are written below, so its alpha byte stays as
    // it was.
    const COLORREF c = MapColour(col);
    if (m_pBitmap->Bpp() == 1) {
        const std::uint8_t p = MonoByte(c);
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t uBit = static_cast<std::uint8_t>(0x80 >> (x & 7));
            const std::uint8_t d = (pRow[x >> 3] & uBit) ? 0xFF : 0x00;
            // Pen and destination are worked as 0x00 or 0xFF bytes, so every bit of the result
            // agrees and bit 0 decides the pixel.
            if (Rop2(iMode, p, d) & 1)
                pRow[x >> 3] |= uBit;
            else
                pRow[x >> 3] &= static_cast<std::uint8_t>(~uBit);
        }
        return;
    }
    const int iBytes = m_pBitmap->Bpp() / 8;
    const std::uint8_t b = GetBValue(c), g = GetGValue(c), r = GetRValue(c);
    std::uint8_t* p = pRow + std::size_t(x0) * iBytes;
    if (iMode == R2_COPYPEN) {
        // Each copy duplicates the bytes already written, so the filled run grows 3, 6, 12, 24
        // bytes and so on. Because n never exceeds nDone, the two ranges never overlap, as memcpy
        // requires. Runs of 8 pixels or fewer use the plain loop.
        if (iBytes == 3 && x1 - x0 > 8) {
            // One pixel, then doubling copies of what is written.
            p[0] = b, p[1] = g, p[2] = r;
            std::size_t nDone = 3;
            const std::size_t nAll = std::size_t(x1 - x0) * 3;
            while (nDone < nAll) {
                const std::size_t n = std::min(nDone, nAll - nDone);
                std::memcpy(p + nDone, p, n);
                nDone += n;
            }
            return;
        }
        for (int x = x0; x < x1; ++x, p += iBytes)
            p[0] = b, p[1] = g, p[2] = r;
        return;
    }
    for (int x = x0; x < x1; ++x, p += iBytes)
        p[0] = Rop2(iMode, b, p[0]), p[1] = Rop2(iMode, g, p[1]), p[2] = Rop2(iMode, r, p[2]);
}

COLORREF CDC::MapColour(COLORREF col) const {
    col &= 0xFFFFFF;
    // The top byte is dropped first, and a 1-bit surface sees only pure black or pure white.
    if (m_pBitmap && m_pBitmap->Bpp() == 1) return MonoByte(col) ? RGB(255, 255, 255) : 0;
    return col;
}

bool CDC::Visible(int x, int y) const {
    const RECT rc = GetClipBox();
    if (x < rc.left || y < rc.top || x >= rc.right || y >= rc.bottom) return false;
    // Without a bitmap the clip box is empty, so no point is visible and callers never reach
    // m_pBitmap.
    return !m_State.clipRgn || m_State.clipRgn->PtInRegion(x, y);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF col) {
    // Returns the colour actually stored, after mapping, or CLR_INVALID when the point is clipped
    // away.
    if (!Visible(x, y)) return CLR_INVALID;
    const COLORREF colDone = MapColour(col);
    m_pBitmap->WritePixel(x, y, colDone);
    return colDone;
}

COLORREF CDC::GetPixel(int x, int y) const {
    if (!Visible(x, y)) return CLR_INVALID;
    return m_pBitmap->ReadPixel(x, y);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF col) {
    if (!m_pBitmap) return;
    const RECT rcClip = GetClipBox();
    // The ends are computed in 64 bits so that x + cx cannot overflow. Negative sizes are swapped
    // so the rectangle runs the other way from x or y.
    std::int64_t x0 = x, x1 = std::int64_t(x) + cx, y0 = y, y1 = std::int64_t(y) + cy;
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    x0 = std::max<std::int64_t>(x0, rcClip.left);
    y0 = std::max<std::int64_t>(y0, rcClip.top);
    x1 = std::min<std::int64_t>(x1, rcClip.right);
    y1 = std::min<std::int64_t>(y1, rcClip.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    // With a clip region or on a 1-bit surface, each row goes through FillSpan, which clips and
    // packs bits. The mix mode is forced to copy for the fill and restored afterwards.
    if (m_State.clipRgn || m_pBitmap->Bpp() == 1) {
        // The opaque fill ignores the mix mode.
        const int iMode = std::exchange(m_State.iRop2, R2_COPYPEN);
        for (auto yy = y0; yy < y1; ++yy)
            FillSpan(static_cast<int>(yy), static_cast<int>(x0), static_cast<int>(x1), col);
        m_State.iRop2 = iMode;
        return;
    }
    const COLORREF c = MapColour(col);
    const int iBpp = m_pBitmap->Bpp();
    // Build one row of the colour, then copy it into every row.
    const std::size_t nPx = static_cast<std::size_t>(x1 - x0);
    const int iBytes = iBpp / 8;
    std::vector<std::uint8_t> vRow(nPx * iBytes);
    for (std::size_t i = 0; i < nPx; ++i) {
        std::uint8_t* p = vRow.data() + i * iBytes;
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        // This path writes alpha 0 into 32-bit pixels, unlike WriteSpan.
        if (iBytes == 4) p[3] = 0;
    }
    for (auto yy = y0; yy < y1; ++yy)
        std::memcpy(m_pBitmap->Row(static_cast<int>(yy)) + x0 * iBytes, vRow.data(), vRow.size());
}

bool CDC::BitBlt(int x, int y, int w, int h, const CDC* pSrc, int xs, int ys, DWORD dwRop) {
    return StretchBlt(x, y, w, h, pSrc, xs, ys, w, h, dwRop);
}

bool CDC::StretchBlt(int x, int y, int w, int h, const CDC* pSrc, int xs, int ys, int ws, int hs,
                     DWORD dwRop) {
    blit::CPlan plan;
    // A plan with nothing to draw still counts as success; only Fail returns false.
    switch (blit::PlanBlit(*this, x, y, w, h, pSrc, xs, ys, ws, hs, dwRop, plan)) {
    case blit::EPlan::Fail:
        return false;
    case blit::EPlan::Nothing:
        return true;
    case blit::EPlan::Draw:
        break;
    }
    if (blit::FitsFast24(plan))
        blit::BlitFast24(plan);
    else
        blit::BlitGeneric(plan);
    return true;
}

namespace blit {

namespace {

// The source index of each destination index in [iLo, iHi), narrowed to the
// indices whose source lies in [0, nLimit). The map is monotonic, so those
// form one run. False when there are none.
bool MapAxis(const CAxisMap& m, int& iLo, int& iHi, int nLimit, std::vector<int>& v) {
    // Maps every index first and then trims both ends. Erasing the tail before the head keeps
    // itFirst valid. For example, destination indices 0..9 mapping to sources -2..7 with nLimit 5
    // narrow to indices 2..6 and sources 0..4.
    v.resize(static_cast<std::size_t>(iHi - iLo));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = m.SourceOf(iLo + static_cast<int>(i));
    const auto inside = [nLimit](int j) { return j >= 0 && j < nLimit; };
    const auto itFirst = std::find_if(v.begin(), v.end(), inside);
    if (itFirst == v.end()) return false;
    const auto itLast = std::find_if(v.rbegin(), v.rend(), inside).base();
    iHi = iLo + static_cast<int>(itLast - v.begin());
    iLo += static_cast<int>(itFirst - v.begin());
    v.erase(itLast, v.end());
    v.erase(v.begin(), itFirst);
    return true;
}

} // namespace

EPlan PlanBlit(const CDC& dc, int x, int y, int w, int h, const CDC* pSrc, int xs, int ys, int ws,
               int hs, DWORD dwRop, CPlan& plan) {
    plan.pDst = dc.GetBitmap();
    if (!plan.pDst) return EPlan::Fail;
    plan.uRop = RopIndex(dwRop);
    const bool bUsesSource = RopUsesSource(plan.uRop);
    const CBitmap* pSrcBm = pSrc ? pSrc->GetBitmap() : nullptr;
    // A missing source, or a zero source size, fails even when the destination size is zero.
    if (bUsesSource && (!pSrcBm || ws == 0 || hs == 0)) return EPlan::Fail;
    if (w == 0 || h == 0) return EPlan::Nothing;
    // Without a source, equal sizes make the axis maps identities, so the clipping below does not
    // depend on xs and ys.
    if (!bUsesSource) ws = w, hs = h;

    // The destination rectangle within the clip box.
    const CAxisMap sx = MakeAxisMap(x, w, xs, ws);
    const CAxisMap sy = MakeAxisMap(y, h, ys, hs);
    const RECT rcClip = dc.GetClipBox();
    RECT& rc = plan.rcDst;
    rc.left = std::max<int>(sx.iDst0, rcClip.left);
    // The far edge is summed in 64 bits so a coordinate near the int limit plus the extent cannot
    // wrap.
    rc.right =
        static_cast<int>(std::min<std::int64_t>(std::int64_t(sx.iDst0) + sx.nDst, rcClip.right));
    rc.top = std::max<int>(sy.iDst0, rcClip.top);
    rc.bottom =
        static_cast<int>(std::min<std::int64_t>(std::int64_t(sy.iDst0) + sy.nDst, rcClip.bottom));
    if (rc.left >= rc.right || rc.top >= rc.bottom) return EPlan::Nothing;
    plan.pClipRgn = dc.GetClipRgn();

    // Pixels whose source pixel lies outside the source stay as they are.
    if (bUsesSource) {
        // Rows and columns whose source falls outside the source surface are dropped from rcDst.
        // If none remain, nothing is drawn.
        if (!MapAxis(sx, rc.left, rc.right, pSrcBm->Width(), plan.vSrcX) ||
            !MapAxis(sy, rc.top, rc.bottom, pSrcBm->Height(), plan.vSrcY))
            return EPlan::Nothing;
        // Only an unscaled, unreflected column map lets BlitFast24 copy a row with one memcpy.
        plan.bColumnsInOrder = sx.nDst == sx.nSrc && !sx.bFlip;
        plan.pSrc = pSrcBm;
    }

    // A blit within one surface reads from a copy of the rows it needs.
    if (bUsesSource && pSrcBm == plan.pDst) {
        // The copy has the same size and depth, so source row numbers index it unchanged. Only
        // rows vSrcY[min] to vSrcY[max] are filled; the rest stay zero and are never read.
        plan.pSrcCopy = CBitmap::Create(pSrcBm->Width(), pSrcBm->Height(), pSrcBm->Bpp());
        if (!plan.pSrcCopy) return EPlan::Fail;
        const auto [itMin, itMax] = std::minmax_element(plan.vSrcY.begin(), plan.vSrcY.end());
        for (int yRow = *itMin; yRow <= *itMax; ++yRow)
            std::memcpy(plan.pSrcCopy->Row(yRow), pSrcBm->Row(yRow), plan.pSrcCopy->Stride());
        plan.pSrc = plan.pSrcCopy.get();
    }

    plan.colBrush = dc.MapColour(dc.GetBrush().col);
    // Without a source context, white is used as the source background.
    plan.colSrcBk = pSrc ? pSrc->GetBkColor() & 0xFFFFFF : RGB(255, 255, 255);
    // On a colour destination, 1-bit source black becomes the text colour and white becomes the
    // background colour.
    plan.colMono0 = dc.GetTextColor() & 0xFFFFFF;
    plan.colMono1 = dc.GetBkColor() & 0xFFFFFF;
    return EPlan::Draw;
}

bool FitsFast24(const CPlan& plan) {
    return plan.pSrc && plan.uRop == 0xCC && plan.pDst->Bpp() == 24 && plan.pSrc->Bpp() == 24 &&
           !plan.pClipRgn;
}

// Whole rows move with one memcpy when the columns are in order. Stretched or
// reflected rows go three bytes a pixel through a table of source offsets,
// and a row that repeats the previous one is copied whole.
void BlitFast24(const CPlan& plan) {
    // With columns in order vOffset stays empty, because only the out-of-order branch reads it.
    const std::size_t nCols = plan.vSrcX.size();
    const std::size_t nRowBytes = nCols * 3;
    const std::size_t nSrcRowBytes = std::size_t(plan.pSrc->Width()) * 3;
    const bool bReadSlack = plan.pSrc->HasReadSlack();
    std::vector<std::uint32_t> vOffset;
    if (!plan.bColumnsInOrder) {
        vOffset.resize(nCols);
        for (std::size_t i = 0; i < nCols; ++i)
            vOffset[i] = static_cast<std::uint32_t>(plan.vSrcX[i]) * 3;
    }
    int iPrevSrcY = -1;
    const std::uint8_t* pPrevRow = nullptr;
    for (std::size_t r = 0; r < plan.vSrcY.size(); ++r) {
        const int iSrcY = plan.vSrcY[r];
        std::uint8_t* const pRow =
            plan.pDst->Row(plan.rcDst.top + static_cast<int>(r)) + std::size_t(plan.rcDst.left) * 3;
        const std::uint8_t* pS = plan.pSrc->Row(iSrcY);
        // vSrcY is monotonic, so a repeated source row is always the one just written, and that
        // destination row is copied instead of being read again.
        if (iSrcY == iPrevSrcY) {
            std::memcpy(pRow, pPrevRow, nRowBytes);
        } else if (plan.bColumnsInOrder) {
            std::memcpy(pRow, pS + std::size_t(plan.vSrcX.front()) * 3, nRowBytes);
        } else {
            // Four-byte moves: each spills one byte that the next pixel
            // overwrites; the last pixel, and without read slack any pixel at
            // the very end of the source row, move three.
            std::uint8_t* pD = pRow;
            if (bReadSlack) {
                for (std::size_t i = 0; i + 1 < nCols; ++i, pD += 3)
                    std::memcpy(pD, pS + vOffset[i], 4);
            } else {
                // Without slack, a four-byte read is taken only when it stays within the row's
                // pixel bytes, width × 3, not the padded stride.
                for (std::size_t i = 0; i + 1 < nCols; ++i, pD += 3)
                    std::memcpy(pD, pS + vOffset[i], vOffset[i] + 4 <= nSrcRowBytes ? 4 : 3);
            }
            // The last pixel moves exactly three bytes, so nothing past rcDst.right is written.
            std::memcpy(pD, pS + vOffset[nCols - 1], 3);
        }
        iPrevSrcY = iSrcY;
        pPrevRow = pRow;
    }
}

namespace {

// Source pixels for destination columns [x0, x0 + n) in the destination's
// working format (iPx bytes a pixel; 1-bit as 0x00 or 0xFF).
void ReadSource(const CPlan& plan, const std::uint8_t* pSrcRow, int x0, std::size_t n, int iPx,
                std::uint8_t* pOut) {
    const int iSrcBpp = plan.pSrc->Bpp();
    const bool bDstMono = plan.pDst->Bpp() == 1;
    for (std::size_t i = 0; i < n; ++i) {
        // vSrcX is indexed from rcDst.left, so a span starting inside the rectangle offsets into
        // it.
        const int xs = plan.vSrcX[std::size_t(x0 - plan.rcDst.left) + i];
        std::uint8_t* pS = pOut + i * iPx;
        COLORREF c;
        if (iSrcBpp == 1) {
            const bool bWhite = pSrcRow[xs >> 3] & (0x80 >> (xs & 7));
            if (bDstMono) {
                pS[0] = bWhite ? 0xFF : 0x00;
                continue;
            }
            c = bWhite ? plan.colMono1 : plan.colMono0;
        } else {
            const std::uint8_t* p = pSrcRow + std::size_t(xs) * (iSrcBpp / 8);
            c = RGB(p[2], p[1], p[0]);
        }
        if (bDstMono) {
            // A colour source on a 1-bit destination becomes white where it equals the source
            // background and black everywhere else.
            pS[0] = c == plan.colSrcBk ? 0xFF : 0x00;
        } else {
            pS[0] = GetBValue(c), pS[1] = GetGValue(c), pS[2] = GetRValue(c);
            // A 32-bit source's alpha is not read, and a 32-bit destination receives alpha 0 from
            // the source bytes.
            if (iPx == 4) pS[3] = 0;
        }
    }
}

} // namespace

// Each run of a row (the clip region's spans within rcDst) is gathered as
// bytes in the destination's format, 1-bit pixels as 0x00 or 0xFF, with the
// source converted to that format; the operation runs over the bytes and
// the result is written back.
void BlitGeneric(const CPlan& plan) {
    const int iDstBpp = plan.pDst->Bpp();
    const int iPx = iDstBpp == 1 ? 1 : iDstBpp / 8; // bytes a pixel while worked on
    // The fourth byte stays 0, so a 32-bit destination's alpha is computed with pattern 0.
    std::uint8_t aPat[4] = {0, 0, 0, 0};
    if (iDstBpp == 1) {
        aPat[0] = MonoByte(plan.colBrush);
    } else {
        aPat[0] = GetBValue(plan.colBrush), aPat[1] = GetGValue(plan.colBrush),
        aPat[2] = GetRValue(plan.colBrush);
    }
    const std::size_t nCols = static_cast<std::size_t>(plan.rcDst.right - plan.rcDst.left);
    std::vector<std::uint8_t> vSrc(plan.pSrc ? nCols * iPx : 0);
    std::vector<std::uint8_t> vDst(nCols * iPx);
    // Without a clip region, each row is one span covering all of rcDst.
    const std::vector<CSpan> vWhole{{plan.rcDst.left, plan.rcDst.right}};

    for (int yd = plan.rcDst.top; yd < plan.rcDst.bottom; ++yd) {
        const std::vector<CSpan>* pSpans = &vWhole;
        // A row the clip region does not touch is skipped entirely.
        if (plan.pClipRgn && !(pSpans = plan.pClipRgn->RowSpans(yd))) continue;
        std::uint8_t* pDstRow = plan.pDst->Row(yd);
        const std::uint8_t* pSrcRow =
            plan.pSrc ? plan.pSrc->Row(plan.vSrcY[std::size_t(yd - plan.rcDst.top)]) : nullptr;
        for (const CSpan& span : *pSpans) {
            const int x0 = std::max(span.x0, plan.rcDst.left);
            const int x1 = std::min(span.x1, plan.rcDst.right);
            if (x0 >= x1) continue;
            const std::size_t n = static_cast<std::size_t>(x1 - x0);
            for (std::size_t i = 0; i < n; ++i) {
                const int xd = x0 + static_cast<int>(i);
                std::uint8_t* pD = vDst.data() + i * iPx;
                if (iDstBpp == 1)
                    pD[0] = (pDstRow[xd >> 3] & (0x80 >> (xd & 7))) ? 0xFF : 0x00;
                else
                    std::memcpy(pD, pDstRow + std::size_t(xd) * iPx, iPx);
            }
            if (pSrcRow) ReadSource(plan, pSrcRow, x0, n, iPx, vSrc.data());
            // The pattern length equals the pixel size, so the brush colour repeats once per
            // pixel.
            RopBytes(plan.uRop, aPat, iPx, pSrcRow ? vSrc.data() : nullptr, vDst.data(), n * iPx);
            for (std::size_t i = 0; i < n; ++i) {
                const int xd = x0 + static_cast<int>(i);
                const std::uint8_t* pD = vDst.data() + i * iPx;
                if (iDstBpp == 1) {
                    const std::uint8_t uBit = static_cast<std::uint8_t>(0x80 >> (xd & 7));
                    // On a 1-bit destination, bit 0 of the result byte decides the pixel.
                    if (pD[0] & 1)
                        pDstRow[xd >> 3] |= uBit;
                    else
                        pDstRow[xd >> 3] &= static_cast<std::uint8_t>(~uBit);
                } else {
                    std::memcpy(pDstRow + std::size_t(xd) * iPx, pD, iPx);
                }
            }
        }
    }
}

} // namespace blit

namespace {

// Decodes a packed DIB into a 24-bit bitmap, or views its rows directly when
// they are already plain 24-bit rows.
std::unique_ptr<CBitmap> DibAsBitmap(const CDibBytes& dib) {
    CDibInfo info;
    std::string szError;
    // An empty buffer or a DIB that fails to parse gives no bitmap.
    if (dib.empty() || !ParseDib(dib.data(), dib.size(), info, szError)) return nullptr;
    // The view aliases the DIB's own bytes, so the returned bitmap must not outlive dib and is
    // only read through here.
    if (info.iBitCount == 24 && info.uCompression == BI_RGB)
        return CBitmap::View(info.iWidth, info.iHeight, 24, const_cast<std::uint8_t*>(info.pBits),
                             info.uStride, info.bTopDown);
    auto pBm = CBitmap::Create(info.iWidth, info.iHeight, 24);
    // Any other depth or compression is decoded into a new 24-bit bitmap, and a failed decode
    // gives no bitmap.
    if (!pBm || !DecodeDibTo24(info, pBm->Bits(), pBm->Stride(), szError)) return nullptr;
    return pBm;
}

} // namespace

int SetDIBitsToDevice(CDC& dc, int xDest, int yDest, int w, int h, int xSrc, int ySrc,
                      const CDibBytes& dib) {
    return StretchDIBits(dc, xDest, yDest, w, h, xSrc, ySrc, w, h, dib, SRCCOPY);
}

int StretchDIBits(CDC& dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                  int hSrc, const CDibBytes& dib, DWORD dwRop) {
    auto pBm = DibAsBitmap(dib);
    // Returns 0, meaning no rows were painted, when the DIB fails to load or any size is zero.
    if (!pBm || wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) return 0;
    // y is counted from the DIB's bottom row: the rectangle's top row is
    // height - (ySrc + |hSrc|) from the top.
    const int iTop = pBm->Height() - ySrc - (hSrc < 0 ? -hSrc : hSrc);
    const int yTopSrc = hSrc < 0 ? iTop - hSrc : iTop;
    CDC dcSrc;
    dcSrc.SelectBitmap(pBm.get());
    if (!dc.StretchBlt(xDest, yDest, wDest, hDest, &dcSrc, xSrc, yTopSrc, wSrc, hSrc, dwRop))
        return 0;
    // On success the count of destination rows is returned, regardless of the sign of hDest.
    return hDest < 0 ? -hDest : hDest;
}

} // namespace gdi
