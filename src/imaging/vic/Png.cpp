// PNG files through libpng. libpng reports errors by longjmp, so every stage
// that calls it is a small function holding only plain data (no object with a
// destructor lives in a frame the jump crosses); the C++ code around the
// stages allocates, checks and frees.
#include "HuffmanDeflate.h"
#include "VicInternal.h"

#include <png.h>
#include <zlib.h>

#include "base/ThreadPool.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace vic::detail {

namespace {

// Everything a read stage shares with its caller; plain data only.
struct CPngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* p = nullptr;
    std::size_t n = 0;
    std::size_t nPos = 0;
    bool bEof = false; // the data ran out: a truncated file
    char szError[200] = {};
    png_uint_32 uWidth = 0, uHeight = 0;
    int iBitDepth = 0, iColourType = 0, iInterlace = 0;
    bool bTrns = false;
    bool bIndexes = false; // loads as 8-bit indexes (palette or grey)
    int iChannels = 0;
    std::size_t nRowBytes = 0;
    int iPasses = 1;
    int iRowsDone = 0; // rows finished (non-interlaced) or rows of the first pass started
};

void OnReadError(png_structp png, png_const_charp pszMsg) {
    auto* s = static_cast<CPngRead*>(png_get_error_ptr(png));
    std::snprintf(s->szError, sizeof s->szError, "%s", pszMsg ? pszMsg : "PNG error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep pOut, std::size_t nLen) {
    auto* s = static_cast<CPngRead*>(png_get_io_ptr(png));
    if (s->n - s->nPos < nLen) {
        s->bEof = true;
        png_error(png, "file is incomplete: the PNG data ends early");
    }
    std::memcpy(pOut, s->p + s->nPos, nLen);
    s->nPos += nLen;
}

// Ancillary chunks we never use are dropped unread, so a huge or damaged
// metadata chunk costs nothing.
const png_byte kIgnoredChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0"
                                  "pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
constexpr int IGNORED_COUNT = 18;

// Stage 1: header and chunks up to the image data.
bool ReadHeader(CPngRead* s) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_set_read_fn(s->png, s, OnRead);
    png_set_user_limits(s->png, 1000000, 1000000);
    png_set_chunk_cache_max(s->png, 256);
    png_set_chunk_malloc_max(s->png, 8u << 20);
    // Read image data in small pieces, so a file cut short keeps its rows.
    png_set_compression_buffer_size(s->png, 2048);
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, IGNORED_COUNT);
    png_read_info(s->png, s->info);
    png_get_IHDR(s->png, s->info, &s->uWidth, &s->uHeight, &s->iBitDepth, &s->iColourType,
                 &s->iInterlace, nullptr, nullptr);
    s->bTrns = png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0;
    const bool bGrey = s->iColourType == PNG_COLOR_TYPE_GRAY;
    s->bIndexes = (s->iColourType == PNG_COLOR_TYPE_PALETTE || bGrey) && !s->bTrns;
    return true;
}

// Stage 2: transforms to one byte a pixel (indexes, grey) or BGR / BGRA.
bool SetTransforms(CPngRead* s) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_structp png = s->png;
    if (s->bIndexes) {
        if (s->iColourType == PNG_COLOR_TYPE_PALETTE) {
            png_set_packing(png);
        } else {
            png_set_expand_gray_1_2_4_to_8(png);
            png_set_scale_16(png);
        }
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
    }
    s->iPasses = png_set_interlace_handling(png);
    png_read_update_info(png, s->info);
    s->nRowBytes = png_get_rowbytes(png, s->info);
    s->iChannels = png_get_channels(png, s->info);
    return true;
}

void ConvertRow(const CPngRead* s, const std::uint8_t* src, std::uint8_t* d) {
    const std::size_t w = s->uWidth;
    if (s->iChannels == 4) {
        for (std::size_t x = 0; x < w; ++x, src += 4, d += 3) {
            d[0] = OverWhite(src[0], src[3]);
            d[1] = OverWhite(src[1], src[3]);
            d[2] = OverWhite(src[2], src[3]);
        }
    } else {
        std::memcpy(d, src, w * std::size_t(s->iChannels));
    }
}

// Stage 3, rows one at a time through pRow straight into the image.
bool ReadRows(CPngRead* s, std::uint8_t* pRow, CVicImage* img) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    for (png_uint_32 y = 0; y < s->uHeight; ++y) {
        png_read_row(s->png, pRow, nullptr);
        ConvertRow(s, pRow, img->Row(int(y)));
        s->iRowsDone = int(y) + 1;
    }
    return true;
}

