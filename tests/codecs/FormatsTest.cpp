// WebP, TIFF and HEIF/AVIF: round trips, the TIFF variants scanners and raw
// converters write (built here with libtiff itself), alpha over white, and
// damaged files refused or decoded with a warning, never a crash or a word on
// stderr.
#include "CodecTestUtil.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

using namespace codectest;

namespace {

// Builds a one-strip TIFF in a temporary file with libtiff; fills the tags
// through pTags and writes the rows given.
Bytes MakeTiff(std::uint32_t w, std::uint32_t h, const std::function<void(TIFF*)>& pTags,
               const std::vector<std::uint8_t>& vData, std::uint16_t uCompression = 1) {
    // mkstemp replaces the XXXXXX in place and creates the file; the descriptor is closed at once
    // because TIFFOpen below reopens the file by its name.
    char szPath[] = "/tmp/zarfex-tiff-XXXXXX";
    const int fd = ::mkstemp(szPath);
    ::close(fd);
    TIFF* t = TIFFOpen(szPath, "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, uCompression);
    // With ROWSPERSTRIP equal to the height, every row sits in strip 0, so the single
    // TIFFWriteEncodedStrip call below writes the whole image and vData must hold all of it.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    // The caller's tags come after the common ones: bits, samples, photometric, any extra sample
    // and, for a palette, the colour map.
    pTags(t);
    // libtiff takes a non-const buffer, hence the cast; the size is in bytes, and with compression
    // 1 (none) these bytes are stored as given.
    TIFFWriteEncodedStrip(t, 0, const_cast<std::uint8_t*>(vData.data()), tmsize_t(vData.size()));
    // The file on disk is complete only after TIFFClose has written the directory, so it must come
    // before the file is read back.
    TIFFClose(t);
    // The file is read back byte by byte until EOF, and the temporary file is then unlinked.
    std::FILE* f = std::fopen(szPath, "rb");
    Bytes out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(std::uint8_t(c));
    std::fclose(f);
    ::unlink(szPath);
    return out;
}

// The lambda captures by value so it can be called after Tags returns; iExtra below zero means no
// extra sample, otherwise one EXTRASAMPLES value marks the last sample, for example
// EXTRASAMPLE_UNASSALPHA for straight alpha.
std::function<void(TIFF*)> Tags(int iBits, int iSamples, int iPhotometric, int iExtra = -1) {
    return [=](TIFF* t) {
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, iBits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, iSamples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, iPhotometric);
        if (iExtra >= 0) {
            const std::uint16_t u = std::uint16_t(iExtra);
            // EXTRASAMPLES takes a count followed by a pointer to that many 16-bit values.
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &u);
        }
    };
}

// Turns each 16-bit sample into two strip bytes, so that 16-bit test data can be passed in as
// sample values; 0x8080 gives 80 80 on any host.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint16_t> v) {
    std::vector<std::uint8_t> out;
    for (std::uint16_t u : v) { // host order, as libtiff writes it
        std::uint8_t b[2];
        std::memcpy(b, &u, 2);
        out.insert(out.end(), b, b + 2);
    }
    return out;
}

// A grey uncompressed TIFF made by hand, directory first: the header may
// promise more rows than the file holds.
Bytes HandTiff(std::uint32_t w, std::uint32_t h, std::size_t nDataHeld) {
    Bytes b;
    // "II" selects little-endian byte order and 42 is the TIFF magic number.
    Append(b, {'I', 'I', 42, 0});
    // The first directory starts at offset 8, right after the header.
    Put32(b, 8);
    // Pixels start right after the directory: 8 header bytes + 2 for the entry count + 9 entries
    // of 12 bytes + 4 for the next-directory offset = 122.
    const std::uint32_t uData = 8 + 2 + 9 * 12 + 4;
    // Each entry is tag, type (3 SHORT, 4 LONG) and value: width, height, 8 bits, compression 1,
    // photometric 1 (min-is-black), strip offset, 1 sample, rows per strip h, and a strip byte
    // count of w*h that is promised whatever nDataHeld is.
    const std::uint32_t aEntries[9][3] = {{256, 4, w}, {257, 4, h}, {258, 3, 8},
                                          {259, 3, 1}, {262, 3, 1}, {273, 4, uData},
                                          {277, 3, 1}, {278, 4, h}, {279, 4, w * h}};
    Put16(b, 9);
    for (const auto& e : aEntries) {
        // Every entry has a count of 1, so its value fits in the entry's own 4-byte field; in an
        // II file a SHORT value must be in that field's first two bytes.
        Put16(b, e[0]);
        Put16(b, e[1]);
        Put32(b, 1);
        Put32(b, e[2]);
    }
    // A next-directory offset of 0 ends the chain after this one directory.
    Put32(b, 0);
    // The pixels are nDataHeld bytes of value 100 (0x64). With HandTiff(64, 48, 1000) the
    // directory promises 3072 bytes, but only 1000 follow.
    b.resize(b.size() + nDataHeld, 100);
    return b;
}

