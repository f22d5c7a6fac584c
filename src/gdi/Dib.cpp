// Packed DIBs: header parsing with every size checked before use, and the
// row decoders (palettes, bit fields, RLE4/RLE8, both row orders).
#include "Dib.h"

#include "base/LargeMemory.h"

#include <algorithm>
#include <cstring>

namespace gdi {

namespace {

// Same budget as the imaging library: checked before anything is allocated.
constexpr std::int64_t MAX_SIDE = 65535;
// Both caps are checked together in 64-bit arithmetic. For squarish images the pixel cap is the
// tighter one: 20000 x 20000 is refused as 400 megapixels even though each side is under 65535.
constexpr std::int64_t MAX_PIXELS = 300'000'000;

// Reads two bytes, low byte first; the caller must make sure both are in range.
std::uint16_t Le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
// Each byte is widened to 32 bits before shifting, so byte 3 shifted by 24 never lands in the sign
// bit of an int.
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Stores the message and returns false, so that parse and decode steps can end with return
// Fail(...).
bool Fail(std::string& szError, const char* pszText) {
    szError = pszText;
    return false;
}

// A colour mask split into its shift and width; values are scaled to 8 bits.
struct CMask {
    // uMask is the raw mask, iShift the position of its lowest set bit, iBits the length of the
    // run of ones starting there, and uMax the largest value of that width.
    std::uint32_t uMask = 0;
    int iShift = 0;
    int iBits = 0;
    std::uint32_t uMax = 0;

