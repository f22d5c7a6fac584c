// WebP files through libwebp. Decoding is incremental, so a file cut short
// keeps the rows it holds and the rest is grey, as for PNG. Quality 100 writes
// a lossless file; any lower quality a lossy one.
#include "VicInternal.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <cstring>
#include <memory>

namespace vic::detail {

namespace {

// WebpEncode refuses larger sides before libwebp is called; reading relies on the pixel budget
// instead.
constexpr int WEBP_MAX_SIDE = 16383; // the format's own limit

const char* StatusText(VP8StatusCode e) {
    switch (e) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
        return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
        return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "unsupported feature";
    case VP8_STATUS_SUSPENDED:
    // Both statuses mean the input ran out before the decoder had what it needed.
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "the data ends early";
    default:
        return "decoding failed";
    }
}

int ReadFeatures(const std::uint8_t* p, std::size_t n, WebPBitstreamFeatures& f) {
    // The RIFF tag at offset 0 and the WEBP tag at offset 8 are checked before libwebp runs. Data
    // shorter than 12 bytes counts as not WebP rather than as truncated.
    if (n < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WEBP", 4) != 0)
        return Fail(VIC_CORRUPT, "not a WebP file (no RIFF WEBP header)");
    const VP8StatusCode e = WebPGetFeatures(p, n, &f);
    if (e == VP8_STATUS_NOT_ENOUGH_DATA)
        return Fail(VIC_TRUNCATED, "file is incomplete: the WebP header ends early");
    if (e != VP8_STATUS_OK) return Fail(VIC_CORRUPT, std::string("WebP: ") + StatusText(e));
    // The pixel budget is checked on the header's dimensions before anything is allocated.
    if (f.has_animation) return Fail(VIC_UNSUPPORTED, "animated WebP files are not supported");
    if (!WithinPixelBudget(f.width, f.height))
        return Fail(VIC_TOO_BIG, "the image is too large (over 65535 pixels a side or 300 "
                                 "megapixels)");
    return VIC_OK;
}

struct CIdecDeleter {
    void operator()(WebPIDecoder* p) const { WebPIDelete(p); }
};

// Shared by WebpInfo and WebpDecode, so both validate the same way. iBpp is always 24 because
// alpha is composited away on decode, while iFileBits reports 32 when the file has alpha.
int ReadInfo(const std::uint8_t* p, std::size_t n, WebPBitstreamFeatures& f, CFileInfo& info) {
    const int rc = ReadFeatures(p, n, f);
    if (rc != VIC_OK) return rc;
    info.iWidth = f.width;
    info.iHeight = f.height;
    info.iBpp = 24;
    info.iFileBits = f.has_alpha ? 32 : 24;
    return VIC_OK;
}

} // namespace

int WebpInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info) {
    WebPBitstreamFeatures f;
    return ReadInfo(p, n, f, info);
}

int WebpDecode(const std::uint8_t* p, std::size_t n, CVicImage& img) {
    WebPBitstreamFeatures f;
    CFileInfo info;
    int rc = ReadInfo(p, n, f, info);
    if (rc == VIC_OK) rc = CheckDecodeTarget(img, info);
    if (rc != VIC_OK) return rc;
    // Decoded top-down into our own buffer; rows never reached stay grey and opaque.
    const int iChannels = f.has_alpha ? 4 : 3;
    const std::size_t nStride = std::size_t(f.width) * std::size_t(iChannels);
    // Filled with 128 grey, and every fourth byte from index 3 is set to 255 when there is alpha.
    // Rows the decoder never reaches then composite to 128: (128*255 + 0 + 127)/255 = 128.
    std::vector<std::uint8_t> vBuf(nStride * std::size_t(f.height), 128);
    if (f.has_alpha)
        for (std::size_t i = 3; i < vBuf.size(); i += 4)
            vBuf[i] = 255;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return Fail(VIC_UNSUPPORTED, "WebP: library mismatch");
    // Blue-green-red output matches the image's byte order, so no channel swap is needed.
    config.output.colorspace = f.has_alpha ? MODE_BGRA : MODE_BGR;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = vBuf.data();
    config.output.u.RGBA.stride = int(nStride);
    config.output.u.RGBA.size = vBuf.size();
    // The decoder starts with no data and receives the whole input in one WebPIUpdate. The
    // unique_ptr deletes it on every return.
    std::unique_ptr<WebPIDecoder, CIdecDeleter> idec(WebPIDecode(nullptr, 0, &config));
    if (!idec) return Fail(VIC_NO_MEMORY, "not enough memory for the WebP decoder");
    const VP8StatusCode e = WebPIUpdate(idec.get(), p, n);
    int iRows = 0;
    // Suspended means the input ended before the image was complete. WebPIDecGetRGB reports how
    // many rows were finished; with none, the file is refused, otherwise the partial image is
    // kept.
    if (e == VP8_STATUS_SUSPENDED) {
        int w = 0, h = 0, s = 0;
        if (!WebPIDecGetRGB(idec.get(), &iRows, &w, &h, &s)) iRows = 0;
        if (iRows <= 0) return Fail(VIC_TRUNCATED, "file is incomplete: the WebP data ends early");
    } else if (e != VP8_STATUS_OK) {
        if (e == VP8_STATUS_OUT_OF_MEMORY)
            return Fail(VIC_NO_MEMORY, "not enough memory to decode the WebP image");
        return Fail(VIC_CORRUPT, std::string("WebP: ") + StatusText(e));
    }
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t* s = vBuf.data() + std::size_t(y) * nStride;
        std::uint8_t* d = img.Row(y);
        if (!f.has_alpha) {
            // Without alpha a buffer row is exactly the image row's pixel bytes, so it is copied
            // straight and the padding is left alone.
            std::memcpy(d, s, nStride);
            continue;
        }
        for (int x = 0; x < f.width; ++x, s += 4, d += 3) {
            // Alpha is composited over white. A black pixel at half alpha gives (0 + 255*127 +
            // 127)/255 = 127.
            d[0] = OverWhite(s[0], s[3]);
            d[1] = OverWhite(s[1], s[3]);
            d[2] = OverWhite(s[2], s[3]);
        }
    }
    // The image is returned as a success, with the warning appended to the detail.
    if (e == VP8_STATUS_SUSPENDED)
        Warn("file is incomplete: the WebP data ends early; the missing part is grey");
    return VIC_OK;
}

