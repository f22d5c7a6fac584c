// BMP files: a 14-byte file header in front of a packed DIB, so reading shares
// the DIB parser and row decoders.
#include "VicInternal.h"
#include "gdi/Dib.h"

#include <cstring>

namespace vic::detail {

namespace {

// Size of the "BM" file header in front of the DIB; offsets within the DIB are the file's offsets
// less this.
constexpr std::size_t FILE_HEADER = 14;

// Checks the signature, turns the file's pixel offset into one from the DIB's start, and lets
// ParseDibAt read the rest; a parse error's text is mapped onto a library code and kept with Fail.
int ParseBmp(const std::uint8_t* p, std::size_t n, gdi::CDibInfo& dib) {
    if (n < 2 || p[0] != 'B' || p[1] != 'M') {
        // A "BA" file is told apart from a plain corrupt one, so the user learns why it is
        // refused.
        if (n >= 2 && p[0] == 'B' && p[1] == 'A')
            return Fail(VIC_UNSUPPORTED, "OS/2 bitmap arrays are not supported");
        return Fail(VIC_CORRUPT, "not a BMP file (no \"BM\" signature)");
    }
    if (n < FILE_HEADER + 12) return Fail(VIC_TRUNCATED, "the file is too short for a BMP header");
    const std::uint32_t uOffBits = Le32(p + 10);
    // An offset of 54 becomes 40, just past a 40-byte header; an offset of 14 or less becomes 0.
    const std::size_t nOffset = uOffBits > FILE_HEADER ? uOffBits - FILE_HEADER : 0;
    std::string szError;
    if (!gdi::ParseDibAt(p + FILE_HEADER, n - FILE_HEADER, nOffset, dib, szError)) {
        int rc = VIC_CORRUPT;
        // The code is chosen by words in the parser's message, so rewording those messages changes
        // the code reported.
        if (szError.find("too large") != std::string::npos)
            rc = VIC_TOO_BIG;
        else if (szError.find("too short") != std::string::npos ||
                 szError.find("past the end") != std::string::npos)
            rc = VIC_TRUNCATED;
        else if (szError.find("not supported") != std::string::npos ||
                 szError.find("unsupported") != std::string::npos)
            rc = VIC_UNSUPPORTED;
        return Fail(rc, szError);
    }
    return VIC_OK;
}

// Palette images load as indexes; RLE images (whose skipped pixels are black,
// not palette colour 0) and every other depth load as 24 bits.
bool LoadsAsIndexes(const gdi::CDibInfo& dib) {
    return dib.iBitCount <= 8 && dib.uCompression == gdi::BI_RGB;
}

} // namespace

int BmpInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info) {
    gdi::CDibInfo dib;
    int rc = ParseBmp(p, n, dib);
    if (rc != VIC_OK) return rc;
    info.iWidth = dib.iWidth;
    info.iHeight = dib.iHeight;
    // 8 only for uncompressed palette images; the caller allocates at this depth, and BmpDecode
    // checks it against the same rule.
    info.iBpp = LoadsAsIndexes(dib) ? 8 : 24;
    info.iFileBits = dib.iBitCount;
    return VIC_OK;
}

int BmpDecode(const std::uint8_t* p, std::size_t n, CVicImage& img) {
    gdi::CDibInfo dib;
    int rc = ParseBmp(p, n, dib);
    if (rc != VIC_OK) return rc;
    std::string szError, szWarning;
    bool bOk;
    if (img.iBpp == 8) {
        if (!LoadsAsIndexes(dib)) return Fail(VIC_BAD_ARGUMENT, "this BMP loads as 24 bits");
        bOk = gdi::DecodeDibTo8(dib, img.vBits.data(), img.uStride, szError);
        // All 256 palette entries are set from DibColour.
        for (int i = 0; i < 256; ++i)
            img.aPalette[i] = gdi::DibColour(dib, i);
        img.iPaletteColours = 256;
    } else {
        bOk = gdi::DecodeDibTo24(dib, img.vBits.data(), img.uStride, szError, szWarning);
    }
    if (!bOk) return Fail(VIC_CORRUPT, szError);
    // A decoder warning is kept with Warn while the load still succeeds.
    if (!szWarning.empty()) Warn(szWarning);
    return VIC_OK;
}

int BmpEncode(const CVicImage& img, Bytes& out) {
    if (img.iBpp != 24) return Fail(VIC_BAD_ARGUMENT, "BMP files are written from 24-bit images");
    // Our rows are already a BMP body: bottom-up, BGR, padded to 4 bytes.
    const std::size_t nImage = std::size_t(img.uStride) * std::size_t(img.iHeight);
    // 14 + 40 + stride times height: a 3 x 2 image has a stride of 12 and takes 78 bytes.
    const std::size_t nTotal = FILE_HEADER + 40 + nImage;
    if (nTotal > 0xFFFFFFFFu) return Fail(VIC_TOO_BIG, "the image is too large for a BMP file");
    // Zero-filled, so every header field not set below, compression included, is 0.
    out.assign(FILE_HEADER + 40, 0);
    std::uint8_t* h = out.data();
    h[0] = 'B';
    h[1] = 'M';
    PutLe32(h + 2, std::uint32_t(nTotal));
    PutLe32(h + 10, FILE_HEADER + 40);
    std::uint8_t* d = h + FILE_HEADER;
    PutLe32(d, 40);
    PutLe32(d + 4, std::uint32_t(img.iWidth));
    // A positive height marks the rows as bottom-up, the order in which they are stored.
    PutLe32(d + 8, std::uint32_t(img.iHeight));
    PutLe16(d + 12, 1);
    PutLe16(d + 14, 24);
    PutLe32(d + 20, std::uint32_t(nImage));
    PutLe32(d + 24, 2835); // 72 dpi
    PutLe32(d + 28, 2835);
    out.insert(out.end(), img.vBits.begin(), img.vBits.begin() + std::ptrdiff_t(nImage));
    return VIC_OK;
}

} // namespace vic::detail
