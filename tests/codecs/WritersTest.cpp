// Writers, PNG and JPG specifics, palette reduction and the image helpers:
// every format reads back what it wrote, files are replaced only by complete
// files, and the libpng/libjpeg paths handle colour types, alpha, 16 bits,
// truncation and damage.
#include "CodecTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;
using namespace codectest;

namespace {

// Makes a unique folder through mkdtemp and deletes it with everything inside when the test ends;
// the tests save their files here and count its entries.
class CTempDir {
public:
    CTempDir() {
        char tmpl[] = "/tmp/zarfex-codecs-XXXXXX";
        m_path = ::mkdtemp(tmpl);
    }
    // Owner permissions are put back before removal because a test sets the folder to 0555, which
    // would stop remove_all from deleting its entries; the error_code overloads keep the
    // destructor from throwing.
    ~CTempDir() {
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, ec);
        fs::remove_all(m_path, ec);
    }
    fs::path operator/(const char* psz) const { return m_path / psz; }
    // Counts only the folder's direct entries, so a temporary file left next to a saved file
    // raises the count.
    std::size_t Count() const {
        return std::size_t(std::distance(fs::directory_iterator(m_path), fs::directory_iterator()));
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Reads the whole file as binary; the extra parentheses stop the line from being parsed as a
// function declaration, and a missing file gives an empty result.
Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Writers, EveryFormatReadsBackWhatItWrote) {
    const vic::CVicImage img = Gradient(37, 23);
    const CRgb original = ToRgb(img);
    // Per-format tolerances on the read-back image; 0 means the round trip must be exact.
    struct {
        int iType;
        const char* pszName;
        int iMaxDiff;
        double dMeanDiff;
    } cases[] = {
        {vic::IMG_BMP, "a.bmp", 0, 0},
        {vic::IMG_TGA, "a.tga", 0, 0},
        {vic::IMG_PNG, "a.png", 0, 0},
        // JPG at quality 90: close, not exact.
        {vic::IMG_JPG, "a.jpg", 24, 2.0},
        // PCX: 256 colours out of 851, within the palette's error.
        {vic::IMG_PCX, "a.pcx", 16, 3.0},
    };
    CTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const fs::path path = dir / c.pszName;
        // Quality 90 is passed to every format, and a successful save must also clear any earlier
        // detail text.
        ASSERT_EQ(vic::SaveFile(c.iType, path.c_str(), img, 90), vic::VIC_OK) << vic::LastDetail();
        EXPECT_EQ(vic::LastDetail(), "");
        vic::CFileInfo info;
        ASSERT_EQ(vic::FileInfo(c.iType, path.c_str(), info), vic::VIC_OK) << vic::LastDetail();
        EXPECT_EQ(info.iWidth, 37);
        EXPECT_EQ(info.iHeight, 23);
        // PCX reads back as an 8-bit palette image and all the other formats as 24-bit.
        EXPECT_EQ(info.iBpp, c.iType == vic::IMG_PCX ? 8 : 24);
        vic::CVicImage back;
        // LoadFile fills an image already allocated with the width, height and depth that FileInfo
        // reported.
        ASSERT_EQ(vic::AllocImage(back, info.iWidth, info.iHeight, info.iBpp), vic::VIC_OK);
        ASSERT_EQ(vic::LoadFile(c.iType, path.c_str(), back), vic::VIC_OK) << vic::LastDetail();
        const CRgb rgb = ToRgb(back);
        EXPECT_LE(MaxDiff(rgb, original), c.iMaxDiff);
        EXPECT_LE(MeanDiff(rgb, original), c.dMeanDiff);
        EXPECT_GE(MaxDiff(rgb, original), 0);
    }
    // Five files, one for each case; a temporary left over from replacing a file would make the
    // count higher.
    EXPECT_EQ(dir.Count(), 5u) << "no temporary files left behind";
}

