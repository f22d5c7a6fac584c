// TIFF files through libtiff, from and to memory. libtiff's errors and
// warnings come to per-file handlers that only record them (the library's own
// default prints to stderr); none of them leaves by a jump. Reading goes
// through libtiff's RGBA interface, which knows every photometric variant
// (grey, palette, RGB, YCbCr, CMYK, 1 to 16 bits, alpha) and takes 16-bit
// samples to 8; we read it in bands of whole strips so a large scan never
// needs a second full-size buffer. Writing is 8-bit RGB, LZW with the
// horizontal predictor: lossless, read by every TIFF reader, and fast.
#include "VicInternal.h"

#include "base/Log.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace vic::detail {

namespace {

// The largest single allocation libtiff may make for one file; our own pixel
// budget comes first, this bounds what damaged tags could ask for.
constexpr tmsize_t MAX_TIFF_ALLOC = tmsize_t(1) << 30;
constexpr std::uint32_t BAND_ROWS = 256;

// A TIFF in memory, read or written; plus what the handlers recorded.
struct CTiffIo {
    const std::uint8_t* p = nullptr; // reading
    Bytes* pOut = nullptr;           // writing
    std::uint64_t nSize = 0;
    std::uint64_t nPos = 0;
    bool bWriteFailed = false;
    int iErrors = 0;
    char szError[200] = {};
};

int OnError(TIFF*, void* pUser, const char* pszModule, const char* pszFormat, va_list args) {
    auto* io = static_cast<CTiffIo*>(pUser);
    if (io->iErrors++ == 0) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::vsnprintf(io->szError, sizeof io->szError, pszFormat, args);
#pragma GCC diagnostic pop
    }
    (void)pszModule;
    return 1; // handled: the global handler is not called
}

int OnWarning(TIFF*, void*, const char* pszModule, const char* pszFormat, va_list args) {
    char sz[200];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(sz, sizeof sz, pszFormat, args);
#pragma GCC diagnostic pop
    ZLog(LOG_TRACE, "TIFF warning: %s: %s\n", pszModule ? pszModule : "", sz);
    return 1;
}

// Process-wide handlers, in case anything reaches them: silent.
void QuietGlobalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

tmsize_t OnRead(thandle_t h, void* pBuf, tmsize_t n) {
    auto* io = static_cast<CTiffIo*>(h);
    if (!io->p || n < 0 || io->nPos >= io->nSize) return 0;
    const std::uint64_t k = std::min<std::uint64_t>(std::uint64_t(n), io->nSize - io->nPos);
    std::memcpy(pBuf, io->p + io->nPos, std::size_t(k));
    io->nPos += k;
    return tmsize_t(k);
}

tmsize_t OnWrite(thandle_t h, void* pBuf, tmsize_t n) {
    auto* io = static_cast<CTiffIo*>(h);
    if (!io->pOut || n < 0) return -1;
    try {
        const std::uint64_t nEnd = io->nPos + std::uint64_t(n);
        if (nEnd > io->pOut->size()) io->pOut->resize(std::size_t(nEnd));
        std::memcpy(io->pOut->data() + io->nPos, pBuf, std::size_t(n));
        io->nPos = nEnd;
        io->nSize = std::max<std::uint64_t>(io->nSize, nEnd);
    } catch (...) {
        io->bWriteFailed = true;
        return -1;
    }
    return n;
}

toff_t OnSeek(thandle_t h, toff_t off, int iWhence) {
    auto* io = static_cast<CTiffIo*>(h);
    std::uint64_t nBase = 0;
    if (iWhence == SEEK_CUR) nBase = io->nPos;
    if (iWhence == SEEK_END) nBase = io->nSize;
    const std::uint64_t nNew = nBase + off;
    // Offsets far beyond any file we hold are damage; reads there return nothing.
    if (nNew < nBase || nNew > (std::uint64_t(1) << 40)) return toff_t(-1);
    io->nPos = nNew;
    return nNew;
}

int OnClose(thandle_t) {
    return 0;
}

toff_t OnSize(thandle_t h) {
    return static_cast<CTiffIo*>(h)->nSize;
}

int OnMap(thandle_t h, void** ppBase, toff_t* pSize) {
    auto* io = static_cast<CTiffIo*>(h);
    if (!io->p) return 0;
    *ppBase = const_cast<std::uint8_t*>(io->p);
    *pSize = io->nSize;
    return 1;
}

void OnUnmap(thandle_t, void*, toff_t) {}

struct CTiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using CTiffPtr = std::unique_ptr<TIFF, CTiffCloser>;

