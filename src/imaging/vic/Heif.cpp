// HEIF and AVIF files through libheif: the primary image, turned and mirrored
// as the file says, deeper samples taken to 8 bits, alpha over white. Writing
// uses libheif's HEVC encoder for .heif/.heic and its AV1 encoder for .avif,
// when the library was built with them, at the program's image quality.
#include "VicInternal.h"

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace vic::detail {

namespace {

struct CContextDeleter {
    void operator()(heif_context* p) const { heif_context_free(p); }
};
struct CHandleDeleter {
    void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
};
struct CImageDeleter {
    void operator()(heif_image* p) const { heif_image_release(p); }
};
struct CEncoderDeleter {
    void operator()(heif_encoder* p) const { heif_encoder_release(p); }
};
struct COptionsDeleter {
    void operator()(heif_decoding_options* p) const { heif_decoding_options_free(p); }
};
using CContextPtr = std::unique_ptr<heif_context, CContextDeleter>;
using CHandlePtr = std::unique_ptr<heif_image_handle, CHandleDeleter>;
using CImagePtr = std::unique_ptr<heif_image, CImageDeleter>;

// Turns a libheif error into a program result code, testing in a fixed order: allocation failure
// first, then the End_of_data subcode (a short file), then unsupported file type, unsupported
// feature or decoder-plugin errors, and anything else as corrupt. For example, an error whose
// subcode is End_of_data gives VIC_TRUNCATED whatever its main code is. libheif's message, when it
// has one, is appended after the caller's text.
int HeifFail(const heif_error& err, const char* pszWhat) {
    std::string sz = std::string("HEIF: ") + pszWhat;
    if (err.message && *err.message) sz += std::string(": ") + err.message;
    if (err.code == heif_error_Memory_allocation_error) return Fail(VIC_NO_MEMORY, sz);
    if (err.subcode == heif_suberror_End_of_data)
        return Fail(VIC_TRUNCATED, "file is incomplete: " + sz);
    if (err.code == heif_error_Unsupported_filetype || err.code == heif_error_Unsupported_feature ||
        err.code == heif_error_Decoder_plugin_error)
        return Fail(VIC_UNSUPPORTED, sz);
    return Fail(VIC_CORRUPT, sz);
}

// The ISO media file's first box must be 'ftyp'.
bool LooksLikeHeif(const std::uint8_t* p, std::size_t n) {
    // The first box starts with a 4-byte size, so its type sits at bytes 4 to 7; at least 12 bytes
    // are needed, which also covers the brand after the type.
    return n >= 12 && std::memcmp(p + 4, "ftyp", 4) == 0;
}

// Opens the file and its primary image, checking the size against our budget.
int OpenPrimary(const std::uint8_t* p, std::size_t n, CContextPtr& ctx, CHandlePtr& handle,
                CFileInfo& info) {
    if (!LooksLikeHeif(p, n)) return Fail(VIC_CORRUPT, "not a HEIF or AVIF file (no ftyp box)");
    // The context and handle belong to the caller, so everything allocated here is released when
    // the caller returns, on success or on any early failure.
    ctx.reset(heif_context_alloc());
    if (!ctx) return Fail(VIC_NO_MEMORY, "not enough memory for libheif");
    // libheif's own limit, in pixels a side; ours is checked below.
    heif_context_set_maximum_image_size_limit(ctx.get(), int(MAX_SIDE));
    // libheif reads straight from p without copying it, so the buffer must stay valid for as long
    // as ctx is alive; both callers keep it for the whole call.
    heif_error err = heif_context_read_from_memory_without_copy(ctx.get(), p, n, nullptr);
    if (err.code != heif_error_Ok) return HeifFail(err, "cannot read the file");
    heif_image_handle* pHandle = nullptr;
    err = heif_context_get_primary_image_handle(ctx.get(), &pHandle);
    // The handle is taken into ownership before the error is checked, so one returned with an
    // error is still released.
    handle.reset(pHandle);
    if (err.code != heif_error_Ok || !handle) return HeifFail(err, "no primary image");
    const int w = heif_image_handle_get_width(handle.get());
    const int h = heif_image_handle_get_height(handle.get());
    if (w <= 0 || h <= 0) return Fail(VIC_CORRUPT, "HEIF: bad image size");
    if (!WithinPixelBudget(w, h))
        return Fail(VIC_TOO_BIG, "the image is too large (over 65535 pixels a side or 300 "
                                 "megapixels)");
    // A luma depth of 0 or less falls back to 8 bits.
    const int iLuma = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    info.iWidth = w;
    info.iHeight = h;
    // Always 24, because decoding takes samples to 8 bits and puts alpha over white, so the result
    // is three bytes a pixel.
    info.iBpp = 24;
    // Bits per pixel as stored in the file. For example, 10-bit luma with alpha gives 10 * 4 = 40,
    // and 8-bit luma without alpha gives 24.
    info.iFileBits =
        (iLuma > 0 ? iLuma : 8) * (heif_image_handle_has_alpha_channel(handle.get()) ? 4 : 3);
    return VIC_OK;
}

// libheif calls this to write the encoded file; it appends each piece to the Bytes passed as user
// data. An allocation failure comes back as a libheif memory error, so no exception passes through
// libheif.
heif_error OnWrite(heif_context*, const void* pData, size_t nSize, void* pUser) {
    auto* pOut = static_cast<Bytes*>(pUser);
    try {
        const auto* b = static_cast<const std::uint8_t*>(pData);
        pOut->insert(pOut->end(), b, b + nSize);
    } catch (...) {
        return {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "not enough memory"};
    }
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

// Reads only the header and the primary image's size; no pixels are decoded.
int HeifInfo(const std::uint8_t* p, std::size_t n, CFileInfo& info) {
    CContextPtr ctx;
    CHandlePtr handle;
    return OpenPrimary(p, n, ctx, handle, info);
}

int HeifDecode(const std::uint8_t* p, std::size_t n, CVicImage& img) {
    CContextPtr ctx;
    CHandlePtr handle;
    CFileInfo info;
    int rc = OpenPrimary(p, n, ctx, handle, info);
    if (rc == VIC_OK) rc = CheckDecodeTarget(img, info);
    if (rc != VIC_OK) return rc;
    // The decode asks for RGBA only when the file has alpha; otherwise it asks for RGB, and this
    // choice sets the pixel step in the copy loop.
    const bool bAlpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    std::unique_ptr<heif_decoding_options, COptionsDeleter> pOptions(heif_decoding_options_alloc());
    if (!pOptions) return Fail(VIC_NO_MEMORY, "not enough memory for libheif");
    // Asks libheif for 8-bit samples even from deeper files; the bits-per-pixel check below
    // depends on this.
    pOptions->convert_hdr_to_8bit = 1;
    heif_image* pImage = nullptr;
    const heif_error err = heif_decode_image(
        handle.get(), &pImage, heif_colorspace_RGB,
        bAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, pOptions.get());
    CImagePtr image(pImage);
    if (err.code != heif_error_Ok || !image) return HeifFail(err, "cannot decode the image");
    int iStride = 0;
    const std::uint8_t* pPlane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &iStride);
    // Rows are copied using the header's size, so the decoded plane must match it exactly and have
    // 8-bit samples, or the loop could read past the plane.
    if (!pPlane || heif_image_get_width(image.get(), heif_channel_interleaved) != info.iWidth ||
        heif_image_get_height(image.get(), heif_channel_interleaved) != info.iHeight ||
        heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8)
        return Fail(VIC_CORRUPT, "HEIF: the decoded image does not match its header");
    const int iChannels = bAlpha ? 4 : 3;
    // Each row must hold width * channels bytes; the stride may be larger because of padding.
    if (iStride < info.iWidth * iChannels)
        return Fail(VIC_CORRUPT, "HEIF: the decoded image does not match its header");
    for (int y = 0; y < info.iHeight; ++y) {
        // The offset is computed in size_t, so y * stride cannot overflow int on tall images.
        const std::uint8_t* s = pPlane + std::size_t(y) * std::size_t(iStride);
        std::uint8_t* d = img.Row(y);
        for (int x = 0; x < info.iWidth; ++x, s += iChannels, d += 3) {
            const unsigned a = bAlpha ? s[3] : 255u;
            // The decoded plane is RGB(A), while image rows are BGR. For example, a source pixel
            // of R 200, G 100, B 50, A 255 becomes the bytes 50, 100, 200.
            d[0] = OverWhite(s[2], a);
            d[1] = OverWhite(s[1], a);
            d[2] = OverWhite(s[0], a);
        }
    }
    return VIC_OK;
}

int HeifEncode(const CVicImage& img, bool bAv1, int iQuality, Bytes& out) {
    // Image rows are read as 3 bytes a pixel in BGR order.
    if (img.iBpp != 24) return Fail(VIC_BAD_ARGUMENT, "HEIF files are written from 24-bit images");
    if (iQuality < 1 || iQuality > 100)
        return Fail(VIC_BAD_ARGUMENT, "HEIF quality must be 1 to 100");
    const heif_compression_format eFormat = bAv1 ? heif_compression_AV1 : heif_compression_HEVC;
    // Checked before any allocation, so a libheif built without the encoder gives a clear
    // unsupported error.
    if (!heif_have_encoder_for_format(eFormat))
        return Fail(VIC_UNSUPPORTED, bAv1 ? "this libheif has no AV1 encoder: AVIF files cannot "
                                            "be written"
                                          : "this libheif has no HEVC encoder: HEIF files cannot "
                                            "be written");
    CContextPtr ctx(heif_context_alloc());
    if (!ctx) return Fail(VIC_NO_MEMORY, "not enough memory for libheif");
    heif_encoder* pEncoder = nullptr;
    heif_error err = heif_context_get_encoder_for_format(ctx.get(), eFormat, &pEncoder);
    // The encoder is owned even when the call reports an error, so it is always released.
    std::unique_ptr<heif_encoder, CEncoderDeleter> encoder(pEncoder);
    if (err.code != heif_error_Ok || !encoder) return HeifFail(err, "no encoder");
    heif_encoder_set_lossy_quality(encoder.get(), iQuality);
    if (!bAv1) {
        // The HEVC encoder reports every frame on stderr unless told otherwise.
        heif_encoder_set_parameter(encoder.get(), "x265:log-level", "none");
        // libheif's default x265 preset ("slow") takes about 19 s of CPU on a
        // 12-megapixel photo; "ultrafast" about 2.3 s, as long as AV1 takes.
        heif_encoder_set_parameter(encoder.get(), "preset", "ultrafast");
    }
    heif_image* pImage = nullptr;
    err = heif_image_create(img.iWidth, img.iHeight, heif_colorspace_RGB,
                            heif_chroma_interleaved_RGB, &pImage);
    CImagePtr image(pImage);
    if (err.code != heif_error_Ok || !image) return HeifFail(err, "cannot create the image");
    // One interleaved plane of 8 bits per channel, the size of the image.
    err = heif_image_add_plane(image.get(), heif_channel_interleaved, img.iWidth, img.iHeight, 8);
    if (err.code != heif_error_Ok) return HeifFail(err, "cannot create the image");
    int iStride = 0;
    std::uint8_t* pPlane = heif_image_get_plane(image.get(), heif_channel_interleaved, &iStride);
    if (!pPlane) return Fail(VIC_NO_MEMORY, "not enough memory for the image");
    for (int y = 0; y < img.iHeight; ++y) {
        const std::uint8_t* s = img.Row(y);
        std::uint8_t* d = pPlane + std::size_t(y) * std::size_t(iStride);
        for (int x = 0; x < img.iWidth; ++x, s += 3, d += 3) {
            // BGR image rows are turned into the RGB order the plane was created with.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    heif_image_handle* pHandle = nullptr;
    // nullptr selects libheif's default encoding options.
    err = heif_context_encode_image(ctx.get(), image.get(), encoder.get(), nullptr, &pHandle);
    CHandlePtr handle(pHandle);
    if (err.code != heif_error_Ok) {
        // HeifFail is called only to build the message; its result code is dropped, and this path
        // returns VIC_NO_MEMORY for allocation errors and VIC_WRITE_FAILED for all others.
        HeifFail(err, "encoding failed");
        return Fail(err.code == heif_error_Memory_allocation_error ? VIC_NO_MEMORY
                                                                   : VIC_WRITE_FAILED,
                    LastDetail());
    }
    // OnWrite only appends, so any earlier contents must go first.
    out.clear();
    // A version 1 writer; the libheif context passes &out to OnWrite as its user data.
    heif_writer writer{1, OnWrite};
    err = heif_context_write(ctx.get(), &writer, &out);
    if (err.code != heif_error_Ok) {
        // No partly written file is left in out after a failure.
        out.clear();
        HeifFail(err, "writing failed");
        return Fail(err.code == heif_error_Memory_allocation_error ? VIC_NO_MEMORY
                                                                   : VIC_WRITE_FAILED,
                    LastDetail());
    }
    return VIC_OK;
}

} // namespace vic::detail
