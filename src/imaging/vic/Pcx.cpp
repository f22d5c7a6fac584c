// PCX files: 1-bit, planar and packed 16-colour, 256-colour with the palette
// at the end, and 24-bit in three planes; run-length encoded or raw.
#include "VicInternal.h"

#include <algorithm>
#include <cstring>

namespace vic::detail {

namespace {

// Length of the fixed header. Pixel data starts right after it, and the 16-colour palette read at
// offset 16 lies inside it.
constexpr std::size_t HEADER = 128;
// Looked for only in 8-bit single-plane files, and only at exactly this distance from the end of
// the file.
constexpr std::size_t PALETTE_TAIL = 769; // 0x0C then 256 RGB triplets

// Header fields that ParsePcx checks and fills, shared by PcxInfo and PcxDecode. nDataEnd is where
// pixel data stops: the file length, or the start of the palette tail when one is found.
struct CPcx {
    bool bRle = true;
    int iBits = 0;
    int iPlanes = 0;
    int iWidth = 0;
    int iHeight = 0;
    // Bytes per line of a single plane. A decoded line holds nBytesPerLine * iPlanes bytes, and
    // any bytes past the pixels are padding.
    std::size_t nBytesPerLine = 0;
    const std::uint8_t* pPalette256 = nullptr; // RGB triplets, when present
    std::size_t nDataEnd = 0;
};

// Returns VIC_OK or the code from Fail. The accepted depths are 1 bit in 1 to 4 planes, 2 or 4
// bits in one plane, and 8 bits in one or three planes.
int ParsePcx(const std::uint8_t* p, std::size_t n, CPcx& c) {
    if (n < HEADER) return Fail(VIC_TRUNCATED, "the file is too short for a PCX header");
    if (p[0] != 0x0A) return Fail(VIC_CORRUPT, "not a PCX file");
    if (p[2] > 1) return Fail(VIC_UNSUPPORTED, "unknown PCX encoding");
    c.bRle = p[2] == 1;
    c.iBits = p[3];
    c.iPlanes = p[65];
    // The extent is inclusive on both ends, so x0 = 0 and x1 = 639 give a width of 640.
    const int x0 = Le16(p + 4), y0 = Le16(p + 6), x1 = Le16(p + 8), y1 = Le16(p + 10);
    c.nBytesPerLine = Le16(p + 66);
    if (x1 < x0 || y1 < y0) return Fail(VIC_CORRUPT, "bad PCX image size");
    c.iWidth = x1 - x0 + 1;
    c.iHeight = y1 - y0 + 1;
    const int b = c.iBits, k = c.iPlanes;
    if (!((b == 1 && k >= 1 && k <= 4) || (b == 2 && k == 1) || (b == 4 && k == 1) ||
          (b == 8 && (k == 1 || k == 3))))
        return Fail(VIC_UNSUPPORTED, "unsupported PCX bits per pixel and plane count");
    if (!WithinPixelBudget(c.iWidth, c.iHeight))
        return Fail(VIC_TOO_BIG, "the image is too large (over 300 megapixels)");
    // Each plane's line must hold every pixel's bits. A width of 100 at 1 bit needs 13 bytes,
    // because 12 * 8 = 96 is less than 100.
    if (c.nBytesPerLine * 8 < std::size_t(c.iWidth) * std::size_t(b))
        return Fail(VIC_CORRUPT, "PCX bytes per line too small for the image width");
    c.nDataEnd = n;
    // If the marker byte is missing or the file is too short, nDataEnd stays n and those last
    // bytes are treated as pixel data.
    if (b == 8 && k == 1 && n >= HEADER + PALETTE_TAIL && p[n - PALETTE_TAIL] == 0x0C) {
        c.pPalette256 = p + n - PALETTE_TAIL + 1;
        c.nDataEnd = n - PALETTE_TAIL;
    }
    const std::uint64_t nTotal =
        std::uint64_t(c.nBytesPerLine) * std::uint64_t(k) * std::uint64_t(c.iHeight);
    // This cannot underflow: n is at least HEADER, and a palette tail is taken only when n >=
    // HEADER + PALETTE_TAIL.
    const std::uint64_t nAvail = c.nDataEnd - HEADER;
    // Raw rows are read in place from p by PcxDecode, so every byte must be present.
    if (!c.bRle && nTotal > nAvail)
        return Fail(VIC_TRUNCATED, "the file is too short to hold the pixels its header declares");
    // Two bytes of RLE give at most 63 bytes: refuse data that could hold only
    // a small part of the image before anything is allocated for it.
    if (c.bRle && nTotal / 4 > nAvail / 2 * 63 + 63)
        return Fail(VIC_TRUNCATED, "the file is far too short to hold the image");
    return VIC_OK;
}

// Run-length decoder whose runs may continue from one line to the next.
struct CRle {
    const std::uint8_t* p;
    std::size_t i, n;
    unsigned uCount = 0;
    std::uint8_t uValue = 0;
};

// Fills one line; false when the data ended early (the rest is zero).
bool RleLine(CRle& r, std::uint8_t* d, std::size_t nLine) {
    // k counts the bytes written to this line so far.
    std::size_t k = 0;
    while (k < nLine) {
        if (r.uCount) {
            // A run longer than the rest of the line fills only the rest. What remains stays in
            // r.uCount and continues on the next call.
            std::size_t m = std::min<std::size_t>(r.uCount, nLine - k);
            std::memset(d + k, r.uValue, m);
            k += m;
            r.uCount -= unsigned(m);
            continue;
        }
        if (r.i >= r.n) break;
        const std::uint8_t v = r.p[r.i++];
        // A byte with both top bits set is a count from 0 to 63, followed by the value to repeat.
        // Any other byte is one literal. For example, 0xC5 0x20 gives five bytes of 0x20. A count
        // of 0 takes two bytes and writes nothing.
        if ((v & 0xC0) == 0xC0) {
            // A count byte that is the last byte of data ends the line as if the data had run out.
            if (r.i >= r.n) break;
            r.uCount = v & 0x3F;
            r.uValue = r.p[r.i++];
        } else {
            d[k++] = v;
        }
    }
    // The rest of the line becomes zero, and the caller stops decoding.
    if (k < nLine) {
        std::memset(d + k, 0, nLine - k);
        return false;
    }
    return true;
}

// Only the 8-bit three-plane layout loads as 24-bit BGR. Every other accepted layout gives one
// 8-bit index per pixel.
bool LoadsAsIndexes(const CPcx& c) {
    return !(c.iBits == 8 && c.iPlanes == 3);
}

} // namespace

int PcxInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info) {
    CPcx c;
    int rc = ParsePcx(p, n, c);
    if (rc != VIC_OK) return rc;
    info.iWidth = c.iWidth;
    info.iHeight = c.iHeight;
    info.iBpp = LoadsAsIndexes(c) ? 8 : 24;
    // Bits per pixel as stored in the file, for example 1 bit times 4 planes gives 4.
    info.iFileBits = c.iBits * c.iPlanes;
    return VIC_OK;
}