// Stage 3 for interlaced images: every pass into the whole buffer.
bool ReadInterlaced(CPngRead* s, std::uint8_t* pBuf) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    for (int pass = 0; pass < s->iPasses; ++pass)
        for (png_uint_32 y = 0; y < s->uHeight; ++y) {
            png_read_row(s->png, pBuf + std::size_t(y) * s->nRowBytes, nullptr);
            s->iRowsDone = 1;
        }
    return true;
}

// Owns the libpng structures; frees them on every path.
class CPngReader {
public:
    CPngReader(const std::uint8_t* p, std::size_t n) {
        m_s.p = p;
        m_s.n = n;
        m_s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_s, OnReadError, OnWarning);
        if (m_s.png) m_s.info = png_create_info_struct(m_s.png);
    }
    ~CPngReader() {
        if (m_s.png) png_destroy_read_struct(&m_s.png, m_s.info ? &m_s.info : nullptr, nullptr);
    }
    CPngReader(const CPngReader&) = delete;
    CPngReader& operator=(const CPngReader&) = delete;

    int Open(CFileInfo& info) {
        if (m_s.n < 8 || png_sig_cmp(m_s.p, 0, 8) != 0)
            return Fail(VIC_CORRUPT, "not a PNG file (bad signature)");
        if (!m_s.png || !m_s.info) return Fail(VIC_NO_MEMORY, "not enough memory for libpng");
        if (!ReadHeader(&m_s)) return Error();
        if (!WithinPixelBudget(m_s.uWidth, m_s.uHeight))
            return Fail(VIC_TOO_BIG, "the image is too large (over 65535 pixels a side or 300 "
                                     "megapixels)");
        info.iWidth = int(m_s.uWidth);
        info.iHeight = int(m_s.uHeight);
        info.iBpp = m_s.bIndexes ? 8 : 24;
        // Samples per pixel of the colour type, before any conversion.
        static const int aSamples[7] = {1, 0, 3, 1, 2, 0, 4};
        const int t = m_s.iColourType;
        info.iFileBits = m_s.iBitDepth * ((t >= 0 && t <= 6) ? aSamples[t] : 0);
        return VIC_OK;
    }

    int Decode(CVicImage& img) {
        CFileInfo info;
        int rc = Open(info);
        if (rc != VIC_OK) return rc;
        if (img.iWidth != info.iWidth || img.iHeight != info.iHeight || img.iBpp != info.iBpp)
            return Fail(VIC_BAD_ARGUMENT, "the image does not have the file's size and depth");
        if (!SetTransforms(&m_s)) return Error();
        const std::size_t w = m_s.uWidth;
        const int iWant = m_s.bIndexes ? 1 : (m_s.iChannels == 4 ? 4 : 3);
        if (m_s.iChannels != iWant || m_s.nRowBytes != w * std::size_t(iWant))
            return Fail(VIC_UNSUPPORTED, "unexpected PNG row layout");
        SetPalette(img);

        const std::uint8_t uMissing = m_s.iColourType == PNG_COLOR_TYPE_PALETTE ? 0 : 128;
        if (m_s.iPasses == 1) {
            std::vector<std::uint8_t> vRow(m_s.nRowBytes);
            if (ReadRows(&m_s, vRow.data(), &img)) return VIC_OK;
            if (!m_s.bEof || m_s.iRowsDone == 0) return Error();
            for (int y = m_s.iRowsDone; y < img.iHeight; ++y)
                std::memset(img.Row(y), uMissing, img.uStride);
        } else {
            std::vector<std::uint8_t> vBuf(m_s.nRowBytes * m_s.uHeight, uMissing);
            if (m_s.iChannels == 4) // missing pixels grey and opaque
                for (std::size_t i = 3; i < vBuf.size(); i += 4)
                    vBuf[i] = 255;
            bool bOk = ReadInterlaced(&m_s, vBuf.data());
            if (!bOk && (!m_s.bEof || m_s.iRowsDone == 0)) return Error();
            for (png_uint_32 y = 0; y < m_s.uHeight; ++y)
                ConvertRow(&m_s, vBuf.data() + std::size_t(y) * m_s.nRowBytes, img.Row(int(y)));
            if (bOk) return VIC_OK;
        }
        Warn("file is incomplete: the PNG data ends early; the missing part is grey");
        return VIC_OK;
    }