CTiffPtr OpenTiff(CTiffIo& io, const char* pszMode) {
    QuietGlobalHandlers();
    TIFFOpenOptions* pOpts = TIFFOpenOptionsAlloc();
    if (!pOpts) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(pOpts, MAX_TIFF_ALLOC);
    TIFFOpenOptionsSetErrorHandlerExtR(pOpts, OnError, &io);
    TIFFOpenOptionsSetWarningHandlerExtR(pOpts, OnWarning, &io);
    TIFF* t = TIFFClientOpenExt("memory", pszMode, &io, OnRead, OnWrite, OnSeek, OnClose, OnSize,
                                OnMap, OnUnmap, pOpts);
    TIFFOpenOptionsFree(pOpts);
    return CTiffPtr(t);
}

int LibraryError(const CTiffIo& io, int iCode, const char* pszWhat) {
    std::string sz = std::string("TIFF: ") + pszWhat;
    if (io.szError[0]) sz += std::string(": ") + io.szError;
    return Fail(iCode, sz);
}

// Opens the first image of the file and checks what can be checked before
// any pixel is decoded: size, budget, that the RGBA interface handles the
// variant, and that uncompressed data lies inside the file.
int OpenForReading(const std::uint8_t* p, std::size_t n, CTiffIo& io, CTiffPtr& tif,
                   CFileInfo& info) {
    if (n < 8 || !((p[0] == 'I' && p[1] == 'I') || (p[0] == 'M' && p[1] == 'M')))
        return Fail(VIC_CORRUPT, "not a TIFF file (no II or MM byte-order mark)");
    io.p = p;
    io.nSize = n;
    tif = OpenTiff(io, "r");
    if (!tif) {
        // libtiff reads the first directory on opening: a short file fails here,
        // and so does one cut before the directory its header points to.
        if (n < 16) return Fail(VIC_TRUNCATED, "file is incomplete: the TIFF header ends early");
        const bool bLittle = p[0] == 'I';
        const std::uint32_t uIfd =
            bLittle ? Le32(p + 4) : (std::uint32_t(p[4]) << 24) | (p[5] << 16) | (p[6] << 8) | p[7];
        if (p[2] + p[3] == 42 && uIfd >= n)
            return Fail(VIC_TRUNCATED, "file is incomplete: the TIFF directory lies past its end");
        return LibraryError(io, VIC_CORRUPT, "cannot read the file");
    }
    std::uint32_t w = 0, h = 0;
    std::uint16_t uBits = 1, uSamples = 1, uCompression = COMPRESSION_NONE;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
        return Fail(VIC_CORRUPT, "TIFF: the image size is missing");
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &uBits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &uSamples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &uCompression);
    if (!WithinPixelBudget(w, h))
        return Fail(VIC_TOO_BIG, "the image is too large (over 65535 pixels a side or 300 "
                                 "megapixels)");
    char szWhy[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), szWhy))
        return Fail(VIC_UNSUPPORTED, std::string("TIFF variant not supported: ") + szWhy);
    if (uCompression == COMPRESSION_NONE && !TIFFIsTiled(tif.get())) {
        const std::uint64_t nNeed = std::uint64_t(TIFFScanlineSize64(tif.get())) * h;
        std::uint64_t nHeld = 0;
        const std::uint32_t nStrips = TIFFNumberOfStrips(tif.get());
        for (std::uint32_t s = 0; s < nStrips; ++s) {
            const std::uint64_t off = TIFFGetStrileOffset(tif.get(), s);
            const std::uint64_t len = TIFFGetStrileByteCount(tif.get(), s);
            if (off < n) nHeld += std::min<std::uint64_t>(len, n - off);
        }
        if (nNeed > nHeld)
            return Fail(VIC_TRUNCATED, "the file is too short to hold the pixels its header "
                                       "declares");
    }
    info.iWidth = int(w);
    info.iHeight = int(h);
    info.iBpp = 24;
    info.iFileBits = int(uBits) * int(uSamples);
    return VIC_OK;
}

// 16 bits to 8, rounded as the PNG reader scales them.
inline std::uint8_t Scale16(unsigned v) {
    return std::uint8_t((v * 255u + 32895u) >> 16);
}

