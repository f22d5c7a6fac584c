/*
 * Creates and frees the pixel memory behind CBitmap and reads and writes single pixels. Create
 * allocates zeroed memory that the bitmap owns, with a few spare bytes after the image. View wraps
 * memory owned elsewhere, which the destructor leaves alone. ReadPixel and WritePixel both locate
 * their row through Row, so they work the same on top-down and bottom-up bitmaps.
 */
#include "Bitmap.h"

#include "base/LargeMemory.h"

#include <cstdlib>

namespace gdi {

namespace {
// Four spare bytes keep a four-byte read that starts at the last pixel of the last row inside the
// allocation, even when a row has no padding (a 24-bit row of 4 pixels is exactly 12 bytes).
constexpr std::size_t READ_SLACK = 4;
} // namespace

std::unique_ptr<CBitmap> CBitmap::Create(std::int32_t iWidth, std::int32_t iHeight, int iBpp) {
    if (iWidth < 1 || iHeight < 1) return nullptr;
    if (iBpp != 1 && iBpp != 24 && iBpp != 32) return nullptr;
    const std::uint64_t uStride = StrideFor(iWidth, iBpp);
    // Both values are computed in 64 bits so that a large width times height cannot wrap before
    // the size check below.
    const std::uint64_t uBytes = uStride * std::uint64_t(iHeight);
    // Rows are addressed with 32-bit strides; refuse what would not fit.
    if (uStride > 0xFFFFFFFFull || uBytes > (std::uint64_t(1) << 40)) return nullptr;
    // Zero-filled by the system without a pass, on huge pages when large.
    const std::size_t nAlloc = static_cast<std::size_t>(uBytes) + READ_SLACK;
    auto* pBits = static_cast<std::uint8_t*>(AllocateLargeZeroed(nAlloc));
    if (!pBits) return nullptr;
    std::unique_ptr<CBitmap> p(new CBitmap);
    p->m_iWidth = iWidth;
    p->m_iHeight = iHeight;
    p->m_iBpp = iBpp;
    p->m_uStride = static_cast<std::uint32_t>(uStride);
    p->m_pBits = pBits;
    p->m_bOwned = true;
    p->m_nAlloc = nAlloc;
    return p;
}

std::unique_ptr<CBitmap> CBitmap::View(std::int32_t iWidth, std::int32_t iHeight, int iBpp,
                                       std::uint8_t* pBits, std::uint32_t uStride, bool bTopDown) {
    // The stride must hold at least one padded row. The view does not own pBits, so that memory
    // must outlive the view.
    if (iWidth < 1 || iHeight < 1 || !pBits) return nullptr;
    if (uStride < StrideFor(iWidth, iBpp)) return nullptr;
    std::unique_ptr<CBitmap> p(new CBitmap);
    p->m_iWidth = iWidth;
    p->m_iHeight = iHeight;
    p->m_iBpp = iBpp;
    p->m_uStride = uStride;
    p->m_pBits = pBits;
    p->m_bTopDown = bTopDown;
    return p;
}

CBitmap::~CBitmap() {
    // Views leave m_bOwned false, so only memory from Create is freed, and with the size it was
    // allocated with.
    if (m_bOwned) FreeLarge(m_pBits, m_nAlloc);
}

// x and y are not range-checked here; the CDC callers test Visible before reading.
COLORREF CBitmap::ReadPixel(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* pRow = Row(y);
    switch (m_iBpp) {
    case 1:
        return (pRow[x >> 3] & (0x80 >> (x & 7))) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    case 32:
        pRow += std::size_t(x) * 4;
        return RGB(pRow[2], pRow[1], pRow[0]);
    default:
        pRow += std::size_t(x) * 3;
        return RGB(pRow[2], pRow[1], pRow[0]);
    }
}

void CBitmap::WritePixel(std::int32_t x, std::int32_t y, COLORREF col) {
    std::uint8_t* pRow = Row(y);
    switch (m_iBpp) {
    case 1:
        // Any colour other than black sets the bit, so mapping to black or white must already have
        // happened.
        if (col & 0xFFFFFF)
            pRow[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        else
            pRow[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
        return;
    case 32:
        // The alpha byte of a 32-bit pixel is left as it was.
        pRow += std::size_t(x) * 4;
        pRow[0] = GetBValue(col), pRow[1] = GetGValue(col), pRow[2] = GetRValue(col);
        return;
    default:
        pRow += std::size_t(x) * 3;
        pRow[0] = GetBValue(col), pRow[1] = GetGValue(col), pRow[2] = GetRValue(col);
    }
}

} // namespace gdi
