// The imaging library behind the image-file layer: decoders and encoders for
// BMP, TGA, PCX, PNG, JPG, WebP, TIFF, HEIF and AVIF, depth conversion, palette reduction, resizing
// and rotation. The program-side rules (type codes, messages, the order of calls) live in
// ImageFiles.cpp; this layer only answers with result codes.
#pragma once

#include "base/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vic {

// Result codes. 0, -14, -3 and -10 have fixed meanings for the callers; the
// others describe why a file was refused.
enum EResult : int {
    VIC_OK = 0,
    VIC_CANNOT_OPEN = -1, // file missing or unreadable
    VIC_CORRUPT = -2,     // data damaged or inconsistent
    VIC_DISK_FULL = -3,
    VIC_UNSUPPORTED = -4, // a variant of the format we do not read
    VIC_TOO_BIG = -5,     // over the pixel budget
    VIC_TRUNCATED = -6,   // file shorter than its header promises
    VIC_BAD_ARGUMENT = -7,
    VIC_WRITE_FAILED = -8,
    VIC_WRITE_PROTECTED = -10,
    VIC_NO_MEMORY = -14,
};

// Pixel budget: refused before anything is allocated.
constexpr std::int64_t MAX_SIDE = 65535;
constexpr std::int64_t MAX_PIXELS = 300'000'000;
bool WithinPixelBudget(std::int64_t w, std::int64_t h);

// A library image: bottom-up rows padded to 4 bytes, as a DIB body. 24 bits are
// blue, green, red; 8 bits are indexes into the palette (BGR0 entries).
struct CVicImage {
    std::int32_t iWidth = 0;
    std::int32_t iHeight = 0;
    int iBpp = 0; // 8 or 24
    std::uint32_t uStride = 0;
    std::vector<std::uint8_t> vBits;
    std::array<std::uint32_t, 256> aPalette{}; // 0x00RRGGBB
    int iPaletteColours = 0;

    bool Empty() const { return vBits.empty(); }
    // Row y counted from the top of the image.
    std::uint8_t* Row(int y) { return vBits.data() + std::size_t(iHeight - 1 - y) * uStride; }
    const std::uint8_t* Row(int y) const {
        return vBits.data() + std::size_t(iHeight - 1 - y) * uStride;
    }
};

struct CFileInfo {
    std::int32_t iWidth = 0;
    std::int32_t iHeight = 0;
    int iBpp = 0;      // 8: indexed or grey (loads into an 8-bit image); 24: everything else
    int iFileBits = 0; // bits per pixel as the file stores them (1, 4, 8, 15, 16, 24, 32, 48...)
};

// allocimage: 8 or 24 bits, black (index 0), 4-byte padded rows.
int AllocImage(CVicImage& img, int iWidth, int iHeight, int iBpp);
void FreeImage(CVicImage& img);
// Expands an 8-bit image through its palette into a 24-bit image of equal size.
int ConvertTo24(const CVicImage& src, CVicImage& dst);
// Reduces a 24-bit image to an 8-bit image with at most iColours palette entries.
int ReduceTo256(const CVicImage& src, CVicImage& dst, int iColours);
// Bilinear (mode 1) resize of src into dst, which already has the new size.
int ResizeEx(const CVicImage& src, CVicImage& dst, int iMode);
// Rotates src by the angle (degrees, positive turns clockwise on screen) into
// dst, which has the rotated bounding size; pixels that no source pixel covers
// keep their colour. Multiples of 90 degrees are exact permutations.
int Rotate(const CVicImage& src, double dAngle, CVicImage& dst);

// Per-format readers. The info call reads only the header (and validates the
// size against the file length and the pixel budget); the load call decodes
// into an image allocated at the size and depth the info call gave.
int FileInfo(int iType, const char* pszPath, CFileInfo& info);
int LoadFile(int iType, const char* pszPath, CVicImage& img);
// The whole of a regular file, read without waiting (never a pipe or device),
// for a caller that asks for its info and then decodes it from memory.
int ReadFileBytes(const char* pszPath, std::vector<std::uint8_t>& out);
// The same from memory (what fuzzers and tests call).
int InfoFromMemory(int iType, const std::uint8_t* p, std::size_t n, CFileInfo& info);
int LoadFromMemory(int iType, const std::uint8_t* p, std::size_t n, CVicImage& img);

// Writers. BMP and TGA write 24 bits uncompressed; PNG 24-bit RGB; JPG at the
// quality (1..100); PCX takes an 8-bit image with palette; TIFF 8-bit RGB,
// LZW; WebP lossy at the quality, lossless at 100; HEIF (HEVC) and AVIF (AV1)
// at the quality, when libheif has the encoder. The file appears
// complete or not at all (written to a temporary name, then renamed).
int SaveFile(int iType, const char* pszPath, const CVicImage& img, int iOption);
// The same into memory: the bytes SaveFile would write.
int SaveToMemory(int iType, const CVicImage& img, int iOption, std::vector<std::uint8_t>& out);

// Why the last call on this thread failed, in words ("RLE run past the end of
// the row"); empty after success. Decoders that succeed with a warning (a
// truncated JPEG) leave the warning here and return VIC_OK.
const std::string& LastDetail();
void SetLastDetail(std::string szDetail);

// Type codes of the image-file layer.
enum EImageType : int {
    IMG_PCX = 5,
    IMG_TGA = 7,
    IMG_BMP = 9,
    IMG_JPG = 11,
    IMG_PNG = 15,
    IMG_WEBP = 17,
    IMG_TIFF = 19,
    IMG_HEIF = 21, // .heif and .heic: HEVC when written
    IMG_AVIF = 23, // the same reader; AV1 when written
};

} // namespace vic