// Flattens the image row by row from the top, in the same order as the expected 0xRRGGBB vectors.
std::vector<std::uint32_t> Pixels(const CRgb& rgb) {
    std::vector<std::uint32_t> v;
    for (int y = 0; y < rgb.iHeight; ++y)
        for (int x = 0; x < rgb.iWidth; ++x)
            v.push_back(rgb.Rgb(x, y));
    return v;
}

} // namespace

TEST(Formats, RoundTripsLosslessExactLossyClose) {
    // Odd sizes such as 37 x 23 keep the width and height off any block or stride multiple.
    const vic::CVicImage img = Gradient(37, 23);
    const CRgb original = ToRgb(img);
    // iQuality 100 asks for lossless WebP; iMaxDiff and dMeanDiff bound the largest and the
    // average difference from the original, with 0 meaning exact.
    struct {
        const char* pszName;
        int iType;
        int iQuality;
        int iMaxDiff;
        double dMeanDiff;
    } cases[] = {
        {"TIFF", vic::IMG_TIFF, 0, 0, 0},           {"WebP lossless", vic::IMG_WEBP, 100, 0, 0},
        {"WebP lossy", vic::IMG_WEBP, 90, 40, 3.0}, {"HEIF", vic::IMG_HEIF, 90, 40, 3.0},
        {"AVIF", vic::IMG_AVIF, 90, 40, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        Bytes out;
        ASSERT_EQ(vic::SaveToMemory(c.iType, img, c.iQuality, out), vic::VIC_OK)
            << vic::LastDetail();
        int rc = -1;
        const CRgb back = Decode(c.iType, out, &rc);
        ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
        // An empty LastDetail after VIC_OK means the decode raised no warning.
        EXPECT_EQ(vic::LastDetail(), "");
        // This fails only when MaxDiff is negative; the message gives the decoded size for that
        // case.
        EXPECT_GE(MaxDiff(back, original), 0) << "size " << back.iWidth << "x" << back.iHeight;
        EXPECT_LE(MaxDiff(back, original), c.iMaxDiff);
        EXPECT_LE(MeanDiff(back, original), c.dMeanDiff);
    }
    // Lossless and lossy WebP are different files, the lossy one smaller.
    Bytes lossless, lossy;
    vic::SaveToMemory(vic::IMG_WEBP, img, 100, lossless);
    // Quality 50 against 100 must change the WebP encoding, and the lossy file has to come out
    // smaller.
    vic::SaveToMemory(vic::IMG_WEBP, img, 50, lossy);
    EXPECT_LT(lossy.size(), lossless.size());
}

TEST(Formats, TiffVariantsScaleSixteenBitsAndPutAlphaOverWhite) {
    // The four palette entries are 16-bit; the fourth, 0x8080, 0x4040, 0x2020, scales to 0x80,
    // 0x40, 0x20 and is expected as 0x804020.
    const std::uint16_t aRed[4] = {65535, 0, 0, 0x8080}, aGreen[4] = {0, 65535, 0, 0x4040},
                        aBlue[4] = {0, 0, 65535, 0x2020};
    struct {
        const char* pszName;
        Bytes data;
        std::vector<std::uint32_t> vExpected; // 0xRRGGBB, rows from the top
    } cases[] = {
        {"RGB 8",
         MakeTiff(2, 1, Tags(8, 3, PHOTOMETRIC_RGB), {255, 0, 0, 10, 20, 30}),
         {0xFF0000, 0x0A141E}},
        {"grey 8",
         MakeTiff(2, 2, Tags(8, 1, PHOTOMETRIC_MINISBLACK), {0, 255, 128, 64}),
         {0x000000, 0xFFFFFF, 0x808080, 0x404040}},
        {"white is zero",
         MakeTiff(2, 1, Tags(8, 1, PHOTOMETRIC_MINISWHITE), {0, 255}),
         {0xFFFFFF, 0x000000}},
        {"bilevel",
         MakeTiff(8, 1, Tags(1, 1, PHOTOMETRIC_MINISBLACK), {0xA0}),
         {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0}},
        // 16 bits a sample are scaled, rounded: 0x8080 is exactly 128 on 8
        // bits, 0xFFFF 255, and 0x00FF rounds up to 1.
        {"RGB 16",
         MakeTiff(2, 1, Tags(16, 3, PHOTOMETRIC_RGB),
                  Words({65535, 0x8080, 0, 0x4040, 0x2020, 65535})),
         {0xFF8000, 0x4020FF}},
        {"grey 16",
         MakeTiff(3, 1, Tags(16, 1, PHOTOMETRIC_MINISBLACK), Words({0x8080, 65535, 0x00FF})),
         {0x808080, 0xFFFFFF, 0x010101}},
        {"palette 8",
         MakeTiff(4, 1,
                  [&](TIFF* t) {
                      // The common tags are set first by calling the Tags lambda directly, then
                      // the colour map is added.
                      Tags(8, 1, PHOTOMETRIC_PALETTE)(t);
                      // libtiff expects 1 << bits entries per channel, which is 256 for 8 bits;
                      // only the first four are filled and the rest stay zero.
                      std::vector<std::uint16_t> r(256), g(256), b(256);
                      std::copy(aRed, aRed + 4, r.begin());
                      std::copy(aGreen, aGreen + 4, g.begin());
                      std::copy(aBlue, aBlue + 4, b.begin());
                      TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
                  },
                  {0, 1, 2, 3}),
         {0xFF0000, 0x00FF00, 0x0000FF, 0x804020}},
        // Unassociated alpha: transparent is white, half-transparent blue light blue.
        {"RGBA 8",
         MakeTiff(3, 1, Tags(8, 4, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA),
                  {255, 0, 0, 0, 0, 0, 255, 128, 10, 20, 30, 255}),
         {0xFFFFFF, 0x7F7FFF, 0x0A141E}},
        // Premultiplied alpha: half-covered black is mid grey.
        {"RGBA premultiplied",
         MakeTiff(2, 1, Tags(8, 4, PHOTOMETRIC_RGB, EXTRASAMPLE_ASSOCALPHA),
                  {0, 0, 0, 128, 0, 0, 0, 0}),
         {0x7F7F7F, 0xFFFFFF}},
        {"grey and alpha",
         MakeTiff(2, 1, Tags(8, 2, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA), {0, 255, 0, 0}),
         {0x000000, 0xFFFFFF}},
        {"RGBA 16",
         MakeTiff(1, 1, Tags(16, 4, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA),
                  Words({65535, 65535, 0, 65535})),
         {0xFFFF00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        int rc = -1;
        const CRgb rgb = Decode(vic::IMG_TIFF, c.data, &rc);
        ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
        EXPECT_EQ(vic::LastDetail(), "");
        // Each case is compared pixel by pixel, and a wrong order of rows or channels shows as a
        // vector mismatch.
        EXPECT_EQ(Pixels(rgb), c.vExpected);
    }
    // Several strips and LZW, as most writers make them; bands cross strips.
    const vic::CVicImage img = Gradient(301, 517);
    Bytes tiff;
    ASSERT_EQ(vic::SaveToMemory(vic::IMG_TIFF, img, 0, tiff), vic::VIC_OK);
    int rc = -1;
    // MaxDiff of 0 requires the strips to join up without a single changed pixel.
    EXPECT_EQ(MaxDiff(Decode(vic::IMG_TIFF, tiff, &rc), ToRgb(img)), 0);
}

// A HEIF file with an alpha plane, written by libheif itself.
Bytes HeifWithAlpha(const std::uint8_t* pRgba, int w, int h) {
    heif_context* ctx = heif_context_alloc();
    heif_encoder* enc = nullptr;
    // An HEVC encoder makes the file HEIF rather than AVIF.
    heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc);
    heif_encoder_set_lossy_quality(enc, 95);
    // Silencing x265's log keeps the encoder off stderr while the test runs.
    heif_encoder_set_parameter(enc, "x265:log-level", "none");
    heif_image* img = nullptr;
    // One interleaved RGBA plane with 8 bits per channel holds colour and alpha together.
    heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &img);
    heif_image_add_plane(img, heif_channel_interleaved, w, h, 8);
    int iStride = 0;
    // The plane's stride can be larger than w * 4, so the rows are copied one at a time at that
    // stride.
    std::uint8_t* p = heif_image_get_plane(img, heif_channel_interleaved, &iStride);
    for (int y = 0; y < h; ++y)
        std::memcpy(p + y * iStride, pRgba + y * w * 4, std::size_t(w) * 4);
    // Null options leave the encoder's defaults in place, and the encoded image is attached to
    // ctx.
    heif_context_encode_image(ctx, img, enc, nullptr, nullptr);
    Bytes out;
    // The writer is version 1; the lambda captures nothing, so it converts to the function pointer
    // libheif wants, and it appends each chunk to the Bytes passed as userdata.
    heif_writer writer{1, [](heif_context*, const void* d, size_t n, void* u) {
                           auto* b = static_cast<const std::uint8_t*>(d);
                           static_cast<Bytes*>(u)->insert(static_cast<Bytes*>(u)->end(), b, b + n);
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    // &out is the userdata that the writer lambda casts back to Bytes*.
    heif_context_write(ctx, &writer, &out);
    // The image, the encoder and the context are released only after the file bytes are in out.
    heif_image_release(img);
    heif_encoder_release(enc);
    heif_context_free(ctx);
    return out;
}

TEST(Formats, AlphaIsCompositedOverWhite) {
    // Transparent red, opaque black, half-covered blue: in blocks, so the
    // lossy HEIF keeps each block's colour.
    std::vector<std::uint8_t> vBlocks;
    // Builds a 48 x 16 RGBA picture made of three 16 x 16 blocks; k picks the block from x.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) {
            const int k = x / 16;
            // The pixels are red with alpha 0, black with alpha 255, and blue with alpha 128.
            const std::uint8_t px[3][4] = {{255, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 255, 128}};
            vBlocks.insert(vBlocks.end(), px[k], px[k] + 4);
        }
    int rc = -1;
    const CRgb heif = Decode(vic::IMG_HEIF, HeifWithAlpha(vBlocks.data(), 48, 16), &rc);
    ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
    // Over white, the half-covered blue gives 0 * 128/255 + 255 * 127/255 = 127 for red and green,
    // hence 0x7F7FFF.
    const std::uint32_t aWant[3] = {0xFFFFFF, 0x000000, 0x7F7FFF};
    // The centre of block k, (16k+8, 8), is sampled; a shift of 16 - 8c picks red, green or blue
    // for c = 0, 1, 2, and a tolerance of 6 allows for lossy HEVC.
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(heif.At(16 * k + 8, 8)[c], int(aWant[k] >> (16 - 8 * c)) & 0xFF, 6)
                << "block " << k;

    // These are the same three pixels as the RGBA 8 TIFF case, in one 3-pixel row with a stride of
    // 12 bytes.
    const std::uint8_t rgba[] = {255, 0, 0, 0, 0, 0, 255, 128, 10, 20, 30, 255};
    std::uint8_t* pOut = nullptr;
    // WebPEncodeLosslessRGBA returns 0 on failure; on success pOut is allocated by libwebp, so it
    // is copied and then released with WebPFree.
    const std::size_t n = WebPEncodeLosslessRGBA(rgba, 3, 1, 12, &pOut);
    ASSERT_GT(n, 0u);
    const Bytes webp(pOut, pOut + n);
    WebPFree(pOut);
    const CRgb rgb = Decode(vic::IMG_WEBP, webp, &rc);
    ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
    // Lossless WebP lets the composited values be checked exactly.
    EXPECT_EQ(Pixels(rgb), (std::vector<std::uint32_t>{0xFFFFFF, 0x7F7FFF, 0x0A141E}));
    vic::CFileInfo info;
    ASSERT_EQ(vic::InfoFromMemory(vic::IMG_WEBP, webp.data(), webp.size(), info), vic::VIC_OK);
    // A WebP with alpha reports 32 bits per pixel in the file, even though decoding gives RGB.
    EXPECT_EQ(info.iFileBits, 32);
}

TEST(Formats, DamagedFilesAreRefusedOrDecodedWithAWarningInSilence) {
    // Noise compresses badly, so a cut at half the file lands in pixel data and not in padding.
    const vic::CVicImage img = Noise(64, 48, 7);
    Bytes webp, tiff, heif, png;
    ASSERT_EQ(vic::SaveToMemory(vic::IMG_WEBP, img, 100, webp), vic::VIC_OK);
    ASSERT_EQ(vic::SaveToMemory(vic::IMG_TIFF, img, 0, tiff), vic::VIC_OK);
    ASSERT_EQ(vic::SaveToMemory(vic::IMG_HEIF, img, 50, heif), vic::VIC_OK);
    ASSERT_EQ(vic::SaveToMemory(vic::IMG_PNG, img, 0, png), vic::VIC_OK);
    // Cut keeps the first n bytes; n must not exceed the size of b.
    auto Cut = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + long(n)); };

    struct {
        const char* pszName;
        int iType;
        Bytes data;
        int iRc; // VIC_OK: decodes (with a warning unless whole)
    } cases[] = {
        {"empty WebP", vic::IMG_WEBP, {}, vic::VIC_CORRUPT},
        {"PNG named .webp", vic::IMG_WEBP, png, vic::VIC_CORRUPT},
        {"WebP header only", vic::IMG_WEBP, Cut(webp, 20), vic::VIC_TRUNCATED},
        {"WebP cut in half", vic::IMG_WEBP, Cut(webp, webp.size() / 2), vic::VIC_OK},
        {"empty TIFF", vic::IMG_TIFF, {}, vic::VIC_CORRUPT},
        {"PNG named .tif", vic::IMG_TIFF, png, vic::VIC_CORRUPT},
        {"TIFF header only", vic::IMG_TIFF, Cut(tiff, 8), vic::VIC_TRUNCATED},
        // Our writer, like most, puts the directory after the pixels.
        {"TIFF cut in half", vic::IMG_TIFF, Cut(tiff, tiff.size() / 2), vic::VIC_TRUNCATED},
        {"TIFF whole", vic::IMG_TIFF, HandTiff(64, 48, 64 * 48), vic::VIC_OK},
        {"TIFF over the budget", vic::IMG_TIFF, HandTiff(70000, 1, 10), vic::VIC_TOO_BIG},
        {"uncompressed TIFF without its rows", vic::IMG_TIFF, HandTiff(64, 48, 1000),
         vic::VIC_TRUNCATED},
        {"empty HEIF", vic::IMG_HEIF, {}, vic::VIC_CORRUPT},
        {"PNG named .heic", vic::IMG_HEIF, png, vic::VIC_CORRUPT},
        {"PNG named .avif", vic::IMG_AVIF, png, vic::VIC_CORRUPT},
        {"HEIF cut in half", vic::IMG_HEIF, Cut(heif, heif.size() / 2), vic::VIC_TRUNCATED},
        {"HEIF cut in its header", vic::IMG_HEIF, Cut(heif, 40), vic::VIC_CORRUPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Only the decode runs while stderr is captured, so any message a codec library prints is
        // caught.
        testing::internal::CaptureStderr();
        int rc = -1;
        const CRgb rgb = Decode(c.iType, c.data, &rc);
        const std::string szStderr = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.iRc) << vic::LastDetail();
        EXPECT_EQ(szStderr, "") << "libraries keep quiet";
        // The only TIFF case that must decode is HandTiff with all its rows; its filler of 100
        // makes the last pixel 0x646464, and there is no warning to check, hence the continue.
        if (c.iType == vic::IMG_TIFF && c.iRc == vic::VIC_OK) {
            EXPECT_EQ(vic::LastDetail(), "");
            EXPECT_EQ(rgb.Rgb(63, 47), 0x646464u);
            continue;
        }
        EXPECT_FALSE(vic::LastDetail().empty()) << "a refusal or a warning says why";
        // Among the other cases, only the WebP cut in half should decode; it must warn, grey out
        // missing rows (checked at pixel 3,47), and keep the top row exactly as saved, 64 pixels *
        // 3 bytes.
        if (c.iRc == vic::VIC_OK) {
            EXPECT_NE(vic::LastDetail().find("file is incomplete"), std::string::npos);
            EXPECT_EQ(rgb.Rgb(3, 47), 0x808080u) << "missing rows grey";
            EXPECT_EQ(std::memcmp(rgb.At(0, 0), ToRgb(img).At(0, 0), 64 * 3), 0);
        }
    }
}