    // Example: m = 0x03E0 gives iShift 5, iBits 5, uMax 31. A zero mask leaves every field 0, and
    // the first loop ends only because m is non-zero.
    explicit CMask(std::uint32_t m) : uMask(m) {
        if (m == 0) return;
        while (!((m >> iShift) & 1u))
            ++iShift;
        while (iShift + iBits < 32 && ((m >> (iShift + iBits)) & 1u))
            ++iBits;
        // iBits reaches 32 only for 0xFFFFFFFF; shifting 1u by 32 is undefined, hence the separate
        // case.
        uMax = iBits >= 32 ? 0xFFFFFFFFu : ((1u << iBits) - 1u);
    }
    // True when the mask is one unbroken run of ones. Example: 0x0F0F gives iShift 0 and uMax 15,
    // and 15 differs from 0x0F0F, so the mask is rejected.
    bool Contiguous() const { return uMask == 0 || (uMax << iShift) == uMask; }
    // Wider fields keep their top 8 bits; narrower ones are scaled to 0..255 with rounding.
    // Example: a 5-bit value of 16 gives (16*255+15)/31 = 132, and 31 gives 255.
    std::uint8_t Get(std::uint32_t v) const {
        if (!uMask) return 0;
        std::uint32_t c = (v & uMask) >> iShift;
        if (iBits > 8) return std::uint8_t(c >> (iBits - 8));
        return std::uint8_t((c * 255u + uMax / 2) / uMax);
    }
};

// OS/2 compression 4 at 24 bits: run-length encoded BGR triplets.
constexpr std::uint32_t RLE24 = 4;

struct CBgr {
    std::uint8_t b, g, r;
};

// The colour table as 256 BGR entries, black past the end of the table.
void MakePalette(const CDibInfo& info, CBgr (&pal)[256]) {
    // Entries past the table stay black. Pixel indexes beyond a short table, such as 200 with 16
    // colours, give black instead of reading outside the table.
    std::memset(pal, 0, sizeof(pal));
    int n = std::min(info.iColours, 256);
    for (int i = 0; i < n; ++i) {
        // Entries are iEntryBytes apart, and only their first three bytes (blue, green, red) are
        // used.
        const std::uint8_t* e = info.pColourTable + std::size_t(i) * info.iEntryBytes;
        pal[i] = CBgr{e[0], e[1], e[2]};
    }
}

// Index of pixel x in a packed row of 1, 2, 4 or 8 bits (most significant first).
inline int IndexAt(const std::uint8_t* row, int x, int bits) {
    // Pixels are packed from the most significant bit. Example: bits 2, x 5 reads byte 1 shifted
    // right by 4; at 4 bits an odd x takes the low nibble.
    switch (bits) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 2:
        return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4:
        return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
    default:
        return row[x];
    }
}

// Output row for the n-th row stored in the file.
inline std::uint8_t* DstRow(const CDibInfo& info, std::uint8_t* pDst, std::uint32_t uDstStride,
                            int iFileRow) {
    // The output is always bottom-up. A top-down file's row 0 goes to output row h - 1 (row 2 when
    // h is 3), while a bottom-up file's rows keep their index.
    int iBottomUp = info.bTopDown ? info.iHeight - 1 - iFileRow : iFileRow;
    return pDst + std::size_t(iBottomUp) * uDstStride;
}

// Whether any pixel of a bit-field DIB has a non-zero alpha: files that leave
// the alpha channel at zero everywhere mean "opaque".
bool UsesAlpha(const CDibInfo& info) {
    // Without an alpha mask there is no alpha to find.
    if (!info.aMasks[3]) return false;
    // Only 16- and 32-bit bit-field DIBs reach here, so bpp is 2 or 4.
    int bpp = info.iBitCount / 8;
    for (int y = 0; y < info.iHeight; ++y) {
        const std::uint8_t* s = info.pBits + std::size_t(y) * info.uStride;
        for (int x = 0; x < info.iWidth; ++x, s += bpp) {
            std::uint32_t v = bpp == 2 ? Le16(s) : Le32(s);
            // The scan stops at the first pixel with any alpha bit set and reads the whole image
            // only when none is set.
            if (v & info.aMasks[3]) return true;
        }
    }
    return false;
}

void DecodeBitFieldRows(const CDibInfo& info, std::uint8_t* pDst, std::uint32_t uDstStride) {
    // Each pixel is read as a little-endian value, and its channels are pulled out through the
    // header's masks into BGR output rows.
    const CMask r(info.aMasks[0]), g(info.aMasks[1]), b(info.aMasks[2]), a(info.aMasks[3]);
    const bool bAlpha = UsesAlpha(info);
    const int bpp = info.iBitCount / 8;
    for (int y = 0; y < info.iHeight; ++y) {
        const std::uint8_t* s = info.pBits + std::size_t(y) * info.uStride;
        std::uint8_t* d = DstRow(info, pDst, uDstStride, y);
        for (int x = 0; x < info.iWidth; ++x, s += bpp, d += 3) {
            std::uint32_t v = bpp == 2 ? Le16(s) : Le32(s);
            unsigned cb = b.Get(v), cg = g.Get(v), cr = r.Get(v);
            // Alpha is used only if some pixel sets it; each channel is then blended over white
            // and rounded. Example: blue 0 at alpha 128 gives (0 + 255*127 + 127)/255 = 127.
            if (bAlpha) {
                unsigned ca = a.Get(v);
                cb = (cb * ca + 255u * (255u - ca) + 127u) / 255u;
                cg = (cg * ca + 255u * (255u - ca) + 127u) / 255u;
                cr = (cr * ca + 255u * (255u - ca) + 127u) / 255u;
            }
            d[0] = std::uint8_t(cb);
            d[1] = std::uint8_t(cg);
            d[2] = std::uint8_t(cr);
        }
    }
}

// RLE4/RLE8 stream (always bottom-up). Put(x, y, index) stores one pixel;
// pixels the stream skips keep what the caller put there before.
// RLE24 (OS/2) stores BGR triplets in place of indexes; Put then receives
// the offset of the triplet in the stream.
template <class FPut>
bool DecodeRle(const CDibInfo& info, FPut Put, std::string& szError, std::string& szWarning) {
    // i is the read offset in the stream. x and y are the current pixel, with y counted from the
    // bottom row, which matches the bottom-up output rows.
    const std::uint8_t* b = info.pBits;
    const std::size_t n = info.nBitsBytes;
    const bool bRle4 = info.uCompression == BI_RLE4;
    const bool bRle24 = info.uCompression == RLE24;
    const int w = info.iWidth, h = info.iHeight;
    std::size_t i = 0;
    int x = 0, y = 0;
    for (;;) {
        // The stream ended without an end-of-bitmap escape. What was decoded is kept, with a
        // warning if rows are still missing.
        if (i + 2 > n) {
            if (y < h) szWarning = "file is incomplete: the RLE data ends before the last row";
            return true;
        }
        const int c = b[i], v = b[i + 1];
        // An encoded RLE24 run is a count and a three-byte BGR triplet, four bytes in all; Put
        // gets the triplet's offset i + 1 for every pixel of the run.
        if (c > 0 && bRle24) {
            if (i + 4 > n) {
                szWarning = "file is incomplete: the RLE data ends before the last row";
                return true;
            }
            // These two checks keep every Put inside the image.
            if (y >= h) return Fail(szError, "RLE data past the end of the image");
            if (x + c > w) return Fail(szError, "RLE run past the end of the row");
            for (int k = 0; k < c; ++k)
                Put(x + k, y, int(i + 1));
            x += c;
            i += 4;
            continue;
        }
        // Both bytes of an encoded run or an escape are consumed here.
        i += 2;
        if (c > 0) {
            if (y >= h) return Fail(szError, "RLE data past the end of the image");
            if (x + c > w) return Fail(szError, "RLE run past the end of the row");
            for (int k = 0; k < c; ++k)
                Put(x + k, y, bRle4 ? ((k & 1) ? (v & 15) : (v >> 4)) : v);
            x += c;
            continue;
        }
        // A zero count introduces an escape: 0 ends the line, 1 ends the bitmap, 2 is a delta, and
        // anything higher is an absolute run.
        if (v == 0) { // end of line
            x = 0;
            ++y;
        } else if (v == 1) { // end of bitmap
            // Rows the stream never reached stay as they were: say so.
            if (y < h - 1) szWarning = "file is incomplete: the RLE data ends before the last row";
            return true;
        } else if (v == 2) { // delta
            if (i + 2 > n) {
                szWarning = "file is incomplete: the RLE data ends before the last row";
                return true;
            }
            // The delta bytes are unsigned, so a delta only moves right and towards later rows. x
            // may land exactly on w, and y on h; a following run is then refused by the checks.
            x += b[i];
            y += b[i + 1];
            i += 2;
            if (x > w || y > h) return Fail(szError, "RLE delta moves past the end of the image");
        } else { // absolute run of v pixels, padded to a 16-bit boundary
            // Bytes the literal pixels take: RLE4 packs two per byte rounded up (v 5 takes 3),
            // RLE24 takes three per pixel, and RLE8 one.
            std::size_t nBytes = bRle4    ? (std::size_t(v) + 1) / 2
                                 : bRle24 ? std::size_t(v) * 3
                                          : std::size_t(v);
            if (y >= h) return Fail(szError, "RLE data past the end of the image");
            if (x + v > w) return Fail(szError, "RLE run past the end of the row");
            if (i + nBytes > n) {
                szWarning = "file is incomplete: the RLE data ends before the last row";
                return true;
            }
            for (int k = 0; k < v; ++k) {
                if (bRle24) {
                    Put(x + k, y, int(i + 3 * std::size_t(k)));
                    continue;
                }
                // Pixel k of an RLE4 literal run is in byte k / 2, in the high nibble when k is
                // even.
                int idx = bRle4 ? ((b[i + k / 2] >> ((k & 1) ? 0 : 4)) & 15) : b[i + k];
                Put(x + k, y, idx);
            }
            x += v;
            // Skips the data and its padding to an even length: 3 bytes advance 4, and 4 advance
            // 4.
            i += (nBytes + 1) & ~std::size_t(1);
        }
    }
}

} // namespace

