// PNG files through libpng. libpng reports errors by longjmp, so every stage
// that calls it is a small function holding only plain data (no object with a
// destructor lives in a frame the jump crosses); the C++ code around the
// stages allocates, checks and frees.
#include "VicInternal.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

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

struct CPngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Bytes* pOut = nullptr;
    char szError[200] = {};
};

void OnWriteError(png_structp png, png_const_charp pszMsg) {
    auto* s = static_cast<CPngWrite*>(png_get_error_ptr(png));
    std::snprintf(s->szError, sizeof s->szError, "%s", pszMsg ? pszMsg : "PNG error");
    png_longjmp(png, 1);
}

void OnWrite(png_structp png, png_bytep pData, std::size_t nLen) {
    auto* s = static_cast<CPngWrite*>(png_get_io_ptr(png));
    bool bOk = true;
    try {
        s->pOut->insert(s->pOut->end(), pData, pData + nLen);
    } catch (...) {
        bOk = false;
    }
    if (!bOk) png_error(png, "not enough memory");
}

void OnFlush(png_structp) {}

bool WriteRows(CPngWrite* s, const CVicImage* img) {
    if (setjmp(png_jmpbuf(s->png))) return false;
    png_set_write_fn(s->png, s, OnWrite, OnFlush);
    png_set_IHDR(s->png, s->info, png_uint_32(img->iWidth), png_uint_32(img->iHeight), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Speed first: photos are written far more often than they are archived.
    // The left-neighbour filter alone, with run-length deflate, writes a
    // 12-megapixel photo about 2.7 times faster than level 3 with every
    // filter tried on every row, for files about a tenth larger.
    png_set_compression_level(s->png, 1);
    png_set_filter(s->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_strategy(s->png, Z_RLE);
    png_write_info(s->png, s->info);
    png_set_bgr(s->png);
    for (int y = 0; y < img->iHeight; ++y)
        png_write_row(s->png, const_cast<png_bytep>(img->Row(y)));
    png_write_end(s->png, s->info);
    return true;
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
    out.clear();
    out.reserve(std::size_t(img.uStride) * std::size_t(img.iHeight) / 2 + 1024);
    CPngWrite s;
    s.pOut = &out;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, OnWriteError, OnWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    bool bOk = s.png && s.info && WriteRows(&s, &img);
    if (s.png) png_destroy_write_struct(&s.png, s.info ? &s.info : nullptr);
    if (!bOk) {
        out.clear();
        return Fail(VIC_WRITE_FAILED, std::string("PNG: ") + (s.szError[0] ? s.szError
                                                                           : "cannot "
                                                                             "create the encoder"));
    }
    return VIC_OK;
}

} // namespace vic::detail
