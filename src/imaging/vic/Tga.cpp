// TGA files: colour-mapped, true-colour and grey images, raw or run-length
// encoded, in any of the four pixel orders.
#include "VicInternal.h"

#include <algorithm>
#include <cstring>

namespace vic::detail {

namespace {

// The fixed TGA header is 18 bytes; the image ID field, the colour map and the pixel data follow
// it in that order.
constexpr std::size_t HEADER = 18;

enum class EKind { Mapped, True, Grey };

// Parsed and checked header. ParseTga fills it, and the decoder and converters read it without
// changing it.
struct CTga {
    int iType = 0;
    EKind eKind = EKind::True;
    bool bRle = false;
    int iDepth = 0; // bits per stored pixel
    int iBytes = 0; // bytes per stored pixel
    int iWidth = 0;
    int iHeight = 0;
    bool bTopDown = false;
    bool bRightToLeft = false;
    // Taken from the low four bits of the descriptor. A TGA 2.0 footer whose attribute type is 2
    // or below resets it to 0, which disables alpha handling.
    int iAlphaBits = 0;
    bool bPremultiplied = false;
    int iMapFirst = 0;
    int iMapLength = 0;
    int iMapBits = 0;
    // Points into the caller's file buffer, at the first colour-map entry. It is set only when the
    // file has a map, and is valid only while that buffer lives.
    const std::uint8_t* pMap = nullptr;
    std::size_t nData = 0; // offset of the pixel data
};

// Reads the header fields, checks each against the kinds and depths decoded here, and locates the
// map and pixel data. It returns VIC_OK, or the code Fail gives for the first problem found. Bytes
// 8-11 (the image origin) are never read.
int ParseTga(const std::uint8_t* p, std::size_t n, CTga& t) {
    if (n < HEADER) return Fail(VIC_TRUNCATED, "the file is too short for a TGA header");
    const int iIdLength = p[0], iMapType = p[1];
    t.iType = p[2];
    t.iMapFirst = Le16(p + 3);
    t.iMapLength = Le16(p + 5);
    t.iMapBits = p[7];
    t.iWidth = Le16(p + 12);
    t.iHeight = Le16(p + 14);
    t.iDepth = p[16];
    const int iDesc = p[17];
    t.iAlphaBits = iDesc & 0x0F;
    t.bRightToLeft = (iDesc & 0x10) != 0;
    t.bTopDown = (iDesc & 0x20) != 0;

    switch (t.iType) {
    case 1:
    case 9:
        t.eKind = EKind::Mapped;
        break;
    case 2:
    case 10:
        t.eKind = EKind::True;
        break;
    case 3:
    case 11:
        t.eKind = EKind::Grey;
        break;
    case 0:
        return Fail(VIC_CORRUPT, "the TGA file holds no image");
    default:
        return Fail(VIC_UNSUPPORTED, "unsupported TGA image type");
    }
    // The switch has already rejected every other type, so this is true exactly for types 9, 10
    // and 11.
    t.bRle = t.iType >= 9;
    if (iMapType > 1) return Fail(VIC_CORRUPT, "bad TGA colour map type");
    std::size_t nMapBytes = 0;
    if (iMapType == 1) {
        if (t.iMapBits != 15 && t.iMapBits != 16 && t.iMapBits != 24 && t.iMapBits != 32)
            return Fail(VIC_CORRUPT, "bad TGA colour map entry size");
        // Map entries are whole bytes. For example, 256 entries of 24 bits take 768 bytes, and
        // 15-bit entries take 2 bytes each.
        nMapBytes = std::size_t(t.iMapLength) * std::size_t((t.iMapBits + 7) / 8);
    }
    switch (t.eKind) {
    case EKind::Mapped:
        if (iMapType != 1 || t.iMapLength == 0)
            return Fail(VIC_CORRUPT, "a colour-mapped TGA file without a colour map");
        if (t.iDepth != 8)
            return Fail(VIC_UNSUPPORTED, "only 8-bit colour-mapped TGA files are supported");
        break;
    case EKind::True:
        if (t.iDepth != 15 && t.iDepth != 16 && t.iDepth != 24 && t.iDepth != 32)
            return Fail(VIC_UNSUPPORTED, "unsupported TGA pixel depth");
        break;
    case EKind::Grey:
        if (t.iDepth != 8 && t.iDepth != 16)
            return Fail(VIC_UNSUPPORTED, "unsupported TGA grey depth");
        break;
    }
    // Rounds up, so a 15-bit depth is stored in 2 bytes.
    t.iBytes = (t.iDepth + 7) / 8;
    if (t.iWidth == 0 || t.iHeight == 0) return Fail(VIC_CORRUPT, "bad TGA image size");
    if (!WithinPixelBudget(t.iWidth, t.iHeight))
        return Fail(VIC_TOO_BIG, "the image is too large (over 300 megapixels)");
    // The colour map starts after the header and the variable-length image ID, whose length is
    // byte 0.
    const std::size_t nMap = HEADER + std::size_t(iIdLength);
    t.nData = nMap + nMapBytes;
    if (t.nData > n) return Fail(VIC_TRUNCATED, "the file is too short for its colour map");
    if (iMapType == 1) t.pMap = p + nMap;
    // Computed in 64 bits: up to 65535 by 65535 pixels times 4 bytes does not fit in 32.
    const std::uint64_t nPixels = std::uint64_t(t.iWidth) * std::uint64_t(t.iHeight);
    const std::uint64_t nAvail = n - t.nData;
    if (!t.bRle && nPixels * std::uint64_t(t.iBytes) > nAvail)
        return Fail(VIC_TRUNCATED, "the file is too short to hold the pixels its header declares");
    // Each packet covers at most 128 pixels.
    // A TGA 2.0 footer may say what the alpha bits mean: 0-2 none, 3 alpha,
    // 4 premultiplied alpha.
    static const char kSignature[] = "TRUEVISION-XFILE.";
    // The footer is the last 26 bytes of the file. It holds a 4-byte extension offset, a 4-byte
    // developer offset, and the 17-character signature with its terminating NUL, which makes 18
    // compared bytes.
    if (n >= HEADER + 26 && std::memcmp(p + n - 18, kSignature, 18) == 0) {
        const std::uint32_t uExt = Le32(p + n - 26);
        // The extension area must start after the header, and its attribute-type byte, at offset
        // 494, must lie before the footer.
        if (uExt >= HEADER && uExt + 495 <= n - 26) {
            const int iAttr = p[uExt + 494];
            if (iAttr <= 2) t.iAlphaBits = 0;
            t.bPremultiplied = iAttr == 4;
        }
    }
    // A packet covers at most 128 pixels: refuse data that could hold only a
    // small part of the image before anything is allocated for it.
    if (t.bRle && (nPixels + 127) / 128 * std::uint64_t(1 + t.iBytes) / 4 > nAvail)
        return Fail(VIC_TRUNCATED, "the file is far too short to hold the image");
    return VIC_OK;
}

// Spreads 0 to 31 over 0 to 255 with rounding. 31 gives 7920 / 31 = 255, and 16 gives 4095 / 31 =
// 132.
inline std::uint8_t Scale5(unsigned v) {
    return std::uint8_t((v * 255u + 15u) / 31u);
}

// 0x00RRGGBB of a colour-map entry; *pAlpha receives its alpha (255 if none).
std::uint32_t MapEntry(const CTga& t, int i, unsigned* pAlpha) {
    *pAlpha = 255;
    // 15-bit and 16-bit entries both take 2 bytes. They hold 5 bits per channel, with blue in the
    // low bits; any 16th bit is ignored. 24-bit and 32-bit entries are stored blue, green, red,
    // and 32-bit entries carry alpha in the fourth byte.
    const int nb = (t.iMapBits + 7) / 8;
    const std::uint8_t* e = t.pMap + std::size_t(i) * nb;
    if (nb == 2) {
        unsigned v = Le16(e);
        return (std::uint32_t(Scale5((v >> 10) & 31)) << 16) |
               (std::uint32_t(Scale5((v >> 5) & 31)) << 8) | Scale5(v & 31);
    }
    if (nb == 4) *pAlpha = e[3];
    return (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
}

// One stored row into one output row (8-bit indexes or 24-bit BGR).
void ConvertRow(const CTga& t, bool bAlpha, const std::uint8_t* s, std::uint8_t* d,
                bool* pSawAlpha) {
    const int w = t.iWidth;
    // 16-bit grey stores the grey level in the first byte and alpha in the second. It is flattened
    // over white into all three channels.
    if (t.eKind == EKind::Grey && t.iDepth == 16) {
        for (int x = 0; x < w; ++x, s += 2, d += 3) {
            unsigned a = bAlpha ? s[1] : 255u;
            if (bAlpha && a) *pSawAlpha = true;
            d[0] = d[1] = d[2] = OverWhite(s[0], a);
        }
        return;
    }
    switch (t.iDepth) {
    case 8:
        // 8-bit rows, whether map indexes or grey levels, are copied as they are. The palette set
        // by TgaDecode gives them their colours.
        std::memcpy(d, s, std::size_t(w));
        break;
    case 15:
    case 16:
        for (int x = 0; x < w; ++x, s += 2, d += 3) {
            unsigned v = Le16(s);
            // Output stays in stored order, blue first, so the low 5 bits go to byte 0.
            d[0] = Scale5(v & 31);
            d[1] = Scale5((v >> 5) & 31);
            d[2] = Scale5((v >> 10) & 31);
        }
        break;
    case 24:
        std::memcpy(d, s, std::size_t(w) * 3);
        break;
    case 32: {
        for (int x = 0; x < w; ++x, s += 4, d += 3) {
            if (bAlpha && t.bPremultiplied) {
                unsigned a = s[3];
                if (a) *pSawAlpha = true;
                // Premultiplied colour over white adds the share of white that alpha leaves,
                // capped at 255. For example, s = 100 and a = 128 give 100 + 127 = 227.
                d[0] = std::uint8_t(std::min(255u, s[0] + 255u - a));
                d[1] = std::uint8_t(std::min(255u, s[1] + 255u - a));
                d[2] = std::uint8_t(std::min(255u, s[2] + 255u - a));
            } else if (bAlpha) {
                unsigned a = s[3];
                if (a) *pSawAlpha = true;
                d[0] = OverWhite(s[0], a);
                d[1] = OverWhite(s[1], a);
                d[2] = OverWhite(s[2], a);
            } else {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    } break;
    }
}

// Reverses the order of the pixels in a row in place. Each pixel is iPixel bytes and moves as a
// unit, so channel order is kept.
void Mirror(std::uint8_t* d, int w, int iPixel) {
    for (int a = 0, b = w - 1; a < b; ++a, --b)
        for (int k = 0; k < iPixel; ++k)
            std::swap(d[a * iPixel + k], d[b * iPixel + k]);
}

// Run-length state carried from row to row: packets may cross rows.
struct CRle {
    // The encoded bytes run from index i up to n, with i advancing as packets are consumed.
    const std::uint8_t* p;
    std::size_t i, n;
    // Pixels still owed by the current packet. A packet may end in the next row, so this carries
    // over between calls.
    int iLeft = 0;
    bool bRun = false;
    std::uint8_t aPixel[4] = {};
    std::uint64_t nPixelsLeft = 0; // in the whole image
};

// Fills one stored row; 1 done, 0 data ended early, -1 packet past the image.
int RleRow(CRle& r, int iBytes, int w, std::uint8_t* row) {
    for (int x = 0; x < w; ++x, row += iBytes) {
        if (r.iLeft == 0) {
            if (r.i >= r.n) return 0;
            const unsigned h = r.p[r.i++];
            // The header's low 7 bits hold the count minus one, giving 1 to 128 pixels. The high
            // bit marks a run, which is one pixel value repeated; without it the packet is that
            // many literal pixels.
            r.iLeft = int(h & 0x7F) + 1;
            r.bRun = (h & 0x80) != 0;
            // Each packet's whole count is charged against the image up front, so a packet running
            // past the last pixel is caught before any of its data is used.
            if (std::uint64_t(r.iLeft) > r.nPixelsLeft) return -1;
            r.nPixelsLeft -= std::uint64_t(r.iLeft);
            if (r.bRun) {
                if (r.i + std::size_t(iBytes) > r.n) return 0;
                std::memcpy(r.aPixel, r.p + r.i, std::size_t(iBytes));
                r.i += std::size_t(iBytes);
            }
        }
        if (r.bRun) {
            std::memcpy(row, r.aPixel, std::size_t(iBytes));
        } else {
            if (r.i + std::size_t(iBytes) > r.n) return 0;
            std::memcpy(row, r.p + r.i, std::size_t(iBytes));
            r.i += std::size_t(iBytes);
        }
        --r.iLeft;
    }
    return 1;
}

// Decodes every row; returns the result code and tells whether any pixel had
// a non-zero alpha.
int DecodeRows(const CTga& t, const std::uint8_t* p, std::size_t n, bool bAlpha, CVicImage& img,
               bool* pSawAlpha) {
    const int w = t.iWidth, h = t.iHeight;
    // Output bytes per pixel: 1 for indexes, 3 for BGR.
    const int iOut = img.iBpp / 8;
    const std::size_t nRow = std::size_t(w) * std::size_t(t.iBytes);
    std::vector<std::uint8_t> vRow;
    CRle rle{p, t.nData, n};
    rle.nPixelsLeft = std::uint64_t(w) * std::uint64_t(h);
    if (t.bRle) vRow.resize(nRow);
    bool bIncomplete = false;
    for (int r = 0; r < h; ++r) {
        // TGA rows are stored bottom-up unless the descriptor's top-down bit is set. For a 10-row
        // bottom-up image, stored row 0 goes to output row 9.
        std::uint8_t* d = img.Row(t.bTopDown ? r : h - 1 - r);
        if (bIncomplete) {
            std::memset(d, 0, std::size_t(w) * iOut);
            continue;
        }
        const std::uint8_t* s;
        if (t.bRle) {
            // Cleared before each row, so pixels that RleRow never reaches come out as index 0 or
            // black.
            std::memset(vRow.data(), 0, nRow); // what an early end leaves is black
            int k = RleRow(rle, t.iBytes, w, vRow.data());
            if (k < 0)
                return Fail(VIC_CORRUPT, "TGA run-length packet runs past the end of the image");
            if (k == 0) bIncomplete = true; // the rest of this row stays as decoded, then black
            s = vRow.data();
        } else {
            // Raw data has a fixed row size. ParseTga already checked that all rows fit in the
            // file.
            s = p + t.nData + std::size_t(r) * nRow;
        }
        // Stored 24-bit BGR already matches the output layout, so the row is copied without
        // conversion.
        if (t.iDepth == 24 && !t.bRightToLeft) {
            std::memcpy(d, s, nRow);
            continue;
        }
        ConvertRow(t, bAlpha, s, d, pSawAlpha);
        if (t.bRightToLeft) Mirror(d, w, iOut);
    }
    if (bIncomplete) Warn("file is incomplete: the TGA run-length data ends before the last row");
    return VIC_OK;
}

// Both 8-bit colour-mapped and 8-bit grey files load as palette images; every other kind becomes
// 24-bit.
bool LoadsAsIndexes(const CTga& t) {
    return t.iDepth == 8;
}

} // namespace

int TgaInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info) {
    CTga t;
    int rc = ParseTga(p, n, t);
    if (rc != VIC_OK) return rc;
    info.iWidth = t.iWidth;
    info.iHeight = t.iHeight;
    info.iBpp = LoadsAsIndexes(t) ? 8 : 24;
    info.iFileBits = t.iDepth;
    return VIC_OK;
}

int TgaDecode(const std::uint8_t* p, std::size_t n, CVicImage& img) {
    CTga t;
    int rc = ParseTga(p, n, t);
    if (rc != VIC_OK) return rc;
    // The caller must supply an image already made with the depth TgaInfo reports.
    if ((img.iBpp == 8) != LoadsAsIndexes(t))
        return Fail(VIC_BAD_ARGUMENT, "the image does not have the file's depth");
    if (t.eKind == EKind::Grey && t.iDepth == 8) {
        SetGreyPalette(img);
    } else if (t.eKind == EKind::Mapped) {
        // Palette index i is map entry i - first; indexes off the map are black.
        // Entries with alpha are composited over white, unless every alpha is 0.
        bool bAnyAlpha = false;
        // Only 32-bit entries carry alpha, and this pass only notes whether any of it is non-zero.
        for (int i = 0; i < t.iMapLength && t.iMapBits == 32; ++i) {
            unsigned a;
            MapEntry(t, i, &a);
            if (a) bAnyAlpha = true;
        }
        img.aPalette.fill(0);
        // For example, with a first index of 16 and a map length of 200, indexes 16 to 215 take
        // entries 0 to 199, and the rest stay black.
        for (int i = 0; i < 256; ++i) {
            const int k = i - t.iMapFirst;
            if (k < 0 || k >= t.iMapLength) continue;
            unsigned a;
            std::uint32_t c = MapEntry(t, k, &a);
            if (bAnyAlpha)
                c = (std::uint32_t(OverWhite((c >> 16) & 255, a)) << 16) |
                    (std::uint32_t(OverWhite((c >> 8) & 255, a)) << 8) | OverWhite(c & 255, a);
            img.aPalette[i] = c;
        }
        img.iPaletteColours = 256;
    }
    // Alpha counts only if the descriptor declares it and some pixel uses it:
    // many writers leave it at zero for opaque images.
    const bool bAlpha =
        (t.iDepth == 32 || (t.eKind == EKind::Grey && t.iDepth == 16)) && t.iAlphaBits > 0;
    bool bSawAlpha = false;
    // Saved so that, if the rows are decoded a second time, whatever the first pass set there can
    // be restored.
    std::string szBefore = LastDetail();
    rc = DecodeRows(t, p, n, bAlpha, img, &bSawAlpha);
    if (rc == VIC_OK && bAlpha && !bSawAlpha) {
        SetLastDetail(szBefore);
        // Every declared alpha was zero, so the rows are decoded again with alpha ignored and the
        // pixels taken as opaque.
        rc = DecodeRows(t, p, n, false, img, &bSawAlpha);
    }
    return rc;
}

int TgaEncode(const CVicImage& img, Bytes& out) {
    if (img.iBpp != 24) return Fail(VIC_BAD_ARGUMENT, "TGA files are written from 24-bit images");
    // A TGA header holds the width and height in 16-bit fields.
    if (img.iWidth > 65535 || img.iHeight > 65535)
        return Fail(VIC_TOO_BIG, "the image is too large for a TGA file");
    const std::size_t nRow = std::size_t(img.iWidth) * 3;
    // The buffer starts zeroed, so the ID length, the colour-map fields and the origin are all 0.
    out.assign(HEADER + nRow * std::size_t(img.iHeight), 0);
    std::uint8_t* h = out.data();
    h[2] = 2; // uncompressed true colour
    PutLe16(h + 12, std::uint32_t(img.iWidth));
    PutLe16(h + 14, std::uint32_t(img.iHeight));
    h[16] = 24;
    // Bit 0x20 marks the rows as top-down, and the zero low bits declare no alpha. This lets image
    // rows be written in order, from the top.
    h[17] = 0x20; // first row at the top
    std::uint8_t* d = h + HEADER;
    // Rows are copied byte for byte: the image's BGR order is TGA's stored order.
    for (int y = 0; y < img.iHeight; ++y, d += nRow)
        std::memcpy(d, img.Row(y), nRow);
    return VIC_OK;
}

} // namespace vic::detail