// With no separate bits offset, the pixels are taken to follow the colour table directly.
bool ParseDib(const std::uint8_t* p, std::size_t n, CDibInfo& info, std::string& szError) {
    return ParseDibAt(p, n, 0, info, szError);
}

// nBitsOffset, when non-zero, is where the pixels start, measured from p; 0 means right after the
// colour table.
bool ParseDibAt(const std::uint8_t* p, std::size_t n, std::size_t nBitsOffset, CDibInfo& info,
                std::string& szError) {
    // Every call starts from a fresh CDibInfo, so fields from an earlier parse never leak into
    // this one.
    info = CDibInfo{};
    szError.clear();
    if (!p || n < 12) return Fail(szError, "the data is too short for a bitmap header");
    const std::uint32_t hs = Le32(p);
    std::int64_t w = 0, h = 0;
    int iPlanes = 0;
    std::uint32_t uClrUsed = 0;
    bool bOs2v2 = false;
    // The 12-byte core header has unsigned 16-bit sides, no compression and no colour count, and
    // 3-byte table entries; its height cannot be negative, so it is always bottom-up.
    if (hs == 12) {
        info.bCore = true;
        info.iEntryBytes = 3;
        w = Le16(p + 4);
        h = Le16(p + 6);
        iPlanes = Le16(p + 8);
        info.iBitCount = Le16(p + 10);
    } else if (hs == 40 || hs == 52 || hs == 56 || hs == 108 || hs == 124 ||
               (hs >= 16 && hs <= 64 && hs % 4 == 0)) {
        if (n < hs) return Fail(szError, "the data is too short for its bitmap header");
        // Every accepted size up to 64 other than 40, 52 and 56 is read as an OS/2 2.x header.
        bOs2v2 = hs != 40 && hs != 52 && hs != 56 && hs <= 64;
        // Sides are signed 32-bit values; a negative height marks a top-down DIB.
        w = std::int32_t(Le32(p + 4));
        h = std::int32_t(Le32(p + 8));
        iPlanes = Le16(p + 12);
        info.iBitCount = Le16(p + 14);
        // Short headers leave out these fields, which then stay 0: no compression and a full
        // colour table.
        if (hs >= 20) info.uCompression = Le32(p + 16);
        if (hs >= 36) uClrUsed = Le32(p + 32);
    } else {
        return Fail(szError, "unknown bitmap header size");
    }
    info.uHeaderSize = hs;
    if (iPlanes != 1) return Fail(szError, "bad number of colour planes (must be 1)");
    if (w <= 0) return Fail(szError, "bad bitmap width");
    if (h == 0) return Fail(szError, "bad bitmap height");
    if (h < 0) {
        info.bTopDown = true;
        h = -h;
    }
    // The product is taken in 64 bits, so it cannot overflow before it is compared.
    if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS)
        return Fail(szError, "the image is too large (over 65535 pixels a side or 300 megapixels)");
    info.iWidth = std::int32_t(w);
    info.iHeight = std::int32_t(h);

    const int bits = info.iBitCount;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Fail(szError, "unsupported number of bits per pixel");
    // Compression 3 is refused here only for OS/2 2.x headers; every other header takes it through
    // the bit-field case.
    if (bOs2v2 && info.uCompression == 3)
        return Fail(szError, "Huffman-compressed OS/2 bitmaps are not supported");
    if (bOs2v2 && info.uCompression == RLE24 && bits != 24)
        return Fail(szError, "RLE24 compression needs 24 bits per pixel");
    std::size_t nTable = hs;
    // Routing OS/2 RLE24 to the BI_RLE8 label lets it share the refusal of top-down RLE bitmaps.
    switch (bOs2v2 && info.uCompression == RLE24 ? BI_RLE8 : info.uCompression) {
    case BI_RGB:
        // Uncompressed 16-bit pixels default to 5-5-5 with the top bit unused, and 32-bit pixels
        // to the low three bytes.
        if (bits == 16) {
            info.aMasks[0] = 0x7C00;
            info.aMasks[1] = 0x03E0;
            info.aMasks[2] = 0x001F;
        } else if (bits == 32) {
            info.aMasks[0] = 0xFF0000;
            info.aMasks[1] = 0xFF00;
            info.aMasks[2] = 0xFF;
            // Newer headers may name the fourth byte alpha.
            if (hs >= 56 && !bOs2v2) info.aMasks[3] = Le32(p + 52) & 0xFF000000u;
        }
        break;
    case BI_RLE8:
    case BI_RLE4:
        // RLE24's bit count was already checked above, so only the row order is tested.
        if (info.uCompression == RLE24) {
            if (info.bTopDown) return Fail(szError, "a top-down bitmap cannot be RLE-compressed");
            break;
        }
        if (bits != (info.uCompression == BI_RLE8 ? 8 : 4))
            return Fail(szError, "RLE compression does not match the number of bits per pixel");
        if (info.bTopDown) return Fail(szError, "a top-down bitmap cannot be RLE-compressed");
        break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: {
        if (bits != 16 && bits != 32)
            return Fail(szError, "bit-field compression needs 16 or 32 bits per pixel");
        const int nMasks = info.uCompression == BI_ALPHABITFIELDS ? 4 : 3;
        const std::uint8_t* m = p + 40;
        // A 40-byte header keeps its masks right after it, so the colour table starts past them.
        // Longer headers hold the masks inside themselves from offset 40, which needs at least 52
        // bytes.
        if (hs == 40) {
            if (n < 40 + 4u * nMasks) return Fail(szError, "the data is too short for its masks");
            nTable = 40 + 4u * nMasks;
        } else if (hs < 52) {
            return Fail(szError, "bit fields in a header too short to hold them");
        }
        for (int k = 0; k < nMasks; ++k)
            info.aMasks[k] = Le32(m + 4 * k);
        // Headers of 56 bytes or more also carry an alpha mask at offset 52.
        if (hs >= 56 && nMasks == 3) info.aMasks[3] = Le32(p + 52);
        break;
    }
    case BI_JPEG:
        return Fail(szError, "bitmaps holding a JPEG image are not supported");
    case BI_PNG:
        return Fail(szError, "bitmaps holding a PNG image are not supported");
    default:
        return Fail(szError, "unknown bitmap compression");
    }
    // Each mask must be one run of ones, overlap no other and fit the pixel size, and at least one
    // colour mask must be set. A 16-bit mask of 0x10000 fails the size test.
    if (bits == 16 || bits == 32) {
        const std::uint32_t limit = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        std::uint32_t seen = 0;
        for (std::uint32_t m : info.aMasks) {
            if (!CMask(m).Contiguous() || (m & seen) || (m & ~limit))
                return Fail(szError, "bad colour masks");
            seen |= m;
        }
        if (!(info.aMasks[0] | info.aMasks[1] | info.aMasks[2]))
            return Fail(szError, "bad colour masks");
    }

    // Colour table.
    std::uint64_t nColours = uClrUsed;
    // Core headers always carry 2^bits entries; others use the stated count, where 0 means the
    // full 2^bits for up to 8 bits.
    if (bits <= 8 && (nColours == 0 || info.bCore)) nColours = 1u << bits;
    std::uint64_t nTableEnd = nTable + nColours * std::uint64_t(info.iEntryBytes);
    // A bits offset between the table start and the end of the data wins. If it falls inside the
    // declared table, the table is cut short: table start 40, 4-byte entries and offset 1000 leave
    // 240 colours.
    if (nBitsOffset != 0 && nBitsOffset >= nTable && nBitsOffset <= n) {
        if (nBitsOffset < nTableEnd) {
            nColours = (nBitsOffset - nTable) / info.iEntryBytes;
            nTableEnd = nTable + nColours * info.iEntryBytes;
        }
    } else {
        nBitsOffset = 0;
    }
    if (nTableEnd > n) return Fail(szError, "the colour table runs past the end of the data");
    // Capped so that a huge stated count still fits in an int.
    info.iColours = int(std::min<std::uint64_t>(nColours, 1u << 16));
    info.pColourTable = p + nTable;
    const std::size_t nBits = nBitsOffset ? nBitsOffset : std::size_t(nTableEnd);
    info.pBits = p + nBits;
    info.nBitsBytes = n - nBits;
    // Rows are padded to 4 bytes. Example: 3 pixels at 24 bits take 9 bytes, padded to 12.
    const std::uint64_t stride = ((std::uint64_t(w) * bits + 31) / 32) * 4;
    info.uStride = std::uint32_t(stride);
    // Uncompressed data must hold every row before anything is decoded.
    if ((info.uCompression == BI_RGB || info.uCompression == BI_BITFIELDS ||
         info.uCompression == BI_ALPHABITFIELDS) &&
        stride * std::uint64_t(h) > info.nBitsBytes)
        return Fail(szError, "the file is too short to hold the pixel rows its header declares");
    // Two bytes of RLE cover at most 255 pixels; refuse data that could hold
    // only a small part of the image before anyone allocates for it.
    if ((info.uCompression == BI_RLE8 || info.uCompression == BI_RLE4 ||
         info.uCompression == RLE24) &&
        std::uint64_t(w) * std::uint64_t(h) / 4 > (std::uint64_t(info.nBitsBytes) + 2) * 128)
        return Fail(szError, "the RLE data is far too short for the image size");
    return true;
}