int PcxDecode(const std::uint8_t* p, std::size_t n, CVicImage& img) {
    CPcx c;
    int rc = ParsePcx(p, n, c);
    if (rc != VIC_OK) return rc;
    // The caller's image must already have the depth the file loads as. Rows are then written
    // through img.Row.
    if ((img.iBpp == 8) != LoadsAsIndexes(c))
        return Fail(VIC_BAD_ARGUMENT, "the image does not have the file's depth");
    const int w = c.iWidth, b = c.iBits, k = c.iPlanes;
    // Unset entries read black. The count is 256 even for modes that use 2 or 16 entries.
    img.aPalette.fill(0);
    img.iPaletteColours = 256;
    if (b == 8 && k == 1) {
        if (c.pPalette256) {
            for (int i = 0; i < 256; ++i) {
                const std::uint8_t* e = c.pPalette256 + 3 * i;
                img.aPalette[i] = (std::uint32_t(e[0]) << 16) | (std::uint32_t(e[1]) << 8) | e[2];
            }
        } else {
            // An 8-bit file without a palette tail gets the palette set by SetGreyPalette.
            SetGreyPalette(img);
        }
    } else if (b == 1 && k == 1) {
        // With one 1-bit plane, index 0 stays black from the fill and index 1 is white. The header
        // palette is ignored.
        img.aPalette[1] = 0xFFFFFF;
    } else if (b != 8) {
        // The 2-bit, 4-bit and multi-plane 1-bit modes take the 16 RGB triplets stored at header
        // offset 16. The 24-bit mode keeps the zeroed palette.
        for (int i = 0; i < 16; ++i) {
            const std::uint8_t* e = p + 16 + 3 * i;
            img.aPalette[i] = (std::uint32_t(e[0]) << 16) | (std::uint32_t(e[1]) << 8) | e[2];
        }
    }

    const std::size_t bpl = c.nBytesPerLine;
    const std::size_t nLine = bpl * std::size_t(k);
    std::vector<std::uint8_t> vLine(nLine);
    // Decoding starts after the header and stops at nDataEnd, so a palette tail is never read as
    // pixels.
    CRle rle{p, HEADER, c.nDataEnd};
    bool bComplete = true;
    for (int y = 0; y < c.iHeight; ++y) {
        std::uint8_t* s = vLine.data();
        // After the data runs out, every later row is zero, and RleLine is not called again.
        if (!bComplete) {
            std::memset(s, 0, nLine);
        } else if (c.bRle) {
            bComplete = RleLine(rle, s, nLine);
        } else {
            // Row y starts at HEADER + y * nLine. ParsePcx has already checked that all rows fit
            // in the file.
            s = const_cast<std::uint8_t*>(p + HEADER + std::size_t(y) * nLine);
        }
        std::uint8_t* d = img.Row(y);
        // The planes are red, green and blue in turn, while image rows are blue, green, red, so
        // the order is reversed.
        if (b == 8 && k == 3) {
            const std::uint8_t *r = s, *g = s + bpl, *bl = s + 2 * bpl;
            for (int x = 0; x < w; ++x, d += 3) {
                d[0] = bl[x];
                d[1] = g[x];
                d[2] = r[x];
            }
        } else if (b == 8) {
            std::memcpy(d, s, std::size_t(w));
        } else if (b == 1) {
            for (int x = 0; x < w; ++x) {
                unsigned idx = 0;
                for (int pl = 0; pl < k; ++pl)
                    idx |= unsigned((s[pl * bpl + (x >> 3)] >> (7 - (x & 7))) & 1) << pl;
                d[x] = std::uint8_t(idx);
            }
        } else if (b == 2) {
            for (int x = 0; x < w; ++x)
                d[x] = (s[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        } else {
            for (int x = 0; x < w; ++x)
                d[x] = (s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        }
    }
    // A file that is cut short still returns VIC_OK, along with this warning.
    if (!bComplete) Warn("file is incomplete: the PCX data ends before the last row");
    return VIC_OK;
}

int PcxEncode(const CVicImage& img, Bytes& out) {
    if (img.iBpp != 8) return Fail(VIC_BAD_ARGUMENT, "PCX files are written from 8-bit images");
    if (img.iWidth > 65535 || img.iHeight > 65535)
        return Fail(VIC_TOO_BIG, "the image is too large for a PCX file");
    const int w = img.iWidth;
    // Bytes per line are rounded up to an even number, so a width of 5 gives 6 and a width of 6
    // gives 6.
    const std::size_t bpl = (std::size_t(w) + 1) & ~std::size_t(1);
    out.clear();
    out.reserve(HEADER + std::size_t(img.iHeight) * bpl + PALETTE_TAIL);
    // Header fields not set below stay zero, including the origin at offsets 4 to 7, so the extent
    // is 0 to w-1 by 0 to h-1.
    out.assign(HEADER, 0);
    std::uint8_t* h = out.data();
    h[0] = 0x0A;
    h[1] = 5; // version with a 256-colour palette
    h[2] = 1; // run-length encoded
    h[3] = 8;
    PutLe16(h + 8, std::uint32_t(w - 1));
    PutLe16(h + 10, std::uint32_t(img.iHeight - 1));
    PutLe16(h + 12, 72);
    PutLe16(h + 14, 72);
    h[65] = 1;
    PutLe16(h + 66, std::uint32_t(bpl));
    PutLe16(h + 68, 1); // colour palette
    // The line buffer is zeroed once. memcpy writes only w bytes, so the padding byte stays zero
    // on every row.
    std::vector<std::uint8_t> vLine(bpl, 0);
    for (int y = 0; y < img.iHeight; ++y) {
        std::memcpy(vLine.data(), img.Row(y), std::size_t(w));
        // Runs stay within the line; a single byte below 0xC0 is stored as is.
        for (std::size_t x = 0; x < bpl;) {
            const std::uint8_t v = vLine[x];
            std::size_t m = 1;
            // Runs are capped at 63, the largest 6-bit count. For example, 100 equal bytes become
            // runs of 63 and 37.
            while (x + m < bpl && m < 63 && vLine[x + m] == v)
                ++m;
            // A lone byte of 0xC0 or above would be read as a count, so it is written as a run of
            // one: 0xC1 then the byte.
            if (m > 1 || v >= 0xC0) out.push_back(std::uint8_t(0xC0 | m));
            out.push_back(v);
            x += m;
        }
    }
    out.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
        // Entries past iPaletteColours are written as black.
        const std::uint32_t c = i < img.iPaletteColours ? img.aPalette[i] : 0;
        out.push_back(std::uint8_t(c >> 16));
        out.push_back(std::uint8_t(c >> 8));
        out.push_back(std::uint8_t(c));
    }
    return VIC_OK;
}

} // namespace vic::detail