// The RGBA interface keeps only the high byte of 16-bit grey, so 16-bit grey
// and RGB in strips (what scanners and raw converters write) are read here,
// strip by strip, and scaled with rounding. False: not such a file.
bool Read16BitStrips(TIFF* t, CTiffIo& io, CVicImage& img) {
    std::uint16_t uBits = 0, uSamples = 1, uPhotometric = 0, uPlanar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &uBits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &uSamples);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &uPlanar);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &uPhotometric)) return false;
    const bool bGrey =
        uPhotometric == PHOTOMETRIC_MINISBLACK || uPhotometric == PHOTOMETRIC_MINISWHITE;
    const int iColours = bGrey ? 1 : 3;
    if (uBits != 16 || TIFFIsTiled(t) || uPlanar != PLANARCONFIG_CONTIG ||
        (!bGrey && uPhotometric != PHOTOMETRIC_RGB) || uSamples < iColours ||
        uSamples > iColours + 1)
        return false;
    // The extra sample is alpha when the file says so; RGB with four samples
    // and no word on them is premultiplied, as libtiff reads it.
    std::uint16_t nExtra = 0;
    std::uint16_t* pExtra = nullptr;
    int iAlpha = 0; // 0 none, 1 unassociated, 2 premultiplied
    if (uSamples > iColours) {
        if (TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &nExtra, &pExtra) && nExtra > 0 && pExtra)
            iAlpha = pExtra[0] == EXTRASAMPLE_UNASSALPHA   ? 1
                     : pExtra[0] == EXTRASAMPLE_ASSOCALPHA ? 2
                                                           : 0;
        else if (!bGrey)
            iAlpha = 2;
    }
    std::uint32_t uRowsPerStrip = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &uRowsPerStrip);
    const std::uint32_t h = std::uint32_t(img.iHeight), w = std::uint32_t(img.iWidth);
    uRowsPerStrip = std::clamp<std::uint32_t>(uRowsPerStrip, 1, h);
    const std::size_t nRow = std::size_t(w) * uSamples;
    std::vector<std::uint16_t> vStrip(nRow * uRowsPerStrip);
    const bool bInvert = uPhotometric == PHOTOMETRIC_MINISWHITE;
    for (std::uint32_t y0 = 0, s = 0; y0 < h; y0 += uRowsPerStrip, ++s) {
        const std::uint32_t uRows = std::min(uRowsPerStrip, h - y0);
        const tmsize_t nWant = tmsize_t(nRow * uRows * 2);
        const tmsize_t nGot = TIFFReadEncodedStrip(t, s, vStrip.data(), nWant);
        // A damaged strip reads as grey; a short one keeps what it holds.
        const std::size_t nValid = nGot < 0 ? 0 : std::size_t(nGot) / 2;
        std::fill(vStrip.begin() + long(std::min(nValid, vStrip.size())), vStrip.end(),
                  std::uint16_t(0x8080));
        if (nGot < 0 && io.iErrors++ == 0)
            std::snprintf(io.szError, sizeof io.szError, "strip %u cannot be read", s);
        for (std::uint32_t y = 0; y < uRows; ++y) {
            const std::uint16_t* q = vStrip.data() + std::size_t(y) * nRow;
            std::uint8_t* d = img.Row(int(y0 + y));
            for (std::uint32_t x = 0; x < w; ++x, q += uSamples, d += 3) {
                std::uint8_t c[3];
                for (int k = 0; k < 3; ++k) {
                    const std::uint8_t v = Scale16(q[bGrey ? 0 : k]);
                    c[k] = bInvert ? std::uint8_t(255 - v) : v;
                }
                const unsigned a =
                    iAlpha && std::size_t(q - vStrip.data()) < nValid ? Scale16(q[iColours]) : 255u;
                for (int k = 0; k < 3; ++k)
                    d[2 - k] = iAlpha == 2 ? std::uint8_t(std::min(255u, c[k] + 255u - a))
                                           : OverWhite(c[k], a);
            }
        }
    }
    return true;
}

// The RGBA state, ended on every path.
struct CRgbaImage {
    TIFFRGBAImage img{};
    bool bBegun = false;
    ~CRgbaImage() {
        if (bBegun) TIFFRGBAImageEnd(&img);
    }
};

} // namespace

int TiffInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info) {
    CTiffIo io;
    CTiffPtr tif;
    return OpenForReading(p, n, io, tif, info);
}