// Returns 0x00RRGGBB from the table, or 0 for an index outside it.
std::uint32_t DibColour(const CDibInfo& info, int i) {
    if (i < 0 || i >= info.iColours) return 0;
    const std::uint8_t* e = info.pColourTable + std::size_t(i) * info.iEntryBytes;
    return (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
}

// The same decoding with the warning thrown away.
bool DecodeDibTo24(const CDibInfo& info, std::uint8_t* pDst, std::uint32_t uDstStride,
                   std::string& szError) {
    std::string szWarning;
    return DecodeDibTo24(info, pDst, uDstStride, szError, szWarning);
}

// Writes w BGR triplets into each of h bottom-up rows that are uDstStride bytes apart; pDst must
// hold all h rows.
bool DecodeDibTo24(const CDibInfo& info, std::uint8_t* pDst, std::uint32_t uDstStride,
                   std::string& szError, std::string& szWarning) {
    szError.clear();
    szWarning.clear();
    if (!info.pBits || info.iWidth <= 0 || info.iHeight <= 0)
        return Fail(szError, "no bitmap to decode");
    if (uDstStride < std::uint64_t(info.iWidth) * 3)
        return Fail(szError, "the target rows are too short");
    const int w = info.iWidth, h = info.iHeight, bits = info.iBitCount;
    const std::size_t nRow = std::size_t(w) * 3;

    // RLE output is cleared first, so pixels the stream skips or never reaches are black.
    if (info.uCompression == RLE24 && bits == 24) {
        for (int y = 0; y < h; ++y)
            std::memset(pDst + std::size_t(y) * uDstStride, 0, nRow);
        auto Put = [&](int x, int y, int iAt) {
            std::memcpy(pDst + std::size_t(y) * uDstStride + std::size_t(x) * 3, info.pBits + iAt,
                        3);
        };
        return DecodeRle(info, Put, szError, szWarning);
    }
    if (info.uCompression == BI_RLE4 || info.uCompression == BI_RLE8) {
        CBgr pal[256];
        MakePalette(info, pal);
        for (int y = 0; y < h; ++y)
            std::memset(pDst + std::size_t(y) * uDstStride, 0, nRow);
        auto Put = [&](int x, int y, int idx) {
            std::uint8_t* d = pDst + std::size_t(y) * uDstStride + std::size_t(x) * 3;
            d[0] = pal[idx].b;
            d[1] = pal[idx].g;
            d[2] = pal[idx].r;
        };
        return DecodeRle(info, Put, szError, szWarning);
    }
    // The row-size check is repeated because the uncompressed decoders below read every row at
    // uStride.
    if (std::uint64_t(info.uStride) * h > info.nBitsBytes)
        return Fail(szError, "the file is too short to hold the pixel rows its header declares");

    if (bits <= 8) {
        CBgr pal[256];
        MakePalette(info, pal);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* s = info.pBits + std::size_t(y) * info.uStride;
            std::uint8_t* d = DstRow(info, pDst, uDstStride, y);
            for (int x = 0; x < w; ++x, d += 3) {
                const CBgr& c = pal[IndexAt(s, x, bits)];
                d[0] = c.b;
                d[1] = c.g;
                d[2] = c.r;
            }
        }
    } else if (bits == 24) {
        for (int y = 0; y < h; ++y)
            std::memcpy(DstRow(info, pDst, uDstStride, y),
                        info.pBits + std::size_t(y) * info.uStride, nRow);
    } else if (bits == 32 && info.aMasks[0] == 0xFF0000 && info.aMasks[1] == 0xFF00 &&
               info.aMasks[2] == 0xFF && !UsesAlpha(info)) {
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* s = info.pBits + std::size_t(y) * info.uStride;
            std::uint8_t* d = DstRow(info, pDst, uDstStride, y);
            for (int x = 0; x < w; ++x, s += 4, d += 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    } else {
        DecodeBitFieldRows(info, pDst, uDstStride);
    }
    return true;
}

// Writes one palette index byte per pixel into bottom-up rows; only uncompressed DIBs of at most 8
// bits qualify.
bool DecodeDibTo8(const CDibInfo& info, std::uint8_t* pDst, std::uint32_t uDstStride,
                  std::string& szError) {
    szError.clear();
    if (!info.pBits || info.iWidth <= 0 || info.iHeight <= 0)
        return Fail(szError, "no bitmap to decode");
    if (info.iBitCount > 8 || info.uCompression != BI_RGB)
        return Fail(szError, "only uncompressed palette bitmaps decode to indexes");
    if (uDstStride < std::uint32_t(info.iWidth))
        return Fail(szError, "the target rows are too short");
    if (std::uint64_t(info.uStride) * info.iHeight > info.nBitsBytes)
        return Fail(szError, "the file is too short to hold the pixel rows its header declares");
    const int w = info.iWidth, bits = info.iBitCount;
    for (int y = 0; y < info.iHeight; ++y) {
        const std::uint8_t* s = info.pBits + std::size_t(y) * info.uStride;
        std::uint8_t* d = DstRow(info, pDst, uDstStride, y);
        if (bits == 8)
            std::memcpy(d, s, std::size_t(w));
        else
            for (int x = 0; x < w; ++x)
                d[x] = std::uint8_t(IndexAt(s, x, bits));
    }
    return true;
}

// Builds a 40-byte header followed by padded 24-bit rows, with a positive height, so pBits row 0
// becomes the bottom row. Bad sizes, a null pBits or too short a stride give an empty result.
CDibBytes MakeDib24(std::int32_t iWidth, std::int32_t iHeight, const std::uint8_t* pBits,
                    std::uint32_t uStride) {
    CDibBytes dib;
    if (iWidth <= 0 || iHeight <= 0 || iWidth > MAX_SIDE || iHeight > MAX_SIDE ||
        std::int64_t(iWidth) * iHeight > MAX_PIXELS || !pBits)
        return dib;
    // The output row stride is padded to 4 bytes, the same rule the parser uses.
    const std::uint32_t uOut = ((std::uint32_t(iWidth) * 24 + 31) / 32) * 4;
    const std::size_t nRow = std::size_t(iWidth) * 3;
    if (uStride < nRow) return dib;
    const std::size_t nImage = std::size_t(uOut) * std::size_t(iHeight);
    AssignZeroed(dib, 40 + nImage);
    std::uint8_t* h = dib.data();
    auto Put32 = [&](int off, std::uint32_t v) {
        h[off] = std::uint8_t(v);
        h[off + 1] = std::uint8_t(v >> 8);
        h[off + 2] = std::uint8_t(v >> 16);
        h[off + 3] = std::uint8_t(v >> 24);
    };
    // Writes the header size, sides, planes, bit count and image size; offsets 16 and 24 to 39 are
    // not written here.
    Put32(0, 40);
    Put32(4, std::uint32_t(iWidth));
    Put32(8, std::uint32_t(iHeight));
    h[12] = 1;  // planes
    h[14] = 24; // bit count
    Put32(20, std::uint32_t(nImage));
    // When both strides match, the rows are copied in one piece; otherwise each row's nRow bytes
    // are copied and its padding is left as the buffer had it.
    if (uStride == uOut) {
        std::memcpy(h + 40, pBits, nImage);
    } else {
        for (std::int32_t y = 0; y < iHeight; ++y)
            std::memcpy(h + 40 + std::size_t(y) * uOut, pBits + std::size_t(y) * uStride, nRow);
    }
    return dib;
}

} // namespace gdi
