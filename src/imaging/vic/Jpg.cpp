// JPEG files through libjpeg-turbo. Its errors leave by longjmp from our error
// manager (never exit()); as for PNG, every stage that calls it holds only
// plain data. A file that ends early decodes with the missing part grey and a
// warning.
#include "VicInternal.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace vic::detail {

namespace {

// Given to libjpeg as max_memory_to_use once the decompressor exists.
constexpr long MEMORY_LIMIT = 1024L * 1024 * 1024; // libjpeg's own working memory
// OnProgress stops decoding when the scan number goes past this.
constexpr int MAX_SCANS = 500;                     // progressive scans

// pub must stay the first member: libjpeg hands callbacks only cinfo->err, and they cast it back
// to CJpgError. jb is the jump target of the stage that is running; iErrorCode holds libjpeg's
// message code, or -1 for the scan limit; szWarning keeps only the first warning's text.
struct CJpgError {
    jpeg_error_mgr pub;
    jmp_buf jb;
    char szError[JMSG_LENGTH_MAX] = {};
    int iErrorCode = 0;
    bool bIncomplete = false;
    int iWarnings = 0;
    char szWarning[JMSG_LENGTH_MAX] = {};
};

// Replaces libjpeg's default, which would end the process. It records the code and message, then
// jumps back to the setjmp of the stage that made the call.
void OnErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<CJpgError*>(cinfo->err);
    e->iErrorCode = e->pub.msg_code;
    (*cinfo->err->format_message)(cinfo, e->szError);
    std::longjmp(e->jb, 1);
}

// A level of -1 is a warning, and levels of 0 and above are traces, which are ignored.
// JWRN_JPEG_EOF marks the file as short, only the first warning's text is kept, and num_warnings
// is counted as libjpeg's default handler does.
void OnEmitMessage(j_common_ptr cinfo, int iLevel) {
    if (iLevel >= 0) return; // traces
    auto* e = reinterpret_cast<CJpgError*>(cinfo->err);
    if (e->pub.msg_code == JWRN_JPEG_EOF) e->bIncomplete = true;
    if (e->iWarnings++ == 0) (*cinfo->err->format_message)(cinfo, e->szWarning);
    e->pub.num_warnings++;
}

// Prints nothing, so libjpeg messages never reach stderr.
void OnOutputMessage(j_common_ptr) {}

struct CJpgProgress {
    jpeg_progress_mgr pub;
};

// Runs during decompression only; the -1 code it sets goes through Error() to VIC_CORRUPT.
void OnProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MAX_SCANS) {
        auto* e = reinterpret_cast<CJpgError*>(cinfo->err);
        std::snprintf(e->szError, sizeof e->szError, "too many progressive scans (over %d)",
                      MAX_SCANS);
        e->iErrorCode = -1;
        std::longjmp(e->jb, 1);
    }
}

// Plain data only, because longjmp skips destructors. bCreated tells the reader's destructor
// whether there is a decompressor to destroy.
struct CJpgRead {
    jpeg_decompress_struct cinfo;
    CJpgError err;
    CJpgProgress progress;
    bool bCreated = false;
};

void SetupErrors(CJpgError& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnErrorExit;
    err.pub.emit_message = OnEmitMessage;
    err.pub.output_message = OnOutputMessage;
}

// Stage 1: create, attach the data, read the header, choose the output colours.
bool ReadHeader(CJpgRead* s, const std::uint8_t* p, std::size_t n) {
    // setjmp returns nonzero when OnErrorExit or OnProgress jumps back here, and the stage then
    // reports failure.
    if (setjmp(s->err.jb)) return false;
    jpeg_create_decompress(&s->cinfo);
    s->bCreated = true;
    // Set after jpeg_create_decompress, which creates the memory manager.
    s->cinfo.mem->max_memory_to_use = MEMORY_LIMIT;
    s->progress.pub.progress_monitor = OnProgress;
    s->cinfo.progress = &s->progress.pub;
    jpeg_mem_src(&s->cinfo, p, (unsigned long)n);
    jpeg_read_header(&s->cinfo, TRUE);
    // Grey stays 8-bit grey, and CMYK and YCCK come out as CMYK for ReadRows to convert; every
    // other space is decoded straight to BGR, the byte order of image rows.
    switch (s->cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        s->cinfo.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        s->cinfo.out_color_space = JCS_CMYK;
        break;
    default:
        s->cinfo.out_color_space = JCS_EXT_BGR;
        break;
    }
    return true;
}