// Each pixel has one nonzero channel, picked by (x + y) % 3, with value 0xC0 + 10x (x = 2, y = 0
// sets channel 2 to 0xD4), so there are at most 15 colours and the palette must keep every one
// exactly.
TEST(Writers, PcxKeepsAFewColoursExactlyAndWritesAnEightBitPalette) {
    vic::CVicImage img;
    ASSERT_EQ(vic::AllocImage(img, 5, 3, 24), vic::VIC_OK);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            img.Row(y)[3 * x + (x + y) % 3] = std::uint8_t(0xC0 + x * 10);
    std::vector<std::uint8_t> out;
    ASSERT_EQ(vic::SaveToMemory(vic::IMG_PCX, img, 0, out), vic::VIC_OK);
    // A 128-byte header plus a trailing palette of 769 bytes (one marker byte and 256 three-byte
    // entries) sets the smallest possible size.
    ASSERT_GT(out.size(), 128u + 769u);
    EXPECT_EQ(out[3], 8);                   // bits per pixel
    EXPECT_EQ(out[65], 1);                  // one plane
    EXPECT_EQ(out[out.size() - 769], 0x0C); // palette marker
    int rc = -1;
    EXPECT_EQ(MaxDiff(Decode(vic::IMG_PCX, out, &rc), ToRgb(img)), 0);
}

// Each of the three calls below fails in a different way (an empty image, quality 0 for JPG while
// PNG accepted it above, and a parent folder that does not exist), and afterwards the old file
// must be byte-for-byte unchanged with no stray file beside it.
TEST(Writers, AFailedSaveLeavesTheOldFileAlone) {
    CTempDir dir;
    const fs::path path = dir / "keep.png";
    ASSERT_EQ(vic::SaveFile(vic::IMG_PNG, path.c_str(), Gradient(8, 8), 0), vic::VIC_OK);
    const Bytes before = ReadAll(path);

    vic::CVicImage empty;
    EXPECT_EQ(vic::SaveFile(vic::IMG_PNG, path.c_str(), empty, 0), vic::VIC_BAD_ARGUMENT);
    EXPECT_EQ(vic::SaveFile(vic::IMG_JPG, path.c_str(), Gradient(8, 8), 0), vic::VIC_BAD_ARGUMENT);
    EXPECT_EQ(vic::SaveFile(vic::IMG_PNG, (dir / "missing/x.png").c_str(), Gradient(8, 8), 0),
              vic::VIC_WRITE_FAILED);
    EXPECT_FALSE(vic::LastDetail().empty());
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(dir.Count(), 1u);

    // Saving again replaces the file whole, keeping its permissions.
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(vic::SaveFile(vic::IMG_PNG, path.c_str(), Gradient(9, 9), 0), vic::VIC_OK);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the permission bits are compared, so the file-type bits are masked off.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.Count(), 1u);
}

// Root skips permission checks, so the test cannot see the refusal when run as root.
TEST(Writers, WriteProtectedFileOrFolderGivesMinusTen) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    CTempDir dir;
    const fs::path path = dir / "ro.bmp";
    ASSERT_EQ(vic::SaveFile(vic::IMG_BMP, path.c_str(), Gradient(4, 4), 1), vic::VIC_OK);
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(vic::SaveFile(vic::IMG_BMP, path.c_str(), Gradient(5, 5), 1),
              vic::VIC_WRITE_PROTECTED);
    ::chmod(dir.Path().c_str(), 0555);
    EXPECT_EQ(vic::SaveFile(vic::IMG_BMP, (dir / "new.bmp").c_str(), Gradient(5, 5), 1),
              vic::VIC_WRITE_PROTECTED);
}

namespace {

// Uses libpng's simplified API twice: a first call with a null buffer only stores the needed size
// in n, and the second call writes into a buffer of that size. A row stride of 0 makes libpng work
// out packed rows from the width and format, and the colour map is used only by the colormap
// formats.
Bytes WritePngSimple(std::uint32_t uFormat, int w, int h, const void* pPixels,
                     const void* pColourMap = nullptr, int nColours = 0) {
    // The struct must be zeroed so that the opaque pointer is null before a write call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = uFormat;
    image.colormap_entries = png_uint_32(nColours);
    png_alloc_size_t n = 0;
    png_image_write_to_memory(&image, nullptr, &n, 0, pPixels, 0, pColourMap);
    Bytes out(n);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &n, 0, pPixels, 0, pColourMap));
    // The second call may report fewer bytes than the first estimate, so the buffer is cut to the
    // real length.
    out.resize(n);
    return out;
}

} // namespace