private:
    int Error() {
        if (m_s.bEof) return Fail(VIC_TRUNCATED, "file is incomplete: the PNG data ends early");
        return Fail(VIC_CORRUPT, std::string("PNG: ") + m_s.szError);
    }

    void SetPalette(CVicImage& img) {
        if (!m_s.bIndexes) return;
        if (m_s.iColourType != PNG_COLOR_TYPE_PALETTE) {
            SetGreyPalette(img);
            return;
        }
        img.aPalette.fill(0); // indexes past the palette read as black
        png_colorp pPal = nullptr;
        int nPal = 0;
        if (png_get_PLTE(m_s.png, m_s.info, &pPal, &nPal) && pPal)
            for (int i = 0; i < nPal && i < 256; ++i)
                img.aPalette[i] = (std::uint32_t(pPal[i].red) << 16) |
                                  (std::uint32_t(pPal[i].green) << 8) | pPal[i].blue;
        img.iPaletteColours = 256;
    }

    CPngRead m_s;
};

// ---- writing ----

// Rows are filtered and compressed in bands of this many rows, each band on
// whichever thread takes it, and the bands' deflate data joined into one
// stream. The band size is fixed, so the file is the same bytes for any number
// of threads.
constexpr int PNG_BAND_ROWS = 64;
// Each deflate block's codes are made for at most this many bytes, so that
// they follow the picture's changes down a band.
constexpr std::size_t PNG_BLOCK_BYTES = 64 * 1024;

struct CPngBand {
    // Raw deflate data, ending on a byte boundary; room for the worst case is
    // reserved and only the pages written are ever touched.
    std::unique_ptr<std::uint8_t[]> pData;
    std::size_t nData = 0;
    std::uint32_t uAdler = 1;  // of the band's filtered rows
    std::uint32_t uCrc = 0;    // of its IDAT chunk so far: type, (header,) data
    std::size_t nRawBytes = 0; // filtered bytes the band holds
    bool bOk = false;
};

// The zlib header (32 KB window, fastest level) goes before the first band's
// data and the checksum of all rows after the last's.
constexpr std::uint8_t ZLIB_HEADER[2] = {0x78, 0x01};

// One band: each row as filter byte 1 (left neighbour) and red, green, blue
// less the pixel to the left, in deflate blocks of literals with codes made
// for each block's bytes. Speed first: photos are written far more often than
// archived. On a 12-megapixel photo this writes several times faster than
// zlib's fastest level with run-length matching, for files about 7% larger;
// filtered photo rows hold few repeats worth finding. A band other than the
// last ends on a byte boundary, not final, so the next band's blocks follow
// it in the same stream.
void CompressBand(const CVicImage& img, int y0, int y1, bool bLast, CPngBand& band) {
    const std::size_t nRow = std::size_t(img.iWidth) * 3 + 1;
    const std::size_t nRaw = nRow * std::size_t(y1 - y0);
    std::unique_ptr<std::uint8_t[]> pRaw(new (std::nothrow) std::uint8_t[nRaw]);
    const std::size_t nRoom = CHuffmanDeflate::MaxBytes(nRaw);
    band.pData.reset(new (std::nothrow) std::uint8_t[nRoom]);
    if (!pRaw || !band.pData) return;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* p = img.Row(y); // blue, green, red
        std::uint8_t* o = pRaw.get() + nRow * std::size_t(y - y0);
        o[0] = 1;
        std::uint8_t prev[3] = {0, 0, 0};
        for (int x = 0; x < img.iWidth; ++x, p += 3, o += 3) {
            const std::uint8_t r = p[2], g = p[1], b = p[0];
            o[1] = std::uint8_t(r - prev[0]), o[2] = std::uint8_t(g - prev[1]);
            o[3] = std::uint8_t(b - prev[2]);
            prev[0] = r, prev[1] = g, prev[2] = b;
        }
    }
    // The stream's checksum, in pieces of what zlib takes at once.
    for (std::size_t i = 0; i < nRaw; i += 1u << 30)
        band.uAdler = std::uint32_t(
            adler32(band.uAdler, pRaw.get() + i, uInt(std::min<std::size_t>(nRaw - i, 1u << 30))));
    CHuffmanDeflate deflate(band.pData.get());
    for (std::size_t i = 0; i < nRaw; i += PNG_BLOCK_BYTES) {
        const std::size_t n = std::min(nRaw - i, PNG_BLOCK_BYTES);
        deflate.Block(pRaw.get() + i, n, bLast && i + n == nRaw);
    }
    deflate.EndBytes(bLast);
    band.nData = deflate.Size();
    // The chunk's checksum here, on every core; the last band's adds the
    // stream's checksum once all are known.
    band.uCrc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4));
    if (y0 == 0) band.uCrc = std::uint32_t(crc32(band.uCrc, ZLIB_HEADER, 2));
    band.uCrc = std::uint32_t(crc32(band.uCrc, band.pData.get(), uInt(band.nData)));
    band.nRawBytes = nRaw;
    band.bOk = true;
}