// Stage 2: decode every row. pCmyk is a row buffer for CMYK files.
bool ReadRows(CJpgRead* s, CVicImage* img, std::uint8_t* pCmyk) {
    if (setjmp(s->err.jb)) return false;
    j_decompress_ptr c = &s->cinfo;
    jpeg_start_decompress(c);
    // Adobe writes CMYK inverted (0 = full ink).
    const bool bInverted = c->saw_Adobe_marker;
    while (c->output_scanline < c->output_height) {
        const int y = int(c->output_scanline);
        std::uint8_t* d = img->Row(y);
        // CMYK rows are 4 bytes a pixel, so they go into the side buffer and are then converted;
        // other rows are decoded straight into the image row.
        JSAMPROW row = pCmyk ? pCmyk : d;
        if (jpeg_read_scanlines(c, &row, 1) != 1) break;
        if (pCmyk) {
            const std::uint8_t* q = pCmyk;
            for (JDIMENSION x = 0; x < c->output_width; ++x, q += 4, d += 3) {
                // After the inversion, each value is the amount of paper left uncovered. For
                // example, an uninverted C 0, M 255, Y 255, K 0 becomes cc 255, m 0, ye 0, k 255,
                // so d = 0, 0, 255 (pure red in BGR); the +127 rounds to nearest.
                unsigned cc = q[0], m = q[1], ye = q[2], k = q[3];
                if (!bInverted) {
                    cc = 255 - cc;
                    m = 255 - m;
                    ye = 255 - ye;
                    k = 255 - k;
                }
                d[0] = std::uint8_t((ye * k + 127) / 255);
                d[1] = std::uint8_t((m * k + 127) / 255);
                d[2] = std::uint8_t((cc * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(c);
    return true;
}

class CJpgReader {
public:
    CJpgReader() { SetupErrors(m_s.err); }
    ~CJpgReader() {
        // The destructor points cinfo.err back at this object's manager, so any error raised while
        // destroying goes to OnErrorExit.
        m_s.cinfo.err = &m_s.err.pub;
        if (m_s.bCreated) jpeg_destroy_decompress(&m_s.cinfo);
    }
    // Copying is deleted because cinfo.err points into this object.
    CJpgReader(const CJpgReader&) = delete;
    CJpgReader& operator=(const CJpgReader&) = delete;

    int Open(const std::uint8_t* p, std::size_t n, CFileInfo& info) {
        // The FF D8 start-of-image marker is checked before libjpeg is involved.
        if (n < 3 || p[0] != 0xFF || p[1] != 0xD8)
            return Fail(VIC_CORRUPT, "not a JPEG file (no start-of-image marker)");
        std::memset(&m_s.cinfo, 0, sizeof m_s.cinfo);
        m_s.cinfo.err = &m_s.err.pub;
        if (!ReadHeader(&m_s, p, n)) return Error();
        const auto& c = m_s.cinfo;
        if (!WithinPixelBudget(c.image_width, c.image_height))
            return Fail(VIC_TOO_BIG, "the image is too large (over 65535 pixels a side or 300 "
                                     "megapixels)");
        info.iWidth = int(c.image_width);
        info.iHeight = int(c.image_height);
        // CMYK files are also 24-bit, because ReadRows converts them to BGR.
        info.iBpp = c.out_color_space == JCS_GRAYSCALE ? 8 : 24;
        // For example, 8-bit YCbCr gives 3 * 8 = 24, and 8-bit CMYK gives 32.
        info.iFileBits = c.num_components * c.data_precision;
        return VIC_OK;
    }

    int Decode(const std::uint8_t* p, std::size_t n, CVicImage& img) {
        CFileInfo info;
        int rc = Open(p, n, info);
        if (rc != VIC_OK) return rc;
        // The caller must have made img at the file's size and depth before decoding.
        if (img.iWidth != info.iWidth || img.iHeight != info.iHeight || img.iBpp != info.iBpp)
            return Fail(VIC_BAD_ARGUMENT, "the image does not have the file's size and depth");
        if (info.iBpp == 8) SetGreyPalette(img);
        std::vector<std::uint8_t> vCmyk;
        if (m_s.cinfo.out_color_space == JCS_CMYK) vCmyk.resize(std::size_t(info.iWidth) * 4);
        if (!ReadRows(&m_s, &img, vCmyk.empty() ? nullptr : vCmyk.data())) return Error();
        // A short file takes precedence over any other warning, and only one warning is issued.
        if (m_s.err.bIncomplete)
            Warn("file is incomplete (Premature end of JPEG file); the missing part is grey");
        else if (m_s.err.iWarnings)
            Warn(std::string("JPEG data damaged: ") + m_s.err.szWarning);
        return VIC_OK;
    }

private:
    // libjpeg's message codes are mapped to program results; the scan-limit code -1 matches none
    // of them and is reported as corrupt.
    int Error() {
        const int code = m_s.err.iErrorCode;
        if (code == JERR_BAD_PRECISION)
            return Fail(VIC_UNSUPPORTED, "12-bit JPEG files are not supported (" +
                                             std::string(m_s.err.szError) + ")");
        if (code == JERR_OUT_OF_MEMORY)
            return Fail(VIC_NO_MEMORY, std::string("JPEG: ") + m_s.err.szError);
        if (code == JERR_INPUT_EMPTY || code == JERR_INPUT_EOF)
            return Fail(VIC_TRUNCATED, std::string("file is incomplete: ") + m_s.err.szError);
        return Fail(VIC_CORRUPT, std::string("JPEG: ") + m_s.err.szError);
    }

    CJpgRead m_s;
};

// ---- writing ----

struct CJpgWrite {
    jpeg_compress_struct cinfo;
    CJpgError err;
    bool bCreated = false;
    // A buffer that jpeg_mem_dest allocates and grows; it is left to JpgEncode to free.
    unsigned char* pMem = nullptr;
    unsigned long nMem = 0;
};

// All compression runs inside this one setjmp stage, so every libjpeg error comes back as false.
bool WriteRows(CJpgWrite* s, const CVicImage* img, int iQuality) {
    if (setjmp(s->err.jb)) return false;
    jpeg_create_compress(&s->cinfo);
    s->bCreated = true;
    jpeg_mem_dest(&s->cinfo, &s->pMem, &s->nMem);
    s->cinfo.image_width = JDIMENSION(img->iWidth);
    s->cinfo.image_height = JDIMENSION(img->iHeight);
    s->cinfo.input_components = 3;
    s->cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&s->cinfo);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&s->cinfo, iQuality, TRUE);
    s->cinfo.density_unit = 1; // dots per inch
    s->cinfo.X_density = 72;
    s->cinfo.Y_density = 72;
    jpeg_start_compress(&s->cinfo, TRUE);
    while (s->cinfo.next_scanline < s->cinfo.image_height) {
        // libjpeg takes rows as non-const JSAMPROW.
        JSAMPROW row = const_cast<JSAMPROW>(img->Row(int(s->cinfo.next_scanline)));
        jpeg_write_scanlines(&s->cinfo, &row, 1);
    }
    jpeg_finish_compress(&s->cinfo);
    return true;
}

} // namespace

int JpgInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info) {
    CJpgReader reader;
    return reader.Open(p, n, info);
}

int JpgDecode(const std::uint8_t* p, std::size_t n, CVicImage& img) {
    CJpgReader reader;
    return reader.Decode(p, n, img);
}

int JpgEncode(const CVicImage& img, int iQuality, Bytes& out) {
    if (img.iBpp != 24) return Fail(VIC_BAD_ARGUMENT, "JPG files are written from 24-bit images");
    if (iQuality < 1 || iQuality > 100)
        return Fail(VIC_BAD_ARGUMENT, "JPG quality must be 1 to 100");
    if (img.iWidth > JPEG_MAX_DIMENSION || img.iHeight > JPEG_MAX_DIMENSION)
        return Fail(VIC_TOO_BIG, "the image is too large for a JPG file");
    CJpgWrite s;
    std::memset(&s.cinfo, 0, sizeof s.cinfo);
    SetupErrors(s.err);
    s.cinfo.err = &s.err.pub;
    const bool bOk = WriteRows(&s, &img, iQuality);
    // The compressor is destroyed first; the output buffer it filled is kept for copying.
    if (s.bCreated) jpeg_destroy_compress(&s.cinfo);
    if (bOk && s.pMem) {
        try {
            // If the copy throws, the buffer is freed before the exception goes on.
            out.assign(s.pMem, s.pMem + s.nMem);
        } catch (...) {
            std::free(s.pMem);
            throw;
        }
    }
    // Runs after a copy and after a failure alike; freeing a null pointer does nothing.
    std::free(s.pMem);
    if (!bOk) return Fail(VIC_WRITE_FAILED, std::string("JPEG: ") + s.err.szError);
    return VIC_OK;
}

} // namespace vic::detail
