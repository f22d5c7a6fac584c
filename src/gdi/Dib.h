// Packed device-independent bitmaps: a BITMAPINFOHEADER (or an older core
// header), the colour table, then the pixel rows. This is the exchange form of
// the image loader, the clipboard and the image cache. Every packed DIB is
// validated before anything paints it.
#pragma once

#include "base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A packed DIB in memory; empty means "no DIB".
using CDibBytes = std::vector<std::uint8_t>;

namespace gdi {

enum : std::uint32_t {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
    BI_JPEG = 4,
    BI_PNG = 5,
    BI_ALPHABITFIELDS = 6
};

struct CDibInfo {
    std::uint32_t uHeaderSize = 0; // 12 core, 16/64 OS/2, 40/52/56/108/124 info
    bool bCore = false;            // colour-table entries are 3 bytes
    std::int32_t iWidth = 0;
    std::int32_t iHeight = 0; // always positive
    bool bTopDown = false;    // negative height in the header
    int iBitCount = 0;        // 1, 4, 8, 16, 24, 32
    std::uint32_t uCompression = BI_RGB;
    std::uint32_t aMasks[4] = {}; // red, green, blue, alpha for 16/32 bits
    int iColours = 0;             // colour-table entries present
    const std::uint8_t* pColourTable = nullptr;
    int iEntryBytes = 4;
    const std::uint8_t* pBits = nullptr;
    std::size_t nBitsBytes = 0; // bytes from pBits to the end of the buffer
    std::uint32_t uStride = 0;  // bytes per uncompressed row
};

// Checks header size, depth, compression, colour-table length, sizes (pixel
// budget included) and that the rows fit in the bytes present. On failure
// szError says why.
bool ParseDib(const std::uint8_t* p, std::size_t n, CDibInfo& info, std::string& szError);

// Decodes every row (any depth, RLE4/RLE8, bit fields, palettes, both row
// orders) into a bottom-up 24-bit BGR buffer of the DIB's size with the given
// stride. Pixels an RLE stream skips or leaves undefined are black; palette
// indexes past the table read as black. Never reads or writes out of bounds.
bool DecodeDibTo24(const CDibInfo& info, std::uint8_t* pDst, std::uint32_t uDstStride,
                   std::string& szError);

// As ParseDib, for a DIB whose pixel rows start nBitsOffset bytes after the
// start of the header (a BMP file's own offset to its rows); 0 means right
// after the colour table. An offset inside the colour table shortens the table.
bool ParseDibAt(const std::uint8_t* p, std::size_t n, std::size_t nBitsOffset, CDibInfo& info,
                std::string& szError);

// As DecodeDibTo24; an RLE stream that ends before its last row is decoded as
// far as it goes and szWarning says so ("file is incomplete ...").
bool DecodeDibTo24(const CDibInfo& info, std::uint8_t* pDst, std::uint32_t uDstStride,
                   std::string& szError, std::string& szWarning);

// Copies the palette indexes of an uncompressed 1, 2, 4 or 8-bit DIB into
// bottom-up 8-bit rows of the DIB's size (one byte a pixel).
bool DecodeDibTo8(const CDibInfo& info, std::uint8_t* pDst, std::uint32_t uDstStride,
                  std::string& szError);

// Colour-table entry i as 0x00RRGGBB; black past the end of the table.
std::uint32_t DibColour(const CDibInfo& info, int i);

// Makes a packed 24-bit DIB (40-byte header, bottom-up) of the given size
// from bottom-up padded rows.
CDibBytes MakeDib24(std::int32_t iWidth, std::int32_t iHeight, const std::uint8_t* pBits,
                    std::uint32_t uStride);

} // namespace gdi