int WebpEncode(const CVicImage& img, int iQuality, Bytes& out) {
    if (img.iBpp != 24) return Fail(VIC_BAD_ARGUMENT, "WebP files are written from 24-bit images");
    if (iQuality < 1 || iQuality > 100)
        return Fail(VIC_BAD_ARGUMENT, "WebP quality must be 1 to 100");
    if (img.iWidth > WEBP_MAX_SIDE || img.iHeight > WEBP_MAX_SIDE)
        return Fail(VIC_TOO_BIG, "the image is too large for a WebP file (over 16383 pixels a "
                                 "side)");
    WebPConfig config;
    if (!WebPConfigInit(&config)) return Fail(VIC_UNSUPPORTED, "WebP: library mismatch");
    if (iQuality == 100) {
        // Lossless at effort level 1 of 9: on a 12-megapixel photo 2.9 s of CPU
        // for 5.8 MB, where the library's default (level 6) takes 8.5 s for
        // 5.1 MB.
        if (!WebPConfigLosslessPreset(&config, 1))
            return Fail(VIC_UNSUPPORTED, "WebP: library mismatch");
    } else {
        config.quality = float(iQuality);
    }
    if (!WebPValidateConfig(&config)) return Fail(VIC_BAD_ARGUMENT, "WebP: bad settings");
    WebPPicture pic;
    if (!WebPPictureInit(&pic)) return Fail(VIC_UNSUPPORTED, "WebP: library mismatch");
    pic.width = img.iWidth;
    pic.height = img.iHeight;
    // For lossless, libwebp takes ARGB pixels; lossy input is converted to YUV.
    pic.use_argb = config.lossless;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    pic.writer = WebPMemoryWrite;
    pic.custom_ptr = &writer;
    // Our rows are stored bottom-up: start at the top row and step backwards.
    bool bOk = WebPPictureImportBGR(&pic, img.Row(0), -int(img.uStride)) != 0;
    bOk = bOk && WebPEncode(&config, &pic) != 0;
    // Read before WebPPictureFree releases the picture.
    const WebPEncodingError err = pic.error_code;
    WebPPictureFree(&pic);
    if (!bOk) {
        WebPMemoryWriterClear(&writer);
        if (err == VP8_ENC_ERROR_OUT_OF_MEMORY || err == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY)
            return Fail(VIC_NO_MEMORY, "not enough memory to write the WebP image");
        return Fail(VIC_WRITE_FAILED, "WebP: encoding failed (error " + std::to_string(err) + ")");
    }
    try {
        // If assign throws bad_alloc, the writer's memory is freed before rethrowing, and
        // SaveToMemory turns the exception into VIC_NO_MEMORY.
        out.assign(writer.mem, writer.mem + writer.size);
    } catch (...) {
        WebPMemoryWriterClear(&writer);
        throw;
    }
    WebPMemoryWriterClear(&writer);
    return VIC_OK;
}

} // namespace vic::detail
