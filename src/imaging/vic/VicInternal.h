// Shared helpers of the codecs: little-endian reads, result reporting, the
// per-format entry points the dispatcher calls and the atomic file writer.
#pragma once

#include "VicImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vic::detail {

using Bytes = std::vector<std::uint8_t>;

inline std::uint16_t Le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline void PutLe16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
    PutLe16(p, v);
    PutLe16(p + 2, v >> 16);
}

// Sets the detail text and returns the code, so a decoder can write
// "return Fail(VIC_CORRUPT, "...")".
int Fail(int iCode, std::string szDetail);
// Adds a warning to the detail text of a call that still succeeds.
void Warn(const std::string& szWarning);

// Width * 3 or width bytes rounded up to 4.
std::uint32_t StrideFor(int iWidth, int iBpp);
// Grey ramp palette for 8-bit grey images.
void SetGreyPalette(CVicImage& img);
// Composites one channel over white: c * a + 255 * (255 - a), rounded.
inline std::uint8_t OverWhite(unsigned c, unsigned a) {
    return std::uint8_t((c * a + 255u * (255u - a) + 127u) / 255u);
}

// VIC_OK when a decoder's target has the size and depth the file's info gave.
inline int CheckDecodeTarget(const CVicImage& img, const CFileInfo& info) {
    if (img.iWidth == info.iWidth && img.iHeight == info.iHeight && img.iBpp == info.iBpp)
        return VIC_OK;
    return Fail(VIC_BAD_ARGUMENT, "the image does not have the file's size and depth");
}

// Per-format entry points. Info validates the header, the pixel budget and,
// for uncompressed data, that the file holds every row. Decode fills an image
// already allocated at the size and depth Info gave.
int BmpInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info);
int BmpDecode(const std::uint8_t* p, std::size_t n, CVicImage& img);
int BmpEncode(const CVicImage& img, Bytes& out);

int TgaInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info);
int TgaDecode(const std::uint8_t* p, std::size_t n, CVicImage& img);
int TgaEncode(const CVicImage& img, Bytes& out);

int PcxInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info);
int PcxDecode(const std::uint8_t* p, std::size_t n, CVicImage& img);
int PcxEncode(const CVicImage& img, Bytes& out);

int PngInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info);
int PngDecode(const std::uint8_t* p, std::size_t n, CVicImage& img);
int PngEncode(const CVicImage& img, Bytes& out);

int JpgInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info);
int JpgDecode(const std::uint8_t* p, std::size_t n, CVicImage& img);
int JpgEncode(const CVicImage& img, int iQuality, Bytes& out);

int WebpInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info);
int WebpDecode(const std::uint8_t* p, std::size_t n, CVicImage& img);
int WebpEncode(const CVicImage& img, int iQuality, Bytes& out);

int TiffInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info);
int TiffDecode(const std::uint8_t* p, std::size_t n, CVicImage& img);
int TiffEncode(const CVicImage& img, Bytes& out);

// HEIF and AVIF share the container and the reader; the writer takes AV1
// (AVIF) or HEVC (HEIF).
int HeifInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info);
int HeifDecode(const std::uint8_t* p, std::size_t n, CVicImage& img);
int HeifEncode(const CVicImage& img, bool bAv1, int iQuality, Bytes& out);

// Reads a whole file; on failure sets the detail and returns the code.
int ReadWholeFile(const char* pszPath, Bytes& out);
// Writes the bytes to a new file in the target's folder and renames it over
// the target once complete; a failure leaves the target untouched.
int WriteFileAtomic(const char* pszPath, const Bytes& bytes);

} // namespace vic::detail