// Expected colours are written as 0xRRGGBB, and pixel i is read at column i % 2, row i / 2.
TEST(Png, ColourTypesDepthsAndAlpha) {
    const std::uint8_t grey[] = {0, 255, 128, 64};
    const std::uint8_t rgba[] = {255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 128, 10, 20, 30, 255};
    const std::uint16_t grey16[] = {0, 65535, 0x8080, 0x1234};
    const std::uint8_t idx[] = {0, 1, 2, 1};
    const std::uint8_t cmap[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    struct {
        const char* pszName;
        Bytes data;
        int iBpp;
        std::vector<std::uint32_t> vExpected;
    } cases[] = {
        {"grey", WritePngSimple(PNG_FORMAT_GRAY, 2, 2, grey), 8, {0, 0xFFFFFF, 0x808080, 0x404040}},
        // Alpha over white: transparent is white, half-transparent blue is light blue.
        {"rgba",
         WritePngSimple(PNG_FORMAT_RGBA, 2, 2, rgba),
         24,
         {0xFFFFFF, 0x00FF00, 0x7F7FFF, 0x0A141E}},
        // 16-bit samples are scaled (rounded) to 8 bits.
        {"grey 16-bit",
         WritePngSimple(PNG_FORMAT_LINEAR_Y, 2, 2, grey16),
         8,
         {0, 0xFFFFFF, 0x808080, 0x121212}},
        // Three colours: written with 2-bit indexes.
        {"palette",
         WritePngSimple(PNG_FORMAT_RGB_COLORMAP, 2, 2, idx, cmap, 3),
         8,
         {0xFF0000, 0x00FF00, 0x0000FF, 0x00FF00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        vic::CFileInfo info;
        ASSERT_EQ(vic::InfoFromMemory(vic::IMG_PNG, c.data.data(), c.data.size(), info), 0);
        EXPECT_EQ(info.iBpp, c.iBpp);
        int rc = -1;
        const CRgb rgb = Decode(vic::IMG_PNG, c.data, &rc);
        ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rgb.Rgb(i % 2, i / 2), c.vExpected[std::size_t(i)]);
    }
}

TEST(Png, TruncatedDecodesWithGreyAndAWarningDamagedIsRefused) {
    // Noise compresses badly, so a cut file holds the first rows only.
    vic::CVicImage img = Noise(64, 64, 1);
    Bytes png;
    ASSERT_EQ(vic::SaveToMemory(vic::IMG_PNG, img, 0, png), vic::VIC_OK);

    int rc = -1;
    const CRgb part =
        Decode(vic::IMG_PNG, Bytes(png.begin(), png.begin() + long(png.size() / 2)), &rc);
    ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
    EXPECT_NE(vic::LastDetail().find("file is incomplete"), std::string::npos);
    const CRgb full = ToRgb(img);
    // Compares the 64 pixels of row 0 at 3 bytes each.
    EXPECT_EQ(std::memcmp(part.At(0, 0), full.At(0, 0), 64 * 3), 0) << "first row intact";
    EXPECT_EQ(part.Rgb(5, 63), 0x808080u) << "missing rows grey";

    // The 8-byte signature and the 25-byte IHDR chunk need 33 bytes, so 30 bytes cuts into the
    // header, and that is refused instead of filled with grey.
    EXPECT_NE(vic::LoadFromMemory(vic::IMG_PNG, png.data(), 30, img), vic::VIC_OK);
    Bytes bad = png;
    bad[bad.size() / 2] ^= 0x55; // inside the image data: CRC no longer matches
    Decode(vic::IMG_PNG, bad, &rc);
    EXPECT_EQ(rc, vic::VIC_CORRUPT);
    EXPECT_NE(vic::LastDetail().find("PNG"), std::string::npos);
}

TEST(Png, SizeOverTheBudgetIsRefusedBeforeDecoding) {
    // The string literal supplies four zero grey pixels for the 2x2 image.
    Bytes png = WritePngSimple(PNG_FORMAT_GRAY, 2, 2, "\0\0\0\0");
    // IHDR width at bytes 16..19; fix its CRC (bytes 29..32).
    png[16] = 0, png[17] = 1, png[18] = 0x11, png[19] = 0x70; // 70000
    // The IHDR CRC covers the 4-byte chunk type and the 13 data bytes, from offset 12 for 17
    // bytes, and is stored big-endian.
    const std::uint32_t crc = std::uint32_t(crc32(0, png.data() + 12, 17));
    png[29] = std::uint8_t(crc >> 24), png[30] = std::uint8_t(crc >> 16);
    png[31] = std::uint8_t(crc >> 8), png[32] = std::uint8_t(crc);
    vic::CFileInfo info;
    // A width of 70000 is over the per-side limit of 65535 that the budget test shows, so the
    // header alone is enough to refuse it.
    EXPECT_EQ(vic::InfoFromMemory(vic::IMG_PNG, png.data(), png.size(), info), vic::VIC_TOO_BIG);
}

namespace {

// Encodes packed rows of w * nComp bytes into memory with libjpeg; px must hold h * w * nComp
// bytes. jpeg_mem_dest allocates the output buffer, which is copied out and then released with
// free.
Bytes WriteJpegRaw(J_COLOR_SPACE cs, int nComp, int w, int h, const std::vector<std::uint8_t>& px) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* pMem = nullptr;
    unsigned long nMem = 0;
    jpeg_mem_dest(&c, &pMem, &nMem);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = nComp;
    // The input colour space has to be set before jpeg_set_defaults, because the defaults depend
    // on it.
    c.in_color_space = cs;
    jpeg_set_defaults(&c);
    // Quality 95, with TRUE forcing baseline-compatible quantisation tables.
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < h; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(px.data() + std::size_t(y * w * nComp));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(pMem, pMem + nMem);
    std::free(pMem);
    return out;
}

} // namespace

TEST(Jpg, GreyAndAdobeCmyk) {
    int rc = -1;
    const Bytes grey = WriteJpegRaw(JCS_GRAYSCALE, 1, 16, 16, std::vector<std::uint8_t>(256, 200));
    vic::CFileInfo info;
    ASSERT_EQ(vic::InfoFromMemory(vic::IMG_JPG, grey.data(), grey.size(), info), vic::VIC_OK);
    EXPECT_EQ(info.iBpp, 8);
    CRgb rgb = Decode(vic::IMG_JPG, grey, &rc);
    ASSERT_EQ(rc, vic::VIC_OK);
    // The grey value of 200 may move by 1 through the lossy coding.
    EXPECT_LE(std::abs(int(rgb.At(3, 3)[0]) - 200), 1);

    // Adobe CMYK is stored inverted: (255, 0, 0, 255) is no cyan, full
    // magenta and yellow, no black: red.
    std::vector<std::uint8_t> cmyk;
    for (int i = 0; i < 256; ++i)
        cmyk.insert(cmyk.end(), {255, 0, 0, 255});
    const Bytes jpg = WriteJpegRaw(JCS_CMYK, 4, 16, 16, cmyk);
    rgb = Decode(vic::IMG_JPG, jpg, &rc);
    ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
    const std::uint8_t* p = rgb.At(5, 5);
    // Red means R is at least 250 while G and B stay at or below 5.
    EXPECT_GE(p[0], 250);
    EXPECT_LE(p[1], 5);
    EXPECT_LE(p[2], 5);
}

TEST(Jpg, TruncatedDecodesWithGreyAndAWarning) {
    Bytes jpg;
    // A 256x256 gradient at quality 90, of which only the first half of the bytes is decoded.
    ASSERT_EQ(vic::SaveToMemory(vic::IMG_JPG, Gradient(256, 256), 90, jpg), vic::VIC_OK);
    int rc = -1;
    const CRgb rgb =
        Decode(vic::IMG_JPG, Bytes(jpg.begin(), jpg.begin() + long(jpg.size() / 2)), &rc);
    ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
    EXPECT_NE(vic::LastDetail().find("file is incomplete"), std::string::npos) << vic::LastDetail();
    // A pixel near the bottom lies in the lost part and must be the grey fill, 128 within 2.
    const std::uint8_t* p = rgb.At(128, 250);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(p[k], 128, 2);

    vic::CVicImage other;
    // A GIF signature must be refused as corrupt, with a detail text that names the cause.
    EXPECT_EQ(vic::LoadFromMemory(vic::IMG_JPG, (const std::uint8_t*)"GIF89a", 6, other),
              vic::VIC_CORRUPT);
    EXPECT_NE(vic::LastDetail().find("not a JPEG"), std::string::npos);
}

TEST(Images, BudgetConversionAndDetail) {
    struct {
        std::int64_t w, h;
        bool bOk;
    } budget[] = {{1, 1, true},         {65535, 1, true},      {65536, 1, false}, {1, 65536, false},
                  {17320, 17320, true}, {17321, 17321, false}, {0, 5, false},     {5, -1, false}};
    for (const auto& b : budget)
        EXPECT_EQ(vic::WithinPixelBudget(b.w, b.h), b.bOk) << b.w << "x" << b.h;

    vic::CVicImage img;
    // The over-budget allocation leaves the image empty and sets a detail text, and the next
    // successful allocation clears that text.
    EXPECT_EQ(vic::AllocImage(img, 65535, 65535, 24), vic::VIC_TOO_BIG);
    EXPECT_TRUE(img.Empty());
    EXPECT_FALSE(vic::LastDetail().empty());
    ASSERT_EQ(vic::AllocImage(img, 3, 2, 8), vic::VIC_OK);
    EXPECT_EQ(vic::LastDetail(), "");
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 8 bits need 3 bytes and round up to 4,
    // and at 24 bits need 9 bytes and round up to 12.
    EXPECT_EQ(img.uStride, 4u);
    img.aPalette[5] = 0x123456;
    img.aPalette[200] = 0xABCDEF;
    img.iPaletteColours = 100; // index 200 is past the palette
    img.Row(0)[0] = 5;
    img.Row(0)[1] = 200;
    vic::CVicImage img24;
    ASSERT_EQ(vic::ConvertTo24(img, img24), vic::VIC_OK);
    EXPECT_EQ(img24.uStride, 12u);
    EXPECT_EQ(ToRgb(img24).Rgb(0, 0), 0x123456u);
    // The index past iPaletteColours converts to black, not to the value stored in the table.
    EXPECT_EQ(ToRgb(img24).Rgb(1, 0), 0u);
}

// The same input reduced twice must give identical bits and palettes, and the error must stay
// within the stated bounds.
TEST(Images, ReductionIsDeterministicAndBounded) {
    const vic::CVicImage img = Gradient(97, 61);
    vic::CVicImage a, b;
    ASSERT_EQ(vic::ReduceTo256(img, a, 256), vic::VIC_OK);
    ASSERT_EQ(vic::ReduceTo256(img, b, 256), vic::VIC_OK);
    EXPECT_EQ(a.vBits, b.vBits);
    EXPECT_EQ(a.aPalette, b.aPalette);
    EXPECT_LE(a.iPaletteColours, 256);
    EXPECT_LE(MeanDiff(ToRgb(a), ToRgb(img)), 4.0);
    EXPECT_LE(MaxDiff(ToRgb(a), ToRgb(img)), 16);

    vic::CVicImage c;
    ASSERT_EQ(vic::ReduceTo256(img, c, 16), vic::VIC_OK);
    EXPECT_LE(c.iPaletteColours, 16);
    // A limit of one colour is refused, while 16 is accepted.
    EXPECT_EQ(vic::ReduceTo256(img, c, 1), vic::VIC_BAD_ARGUMENT);
}
