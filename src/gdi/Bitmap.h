// Pixel memory of a drawing surface: 1, 24 or 32 bits a pixel, rows padded to
// 4 bytes, stored bottom-up (the first row in memory is the bottom row of the
// picture) unless made as a top-down view. 1-bit rows hold the leftmost pixel
// in the highest bit; bit 0 is black, 1 white. 24 bits are blue, green, red;
// 32 bits blue, green, red, alpha.
#pragma once

#include "base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {

class CBitmap {
public:
    // A zero-filled (black) bitmap, or nullptr when the size is not positive,
    // too large to address, or the memory cannot be had.
    static std::unique_ptr<CBitmap> Create(std::int32_t iWidth, std::int32_t iHeight, int iBpp);
    // A view on pixel memory owned by someone else (a packed DIB being painted).
    static std::unique_ptr<CBitmap> View(std::int32_t iWidth, std::int32_t iHeight, int iBpp,
                                         std::uint8_t* pBits, std::uint32_t uStride, bool bTopDown);
    ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    static std::uint32_t StrideFor(std::int32_t iWidth, int iBpp) {
        return static_cast<std::uint32_t>(((std::int64_t(iWidth) * iBpp + 31) / 32) * 4);
    }

    std::int32_t Width() const { return m_iWidth; }
    std::int32_t Height() const { return m_iHeight; }
    SIZE Size() const { return {m_iWidth, m_iHeight}; }
    int Bpp() const { return m_iBpp; }
    std::uint32_t Stride() const { return m_uStride; }
    std::size_t ImageBytes() const { return std::size_t(m_uStride) * std::size_t(m_iHeight); }
    // The first byte of pixel memory (the bottom row for bottom-up bitmaps).
    std::uint8_t* Bits() const { return m_pBits; }
    bool TopDown() const { return m_bTopDown; }
    // Bitmaps made by Create have a few bytes after their last row, so a
    // four-byte read at any pixel of any row stays inside the allocation.
    bool HasReadSlack() const { return m_bOwned; }

    // Row y counted from the top of the picture.
    std::uint8_t* Row(std::int32_t y) const {
        const std::int32_t iMemRow = m_bTopDown ? y : m_iHeight - 1 - y;
        return m_pBits + std::size_t(iMemRow) * m_uStride;
    }

    bool Contains(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < m_iWidth && y < m_iHeight;
    }

    // Colour of one pixel (1 bit: black or white; 32 bits: alpha ignored).
    COLORREF ReadPixel(std::int32_t x, std::int32_t y) const;
    // Writes a colour as it stands (1 bit: the caller has already mapped it).
    void WritePixel(std::int32_t x, std::int32_t y, COLORREF col);

private:
    CBitmap() = default;

    std::int32_t m_iWidth = 0;
    std::int32_t m_iHeight = 0;
    int m_iBpp = 24;
    std::uint32_t m_uStride = 0;
    std::uint8_t* m_pBits = nullptr;
    bool m_bOwned = false;
    std::size_t m_nAlloc = 0; // bytes allocated when owned
    bool m_bTopDown = false;
};

} // namespace gdi