void PutU32(Bytes& out, std::uint32_t u) {
    const std::uint8_t a[4] = {std::uint8_t(u >> 24), std::uint8_t(u >> 16), std::uint8_t(u >> 8),
                               std::uint8_t(u)};
    out.insert(out.end(), a, a + 4);
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(Bytes& out, const char* pszType, const std::uint8_t* p1, std::size_t n1,
              const std::uint8_t* p2 = nullptr, std::size_t n2 = 0,
              const std::uint8_t* p3 = nullptr, std::size_t n3 = 0) {
    PutU32(out, std::uint32_t(n1 + n2 + n3));
    const std::size_t nType = out.size();
    out.insert(out.end(), pszType, pszType + 4);
    if (n1) out.insert(out.end(), p1, p1 + n1);
    if (n2) out.insert(out.end(), p2, p2 + n2);
    if (n3) out.insert(out.end(), p3, p3 + n3);
    PutU32(out, std::uint32_t(crc32(0, out.data() + nType, uInt(out.size() - nType))));
}

} // namespace

int PngInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info) {
    CPngReader reader(p, n);
    return reader.Open(info);
}

int PngDecode(const std::uint8_t* p, std::size_t n, CVicImage& img) {
    CPngReader reader(p, n);
    return reader.Decode(img);
}

int PngEncode(const CVicImage& img, Bytes& out) {
    if (img.iBpp != 24) return Fail(VIC_BAD_ARGUMENT, "PNG files are written from 24-bit images");
    if (img.iWidth < 1 || img.iHeight < 1 || std::size_t(img.iWidth) * 3 + 1 > 0x7FFFFFFF)
        return Fail(VIC_BAD_ARGUMENT, "PNG: no picture to write");
    out.clear();
    const int nBands = (img.iHeight + PNG_BAND_ROWS - 1) / PNG_BAND_ROWS;
    std::vector<CPngBand> vBands;
    try {
        vBands.resize(std::size_t(nBands));
        ForEachRowBand(
            nBands,
            [&](int b0, int b1) {
                for (int b = b0; b < b1; ++b)
                    CompressBand(img, b * PNG_BAND_ROWS,
                                 std::min(img.iHeight, (b + 1) * PNG_BAND_ROWS), b + 1 == nBands,
                                 vBands[std::size_t(b)]);
            },
            1);
        std::size_t nTotal = 0;
        for (const CPngBand& band : vBands) {
            if (!band.bOk) return out.clear(), Fail(VIC_WRITE_FAILED, "PNG: cannot compress");
            nTotal += band.nData + 12;
        }
        out.reserve(nTotal + 64);
        static const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        out.insert(out.end(), SIGNATURE, SIGNATURE + 8);
        // 8 bits a channel, truecolour, deflate, adaptive filtering, not interlaced.
        std::uint8_t ihdr[13] = {};
        for (int i = 0; i < 4; ++i) {
            ihdr[i] = std::uint8_t(std::uint32_t(img.iWidth) >> (24 - 8 * i));
            ihdr[4 + i] = std::uint8_t(std::uint32_t(img.iHeight) >> (24 - 8 * i));
        }
        ihdr[8] = 8, ihdr[9] = 2;
        PutChunk(out, "IHDR", ihdr, sizeof ihdr);
        std::uint32_t uAdler = 1;
        for (std::size_t b = 0; b < vBands.size(); ++b) {
            const CPngBand& band = vBands[b];
            uAdler = std::uint32_t(adler32_combine(uAdler, band.uAdler, z_off_t(band.nRawBytes)));
            const bool bFirst = b == 0, bLast = b + 1 == vBands.size();
            std::uint8_t trailer[4] = {};
            std::uint32_t uCrc = band.uCrc;
            if (bLast) {
                for (int i = 0; i < 4; ++i)
                    trailer[i] = std::uint8_t(uAdler >> (24 - 8 * i));
                uCrc = std::uint32_t(crc32(uCrc, trailer, 4));
            }
            PutU32(out, std::uint32_t((bFirst ? 2 : 0) + band.nData + (bLast ? 4 : 0)));
            out.insert(out.end(), {'I', 'D', 'A', 'T'});
            if (bFirst) out.insert(out.end(), ZLIB_HEADER, ZLIB_HEADER + 2);
            out.insert(out.end(), band.pData.get(), band.pData.get() + band.nData);
            if (bLast) out.insert(out.end(), trailer, trailer + 4);
            PutU32(out, uCrc);
        }
        PutChunk(out, "IEND", nullptr, 0);
    } catch (const std::bad_alloc&) {
        out.clear();
        return Fail(VIC_NO_MEMORY, "PNG: not enough memory");
    }
    return VIC_OK;
}

} // namespace vic::detail