int TiffDecode(const std::uint8_t* p, std::size_t n, CVicImage& img) {
    CTiffIo io;
    CTiffPtr tif;
    CFileInfo info;
    int rc = OpenForReading(p, n, io, tif, info);
    if (rc == VIC_OK) rc = CheckDecodeTarget(img, info);
    if (rc != VIC_OK) return rc;
    if (Read16BitStrips(tif.get(), io, img)) {
        if (io.iErrors)
            Warn(std::string("TIFF data damaged (") + io.szError +
                 "); the unreadable part is grey");
        return VIC_OK;
    }
    CRgbaImage rgba;
    char szWhy[1024] = {};
    // Go on past a damaged strip: the rest of the picture is still worth having.
    if (!TIFFRGBAImageBegin(&rgba.img, tif.get(), 0, szWhy))
        return Fail(VIC_UNSUPPORTED, std::string("TIFF variant not supported: ") + szWhy);
    rgba.bBegun = true;
    rgba.img.req_orientation = ORIENTATION_TOPLEFT;
    // Where the RGBA interface scales 16-bit samples through its table, make
    // the table round as the rest of the program does.
    if (rgba.img.Bitdepth16To8)
        for (unsigned v = 0; v < 65536; ++v)
            rgba.img.Bitdepth16To8[v] = Scale16(v);
    // Bands of whole strips (or tiles), so no strip is decoded twice.
    std::uint32_t uUnit = 0;
    if (TIFFIsTiled(tif.get()))
        TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &uUnit);
    else
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &uUnit);
    const std::uint32_t w = std::uint32_t(info.iWidth), h = std::uint32_t(info.iHeight);
    uUnit = std::clamp<std::uint32_t>(uUnit, 1, h);
    const std::uint32_t uBand = std::min(h, std::max(uUnit, BAND_ROWS / uUnit * uUnit));
    std::vector<std::uint32_t> vBand(std::size_t(w) * uBand);
    const int iErrorsBefore = io.iErrors;
    for (std::uint32_t y0 = 0; y0 < h; y0 += uBand) {
        const std::uint32_t uRows = std::min(uBand, h - y0);
        // Grey and opaque where a damaged strip gives nothing.
        std::fill(vBand.begin(), vBand.end(), 0xFF808080u);
        rgba.img.row_offset = int(y0);
        rgba.img.col_offset = 0;
        TIFFRGBAImageGet(&rgba.img, vBand.data(), w, uRows);
        for (std::uint32_t y = 0; y < uRows; ++y) {
            const std::uint32_t* s = vBand.data() + std::size_t(y) * w;
            std::uint8_t* d = img.Row(int(y0 + y));
            // The RGBA interface gives premultiplied colours: over white adds
            // the part of white the alpha leaves.
            for (std::uint32_t x = 0; x < w; ++x, d += 3) {
                const std::uint32_t v = s[x];
                const unsigned a = TIFFGetA(v), uWhite = 255u - a;
                d[0] = std::uint8_t(std::min(255u, TIFFGetB(v) + uWhite));
                d[1] = std::uint8_t(std::min(255u, TIFFGetG(v) + uWhite));
                d[2] = std::uint8_t(std::min(255u, TIFFGetR(v) + uWhite));
            }
        }
    }
    if (io.iErrors > iErrorsBefore)
        Warn(std::string("TIFF data damaged (") + io.szError + "); the unreadable part is grey");
    return VIC_OK;
}

int TiffEncode(const CVicImage& img, Bytes& out) {
    if (img.iBpp != 24) return Fail(VIC_BAD_ARGUMENT, "TIFF files are written from 24-bit images");
    out.clear();
    CTiffIo io;
    io.pOut = &out;
    bool bOk = false;
    {
        CTiffPtr tif = OpenTiff(io, "w");
        if (!tif) return LibraryError(io, VIC_WRITE_FAILED, "cannot create the encoder");
        TIFF* t = tif.get();
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(img.iWidth));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(img.iHeight));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0f);
        std::vector<std::uint8_t> vRow(std::size_t(img.iWidth) * 3);
        bOk = true;
        for (int y = 0; bOk && y < img.iHeight; ++y) {
            const std::uint8_t* s = img.Row(y);
            for (std::size_t i = 0; i < vRow.size(); i += 3) {
                vRow[i] = s[i + 2];
                vRow[i + 1] = s[i + 1];
                vRow[i + 2] = s[i];
            }
            bOk = TIFFWriteScanline(t, vRow.data(), std::uint32_t(y), 0) == 1;
        }
        bOk = bOk && TIFFWriteDirectory(t) == 1;
    } // closing flushes what is left
    if (!bOk || io.bWriteFailed || io.iErrors) {
        out.clear();
        if (io.bWriteFailed) return Fail(VIC_NO_MEMORY, "not enough memory to write the image");
        return LibraryError(io, VIC_WRITE_FAILED, "encoding failed");
    }
    out.resize(std::size_t(io.nSize));
    return VIC_OK;
}

} // namespace vic::detail