// ImageMagick, a reader we did not write, opens what we write with the size
// we wrote and, for the lossless formats, the very pixels.
TEST(Formats, ImageMagickReadsWhatWeWrite) {
    // The test is skipped rather than failed when either ImageMagick tool is absent.
    if (::access("/usr/bin/convert", X_OK) != 0 || ::access("/usr/bin/identify", X_OK) != 0)
        GTEST_SKIP() << "no ImageMagick";
    namespace fs = std::filesystem;
    // mkdtemp fills in the XXXXXX and creates a private directory for the files written below.
    char szDir[] = "/tmp/zarfex-formats-XXXXXX";
    ASSERT_NE(::mkdtemp(szDir), nullptr);
    const fs::path dir = szDir;
    const vic::CVicImage img = Gradient(37, 23);
    struct {
        const char* pszName;
        int iType;
        int iQuality;
        const char* pszMagick; // what identify calls the format (AVIF goes by HEIC in 6.9)
        int iMaxDiff;
    } cases[] = {
        {"a.tif", vic::IMG_TIFF, 0, "TIFF", 0},    {"a.webp", vic::IMG_WEBP, 100, "WEBP", 0},
        {"b.webp", vic::IMG_WEBP, 80, "WEBP", 60}, {"a.heic", vic::IMG_HEIF, 80, "HEIC", 60},
        {"a.avif", vic::IMG_AVIF, 80, "HEIC", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Each case gets its own file and a PNG copy of it, both inside the temporary directory.
        const fs::path path = dir / c.pszName, png = dir / (std::string(c.pszName) + ".png");
        ASSERT_EQ(vic::SaveFile(c.iType, path.c_str(), img, c.iQuality), vic::VIC_OK)
            << vic::LastDetail();
        // identify prints the format, width and height, which must match what was saved.
        const CRun says = RunShell("/usr/bin/identify -format '%m %w %h' '" + path.string() + "'");
        EXPECT_EQ(says.szOut, std::string(c.pszMagick) + " 37 23");
        const std::string szConvert =
            "/usr/bin/convert '" + path.string() + "' '" + png.string() + "' 2>/dev/null";
        // std::system returns 0 only when convert exits with success.
        ASSERT_EQ(std::system(szConvert.c_str()), 0);
        std::ifstream in(png, std::ios::binary);
        // The PNG is read whole into memory through stream iterators.
        const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int rc = -1;
        const CRgb back = Decode(vic::IMG_PNG, data, &rc);
        ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
        EXPECT_GE(MaxDiff(back, ToRgb(img)), 0);
        // The lossless formats must come back exact, and the lossy ones within 60 per channel.
        EXPECT_LE(MaxDiff(back, ToRgb(img)), c.iMaxDiff);
    }
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing at the end of the test.
    fs::remove_all(dir, ec);
}
