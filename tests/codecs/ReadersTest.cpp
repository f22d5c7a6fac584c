// The BMP, TGA and PCX readers on small hand-made files: each variant of the
// formats decodes to the expected pixels and depth, and damaged or hostile
// files are refused with a reason (or decoded with a warning) before any
// large allocation.
#include "CodecTestUtil.h"
#include "gdi/Dib.h"

#include <gtest/gtest.h>

using namespace codectest;

namespace {

// Shorthand 0xRRGGBB colours used in palettes and in the expected pixels.
constexpr std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0;

// A BMP file: header of hs bytes (12 = core), masks after a 40-byte header,
// the palette (0xRRGGBB), then the rows exactly as given.
Bytes MakeBmp(std::uint32_t hs, int w, int h, int bits, std::uint32_t comp,
              const std::vector<std::uint32_t>& pal, const Bytes& rows,
              const std::vector<std::uint32_t>& masks = {}, std::uint32_t uClrUsed = 0) {
    Bytes d;
    // A 12-byte core header stores 16-bit width and height and 3-byte palette entries.
    const bool bCore = hs == 12;
    // Masks are written as extra words only after a 40-byte header; longer headers hold them
    // inside the header itself.
    const std::size_t nExtra = (hs == 40 && !masks.empty()) ? masks.size() * 4 : 0;
    // The pixel offset is the 14-byte file header + info header + extra masks + palette; with a
    // 40-byte header and four colours it is 14 + 40 + 16 = 70.
    const std::size_t nOff = 14 + hs + nExtra + pal.size() * (bCore ? 3 : 4);
    Append(d, {'B', 'M'});
    Put32(d, std::uint32_t(nOff + rows.size()));
    Put32(d, 0);
    // Readers find the rows through this offset, not by assuming they follow the palette.
    Put32(d, std::uint32_t(nOff));
    Put32(d, hs);
    if (bCore) {
        Put16(d, unsigned(w));
        Put16(d, unsigned(h));
        Put16(d, 1);
        Put16(d, unsigned(bits));
    } else {
        // A negative h, cast to uint32, stores the two's-complement height that marks rows as
        // top-down.
        Put32(d, std::uint32_t(w));
        Put32(d, std::uint32_t(h));
        Put16(d, 1);
        Put16(d, unsigned(bits));
        // comp is the BMP compression: 0 plain, 1 RLE8, 2 RLE4, 3 bit fields.
        Put32(d, comp);
        Put32(d, std::uint32_t(rows.size()));
        // 2835 pixels per metre, about 72 dpi, in both directions.
        Put32(d, 2835);
        Put32(d, 2835);
        // uClrUsed can declare fewer colours than the bit depth allows, giving a short palette.
        Put32(d, uClrUsed);
        Put32(d, 0);
        // Fills the header past byte 40 in 4-byte words; for headers of 52 bytes or more, the
        // first words are the masks. A 124-byte header gets 21 words: four masks, then zeros.
        for (std::size_t i = 0; i + 40 < hs; i += 4)
            Put32(d, hs >= 52 && (i / 4) < masks.size() ? masks[i / 4] : 0);
        if (nExtra)
            for (std::uint32_t m : masks)
                Put32(d, m);
    }
    for (std::uint32_t c : pal) {
        // Palette entries are stored blue, green, red.
        Append(d, {int(c & 255), int((c >> 8) & 255), int(c >> 16)});
        // Headers other than the core one give each palette entry a fourth, reserved byte.
        if (!bCore) d.push_back(0);
    }
    // The rows go in exactly as given, so the callers supply the padding and the bottom-up order.
    d.insert(d.end(), rows.begin(), rows.end());
    return d;
}

// A TGA file with an optional colour map of raw entry bytes.
Bytes MakeTga(int type, int depth, int w, int h, int desc, const Bytes& pixels, int cmFirst = 0,
              int cmLen = 0, int cmBits = 0, const Bytes& cm = {}) {
    Bytes d;
    // The ID length is 0 and the colour-map type is 1 only when a map is given; type is the TGA
    // image type (1 mapped, 2 true colour, 3 grey, plus 8 for RLE).
    Append(d, {0, cmLen ? 1 : 0, type});
    // The colour-map spec is first entry index, entry count and bits per entry.
    Put16(d, unsigned(cmFirst));
    Put16(d, unsigned(cmLen));
    d.push_back(std::uint8_t(cmBits));
    // The x and y origins are zero.
    Put16(d, 0);
    Put16(d, 0);
    Put16(d, unsigned(w));
    Put16(d, unsigned(h));
    // In the descriptor, 0x20 means top-down rows, 0x10 right-to-left, and the low four bits give
    // the alpha bits (0x28: top-down with 8 alpha bits).
    Append(d, {depth, desc});
    // With no ID field, the colour map directly follows the 18-byte header, and the pixels follow
    // the map.
    d.insert(d.end(), cm.begin(), cm.end());
    d.insert(d.end(), pixels.begin(), pixels.end());
    return d;
}

// A PCX file: 16-colour header palette, then the (already encoded) data and
// an optional 256-colour palette.
Bytes MakePcx(int bits, int planes, int w, int h, int bpl, const Bytes& data,
              const std::vector<std::uint32_t>& pal16 = {},
              const std::vector<std::uint32_t>& pal256 = {}, int encoding = 1) {
    // The 128-byte header starts zeroed, so the minimum x and y stay 0.
    Bytes d(128, 0);
    // PCX marker 0x0A, version 5, and encoding 1 for RLE or 0 for raw bytes.
    d[0] = 0x0A;
    d[1] = 5;
    d[2] = std::uint8_t(encoding);
    d[3] = std::uint8_t(bits);
    // The maximum x and y are stored, little-endian, as w-1 and h-1.
    d[8] = std::uint8_t(w - 1);
    d[9] = std::uint8_t((w - 1) >> 8);
    d[10] = std::uint8_t(h - 1);
    d[11] = std::uint8_t((h - 1) >> 8);
    // The 16-colour palette at offset 16 holds red, green, blue byte triples.
    for (std::size_t i = 0; i < pal16.size(); ++i) {
        d[16 + 3 * i] = std::uint8_t(pal16[i] >> 16);
        d[17 + 3 * i] = std::uint8_t(pal16[i] >> 8);
        d[18 + 3 * i] = std::uint8_t(pal16[i]);
    }
    // The plane count is at offset 65 and the bytes per line per plane are at offsets 66 and 67.
    d[65] = std::uint8_t(planes);
    d[66] = std::uint8_t(bpl);
    d[67] = std::uint8_t(bpl >> 8);
    d.insert(d.end(), data.begin(), data.end());
    // The 256-colour palette comes after the data behind a 0x0C byte, always 256 entries, padded
    // with black.
    if (!pal256.empty()) {
        d.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            std::uint32_t c = i < int(pal256.size()) ? pal256[std::size_t(i)] : 0;
            Append(d, {int(c >> 16), int((c >> 8) & 255), int(c & 255)});
        }
    }
    return d;
}

struct CReadCase {
    const char* pszName;
    int iType;
    Bytes data;
    int iBpp; // what the info call reports
    int iWidth;
    std::vector<std::uint32_t> vExpected; // top-down 0xRRGGBB
};

std::vector<CReadCase> ReadCases() {
    const std::vector<std::uint32_t> pal4 = {R, G, B, W};
    // The 2x2 picture's top row is R G and its bottom row is B W.
    const std::vector<std::uint32_t> picture = {R, G, B, W}; // 2x2: top R G, bottom B W
    std::vector<CReadCase> v;
    // BMP: rows bottom-up, padded to 4 bytes.
    v.push_back({"bmp 1-bit",
                 vic::IMG_BMP,
                 MakeBmp(40, 2, 2, 1, 0, {K, W}, {0x80, 0, 0, 0, 0x40, 0, 0, 0}),
                 8,
                 2,
                 {K, W, W, K}});
    // Rows are bottom-up, so the first row's byte 0x23 gives the bottom row B W, and 0x01 gives
    // the top row R G.
    v.push_back({"bmp 4-bit", vic::IMG_BMP,
                 MakeBmp(40, 2, 2, 4, 0, pal4, {0x23, 0, 0, 0, 0x01, 0, 0, 0}), 8, 2, picture});
    v.push_back({"bmp 8-bit", vic::IMG_BMP, MakeBmp(40, 2, 2, 8, 0, pal4, {2, 3, 0, 0, 0, 1, 0, 0}),
                 8, 2, picture});
    // A height of -2 makes the rows top-down, so they appear in picture order.
    v.push_back({"bmp 8-bit top-down", vic::IMG_BMP,
                 MakeBmp(40, 2, -2, 8, 0, pal4, {0, 1, 0, 0, 2, 3, 0, 0}), 8, 2, picture});
    v.push_back({"bmp 8-bit core header",
                 vic::IMG_BMP,
                 MakeBmp(12, 2, 2, 8, 0, std::vector<std::uint32_t>(256, K), {}),
                 8,
                 2,
                 {}});
    {
        // The core-header case's data and expectations are replaced with a file whose 256
        // three-byte entries start with R G B W.
        std::vector<std::uint32_t> pal(256, K);
        pal[0] = R, pal[1] = G, pal[2] = B, pal[3] = W;
        v.back().data = MakeBmp(12, 2, 2, 8, 0, pal, {2, 3, 0, 0, 0, 1, 0, 0});
        v.back().vExpected = picture;
    }
    // uClrUsed 2 declares only R and G, so index 200 on the second pixel decodes to black.
    v.push_back({"bmp 8-bit index past a short palette is black",
                 vic::IMG_BMP,
                 MakeBmp(40, 2, 1, 8, 0, {R, G}, {1, 200, 0, 0}, {}, 2),
                 8,
                 2,
                 {G, K}});
    // The 555 words, little-endian and bottom row first: 0x001F blue, 0x7FFF white, 0x7C00 red,
    // 0x03E0 green; the info call reports 24 bits.
    v.push_back({"bmp 16-bit 555", vic::IMG_BMP,
                 MakeBmp(40, 2, 2, 16, 0, {}, {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}), 24,
                 2, picture});
    // With the 565 masks, 0xFFFF is white, 0xF800 red and 0x07E0 green.
    v.push_back({"bmp 16-bit 565 bit fields", vic::IMG_BMP,
                 MakeBmp(40, 2, 2, 16, 3, {}, {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07},
                         {0xF800, 0x07E0, 0x001F}),
                 24, 2, picture});
    // Each row is 6 bytes of BGR padded to 8.
    v.push_back({"bmp 24-bit", vic::IMG_BMP,
                 MakeBmp(40, 2, 2, 24, 0, {},
                         {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}),
                 24, 2, picture});
    // The fourth byte of each 32-bit pixel is ignored, because this header has no alpha mask.
    v.push_back({"bmp 32-bit", vic::IMG_BMP,
                 MakeBmp(40, 2, 2, 32, 0, {},
                         {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}),
                 24, 2, picture});
    // V5 header with an alpha mask: the transparent red pixel becomes white.
    v.push_back(
        {"bmp 32-bit V5 alpha over white",
         vic::IMG_BMP,
         MakeBmp(124, 2, 2, 32, 3, {},
                 {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0xFF},
                 {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
         24,
         2,
         {W, G, B, W}});
    // RLE8, 4x3: encoded run, absolute run, end of line, delta, end of bitmap.
    v.push_back({"bmp RLE8",
                 vic::IMG_BMP,
                 MakeBmp(40, 4, 3, 8, 1, pal4,
                         {4, 0, 0, 0, 0, 3, 1, 2, 1, 0, 1, 0, 0, 0, 0, 2, 2, 0, 2, 2, 0, 1}),
                 24,
                 4,
                 {K, K, B, B, G, B, G, R, R, R, R, R}});
    // RLE4: a run of 4 pixels alternating nibbles 1 and 2 gives G B G B, then 0,1 ends the bitmap.
    v.push_back({"bmp RLE4",
                 vic::IMG_BMP,
                 MakeBmp(40, 4, 1, 4, 2, pal4, {4, 0x12, 0, 1}),
                 24,
                 4,
                 {G, B, G, B}});

    // TGA.
    const Bytes bgrBottomUp = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0};
    // The BGR bytes are top row red, green, then bottom row blue, white.
    const Bytes bgrTopDown = {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF};
    // Descriptor 0 means bottom-up, so the bottom row B W comes first in the bytes.
    v.push_back({"tga 24-bit bottom-up", vic::IMG_TGA, MakeTga(2, 24, 2, 2, 0, bgrBottomUp), 24, 2,
                 picture});
    v.push_back({"tga 24-bit top-down", vic::IMG_TGA, MakeTga(2, 24, 2, 2, 0x20, bgrTopDown), 24, 2,
                 picture});
    // Adding 0x10 mirrors each row: G R on top, W B below.
    v.push_back({"tga 24-bit right-to-left",
                 vic::IMG_TGA,
                 MakeTga(2, 24, 2, 2, 0x30, bgrTopDown),
                 24,
                 2,
                 {G, R, W, B}});
    // The 1-5-5-5 words: 0x7C00 red, 0x03E0 green, 0x001F blue, 0x7FFF white.
    v.push_back({"tga 16-bit", vic::IMG_TGA,
                 MakeTga(2, 16, 2, 2, 0x20, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}), 24,
                 2, picture});
    // In BGRA, red with alpha 0 becomes white, and black at alpha 0x80 becomes 255 * 127/255 =
    // 127, which is 0x7F7F7F.
    v.push_back({"tga 32-bit alpha over white",
                 vic::IMG_TGA,
                 MakeTga(2, 32, 2, 2, 0x28,
                         {0, 0, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0x80}),
                 24,
                 2,
                 {W, G, B, 0x7F7F7F}});
    // Type 3 stores a single grey byte per pixel.
    v.push_back({"tga 8-bit grey",
                 vic::IMG_TGA,
                 MakeTga(3, 8, 2, 2, 0x20, {0, 255, 128, 64}),
                 8,
                 2,
                 {K, W, 0x808080, 0x404040}});
    // Colour map starting at entry 1: index 0 is off the map and black.
    const Bytes cm24 = {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0};
    // The map's three BGR entries are red, green and blue at indices 1 to 3.
    v.push_back({"tga colour-mapped, first entry 1",
                 vic::IMG_TGA,
                 MakeTga(1, 8, 2, 2, 0x20, {1, 2, 3, 0}, 1, 3, 24, cm24),
                 8,
                 2,
                 {R, G, B, K}});
    // The 16-bit map entries are 0x7C00 red and 0x001F blue.
    v.push_back({"tga colour map of 16-bit entries",
                 vic::IMG_TGA,
                 MakeTga(1, 8, 2, 1, 0x20, {0, 1}, 0, 2, 16, {0x00, 0x7C, 0x1F, 0x00}),
                 8,
                 2,
                 {R, B}});
    // RLE: a run of three crosses from the first row into the second.
    v.push_back({"tga RLE 24-bit crossing rows",
                 vic::IMG_TGA,
                 MakeTga(10, 24, 2, 2, 0x20, {0x82, 0, 0, 0xFF, 0x00, 0xFF, 0xFF, 0xFF}),
                 24,
                 2,
                 {R, R, R, W}});
    // 0x81 is a run packet repeating index 1 twice (R R); 0x01 is a raw packet of two indices, 2
    // and 3 (G B).
    v.push_back({"tga RLE colour-mapped",
                 vic::IMG_TGA,
                 MakeTga(9, 8, 2, 2, 0x20, {0x81, 1, 0x01, 2, 3}, 1, 3, 24, cm24),
                 8,
                 2,
                 {R, R, G, B}});
    // 0x83 repeats the grey value 255 four times, filling the 2x2 image.
    v.push_back({"tga RLE grey",
                 vic::IMG_TGA,
                 MakeTga(11, 8, 2, 2, 0x20, {0x83, 255}),
                 8,
                 2,
                 {W, W, W, W}});

    // PCX: runs may continue into the next line.
    v.push_back({"pcx 8-bit run across lines",
                 vic::IMG_PCX,
                 MakePcx(8, 1, 2, 2, 2, {0xC3, 1, 2}, {}, {K, G, B}),
                 8,
                 2,
                 {G, G, G, B}});
    // Bytes below 0xC0 are literals, and with no palette an 8-bit value is read as grey.
    v.push_back({"pcx 8-bit without palette is grey",
                 vic::IMG_PCX,
                 MakePcx(8, 1, 2, 1, 2, {0x40, 0x80}),
                 8,
                 2,
                 {0x404040, 0x808080}});
    // Each line holds the red, green, then blue plane, 2 bytes each; 0xC1 0xFF is a run of one
    // 0xFF, so red is FF 00 and green is 00 FF.
    v.push_back({"pcx 24-bit planes",
                 vic::IMG_PCX,
                 MakePcx(8, 3, 2, 1, 2, {0xC1, 0xFF, 0, 0, 0xC1, 0xFF, 0, 0}),
                 24,
                 2,
                 {R, G}});
    // 0xA0 is bits 1010, read as white, black, white, black; bytes per line is 2 even though 4
    // pixels need only one.
    v.push_back({"pcx 1-bit", vic::IMG_PCX, MakePcx(1, 1, 4, 1, 2, {0xA0, 0}), 8, 4, {W, K, W, K}});
    // Four 1-bit planes form a 4-bit index: pixel 0 has only plane 0 set (index 1, R), pixel 1
    // only plane 1 (index 2, G).
    v.push_back({"pcx 4-bit planar",
                 vic::IMG_PCX,
                 MakePcx(1, 4, 2, 1, 2, {0x80, 0, 0x40, 0, 0, 0, 0, 0}, {K, R, G}),
                 8,
                 2,
                 {R, G}});
    // Eight colours in three bit planes (found by fuzzing: read as 24-bit planes).
    v.push_back({"pcx 1-bit 3 planes",
                 vic::IMG_PCX,
                 MakePcx(1, 3, 2, 1, 2, {0x80, 0, 0x40, 0, 0xC0, 0}, {K, K, K, K, K, R, G}, {}, 0),
                 8,
                 2,
                 {R, G}});
    // 0x12 packs indices 1 and 2 into one byte, giving R and G from the header palette.
    v.push_back({"pcx 4-bit packed",
                 vic::IMG_PCX,
                 MakePcx(4, 1, 2, 1, 2, {0x12, 0}, {K, R, G}),
                 8,
                 2,
                 {R, G}});
    // With encoding 0 the bytes are read raw, so 1 and 2 are indices into the 256-colour palette.
    v.push_back({"pcx uncompressed",
                 vic::IMG_PCX,
                 MakePcx(8, 1, 2, 1, 2, {1, 2}, {}, {K, G, B}, 0),
                 8,
                 2,
                 {G, B}});
    return v;
}

} // namespace

TEST(Readers, DecodeEachVariant) {
    for (const CReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.pszName);
        vic::CFileInfo info;
        // The info call must succeed and report the expected depth before any decode is tried.
        ASSERT_EQ(vic::InfoFromMemory(c.iType, c.data.data(), c.data.size(), info), vic::VIC_OK)
            << vic::LastDetail();
        EXPECT_EQ(info.iBpp, c.iBpp);
        int rc = -1;
        CRgb rgb = Decode(c.iType, c.data, &rc);
        ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
        EXPECT_EQ(vic::LastDetail(), "");
        ASSERT_EQ(rgb.iWidth, c.iWidth);
        // The pixel count must equal the expected list, which also checks the height.
        ASSERT_EQ(std::size_t(rgb.iWidth * rgb.iHeight), c.vExpected.size());
        for (int y = 0; y < rgb.iHeight; ++y)
            for (int x = 0; x < rgb.iWidth; ++x)
                EXPECT_EQ(rgb.Rgb(x, y), c.vExpected[std::size_t(y * rgb.iWidth + x)])
                    << "pixel " << x << "," << y;
    }
}

TEST(Readers, LoadIntoA24BitImageExpandsThePalette) {
    // The image-file layer may allocate 24 bits for any file.
    const Bytes bmp = MakeBmp(40, 2, 1, 8, 0, {R, G}, {1, 0, 0, 0});
    vic::CVicImage img;
    // The image is allocated at 24 bits beforehand, so the load has to expand the palette indices
    // into RGB.
    ASSERT_EQ(vic::AllocImage(img, 2, 1, 24), vic::VIC_OK);
    ASSERT_EQ(vic::LoadFromMemory(vic::IMG_BMP, bmp.data(), bmp.size(), img), vic::VIC_OK);
    EXPECT_EQ(ToRgb(img).Rgb(0, 0), G);
    EXPECT_EQ(ToRgb(img).Rgb(1, 0), R);
}

namespace {

struct CBadCase {
    const char* pszName;
    int iType;
    Bytes data;
    int iRc;
    const char* pszDetail; // part of LastDetail
};

// b is taken by value, so the shortened copy does not touch the caller's bytes.
Bytes Cut(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

std::vector<CBadCase> BadCases() {
    // 16 zero bytes stand in for rows that are too short for any of the sizes declared below.
    const Bytes rows24(16, 0);
    std::vector<CBadCase> v;
    // The 54-byte headers plus only 6 of the 16 row bytes fit in 60.
    v.push_back({"bmp short file", vic::IMG_BMP, Cut(MakeBmp(40, 2, 2, 24, 0, {}, rows24), 60),
                 vic::VIC_TRUNCATED, "too short"});
    // 60000 x 4000 at 32 bits declares 960 MB of rows in a 70-byte file.
    v.push_back({"bmp huge size, tiny file", vic::IMG_BMP,
                 MakeBmp(40, 60000, 4000, 32, 0, {}, rows24), vic::VIC_TRUNCATED, "too short"});
    // 70000 pixels is wider than the 65535 limit per side.
    v.push_back({"bmp over 65535 a side", vic::IMG_BMP, MakeBmp(40, 70000, 1, 24, 0, {}, rows24),
                 vic::VIC_TOO_BIG, "too large"});
    // 20000 x 20000 is 400 million pixels.
    v.push_back({"bmp over 300 megapixels", vic::IMG_BMP,
                 MakeBmp(40, 20000, 20000, 24, 0, {}, rows24), vic::VIC_TOO_BIG, "too large"});
    // The height 0x80000000 is INT_MIN, a size with no positive int counterpart.
    v.push_back({"bmp height INT_MIN", vic::IMG_BMP,
                 MakeBmp(40, 2, int(0x80000000u), 24, 0, {}, rows24), vic::VIC_TOO_BIG,
                 "too large"});
    v.push_back({"bmp zero width", vic::IMG_BMP, MakeBmp(40, 0, 2, 24, 0, {}, rows24),
                 vic::VIC_CORRUPT, "width"});
    v.push_back({"bmp negative width", vic::IMG_BMP, MakeBmp(40, -2, 2, 24, 0, {}, rows24),
                 vic::VIC_CORRUPT, "width"});
    v.push_back({"bmp 7 bits", vic::IMG_BMP, MakeBmp(40, 2, 2, 7, 0, {}, rows24),
                 vic::VIC_UNSUPPORTED, "bits"});
    // 64 zero bytes, with no BM signature.
    v.push_back({"bmp no signature", vic::IMG_BMP, Bytes(64, 0), vic::VIC_CORRUPT, "BM"});
    // A run of 3 pixels in a row only 2 wide.
    v.push_back({"bmp RLE run past the row", vic::IMG_BMP,
                 MakeBmp(40, 2, 2, 8, 1, {R}, {3, 0, 0, 1}), vic::VIC_CORRUPT,
                 "past the end of the row"});
    // 0,2 is a delta of 0 right and 5 up, which leaves the 2-row image.
    v.push_back({"bmp RLE delta past the image", vic::IMG_BMP,
                 MakeBmp(40, 2, 2, 8, 1, {R}, {0, 2, 0, 5, 1, 0, 0, 1}), vic::VIC_CORRUPT,
                 "past the end of the image"});
    // A 256-entry palette needs 1024 bytes after the 54-byte header, but the file is cut at 200.
    v.push_back({"bmp colour table past the end", vic::IMG_BMP,
                 Cut(MakeBmp(40, 2, 2, 8, 0, std::vector<std::uint32_t>(256, K), {}), 200),
                 vic::VIC_TRUNCATED, "colour table"});
    // 0x84 repeats one pixel 5 times in a 4-pixel image.
    v.push_back({"tga RLE packet past the image", vic::IMG_TGA,
                 MakeTga(10, 24, 2, 2, 0, {0x84, 0, 0, 0}), vic::VIC_CORRUPT,
                 "past the end of the image"});
    // A 2x2 24-bit image needs 12 bytes; only 3 are given.
    v.push_back({"tga raw data short", vic::IMG_TGA, MakeTga(2, 24, 2, 2, 0, {1, 2, 3}),
                 vic::VIC_TRUNCATED, "too short"});
    // Type 1 needs a colour map, but cmLen 0 writes none.
    v.push_back({"tga colour-mapped without a map", vic::IMG_TGA,
                 MakeTga(1, 8, 2, 2, 0, {0, 0, 0, 0}), vic::VIC_CORRUPT, "colour map"});
    v.push_back(
        {"tga zero width", vic::IMG_TGA, MakeTga(2, 24, 0, 2, 0, {}), vic::VIC_CORRUPT, "size"});
    v.push_back({"tga unknown type", vic::IMG_TGA, MakeTga(5, 24, 2, 2, 0, {}),
                 vic::VIC_UNSUPPORTED, "type"});
    // 10 bytes are fewer than the 18-byte TGA header.
    v.push_back({"tga header only", vic::IMG_TGA, Bytes(10, 0), vic::VIC_TRUNCATED, "too short"});
    // 8 pixels at 8 bits need 8 bytes per line; the header says 1.
    v.push_back({"pcx bytes per line too small", vic::IMG_PCX, MakePcx(8, 1, 8, 1, 1, {0, 0}),
                 vic::VIC_CORRUPT, "bytes per line"});
    // The first byte is 1, not the 0x0A marker.
    v.push_back({"pcx not a pcx", vic::IMG_PCX, Bytes(200, 1), vic::VIC_CORRUPT, "not a PCX"});
    // 8 bits in 2 planes is not one of the supported layouts.
    v.push_back({"pcx unsupported planes", vic::IMG_PCX, MakePcx(8, 2, 2, 1, 2, {0, 0, 0, 0}),
                 vic::VIC_UNSUPPORTED, "plane"});
    // Raw 4x4 data needs 16 bytes; 2 are given.
    v.push_back({"pcx raw data short", vic::IMG_PCX, MakePcx(8, 1, 4, 4, 4, {1, 2}, {}, {}, 0),
                 vic::VIC_TRUNCATED, "too short"});
    return v;
}

} // namespace

TEST(Readers, RefuseDamagedFilesWithAReason) {
    for (const CBadCase& c : BadCases()) {
        SCOPED_TRACE(c.pszName);
        vic::CVicImage img;
        EXPECT_EQ(vic::LoadFromMemory(c.iType, c.data.data(), c.data.size(), img), c.iRc);
        // Each refusal must carry a reason in LastDetail containing the expected words.
        EXPECT_NE(vic::LastDetail().find(c.pszDetail), std::string::npos) << vic::LastDetail();
    }
}

TEST(Readers, RunLengthDataEndingEarlyDecodesWithAWarning) {
    struct {
        const char* pszName;
        int iType;
        Bytes data;
        std::vector<std::uint32_t> vExpected;
    } cases[] = {
        // First row decoded, the rest missing: black.
        {"bmp RLE8", vic::IMG_BMP, MakeBmp(40, 2, 2, 8, 1, {R, G}, {2, 1, 0, 0}), {K, K, G, G}},
        {"bmp RLE8 ended before the last row",
         vic::IMG_BMP,
         MakeBmp(40, 2, 2, 8, 1, {R, G}, {2, 1, 0, 1}),
         {K, K, G, G}},
        {"tga RLE", vic::IMG_TGA, MakeTga(10, 24, 2, 2, 0x20, {0x81, 0, 0, 0xFF}), {R, R, K, K}},
        {"pcx RLE", vic::IMG_PCX, MakePcx(8, 3, 2, 2, 2, {0xC2, 0xFF}), {R, R, K, K}},
    };
    // Each case decodes its first row and then runs out of data; rows that are never reached must
    // be black, and the decode must still return VIC_OK with the warning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        int rc = -1;
        CRgb rgb = Decode(c.iType, c.data, &rc);
        ASSERT_EQ(rc, vic::VIC_OK) << vic::LastDetail();
        EXPECT_NE(vic::LastDetail().find("file is incomplete"), std::string::npos);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rgb.Rgb(i % 2, i / 2), c.vExpected[std::size_t(i)]);
    }
}

TEST(Dib, PackedDibRoundTripAndRefusals) {
    // 3x2 rows padded to 12 bytes.
    Bytes rows(24, 0);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = std::uint8_t(i * 7);
    // The rows are 3 pixels * 3 bytes = 9, padded to a 12-byte stride.
    CDibBytes dib = gdi::MakeDib24(3, 2, rows.data(), 12);
    // A packed DIB is a 40-byte header followed by the pixels, with no file header.
    ASSERT_EQ(dib.size(), 40u + 24u);
    gdi::CDibInfo info;
    std::string szError;
    ASSERT_TRUE(gdi::ParseDib(dib.data(), dib.size(), info, szError)) << szError;
    EXPECT_EQ(info.iWidth, 3);
    EXPECT_EQ(info.iHeight, 2);
    // The output is prefilled with 0xEE; only the 9 pixel bytes of each row are compared, never
    // the padding.
    Bytes out(24, 0xEE);
    ASSERT_TRUE(gdi::DecodeDibTo24(info, out.data(), 12, szError)) << szError;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(out[std::size_t(y * 12 + x)], rows[std::size_t(y * 12 + x)]);

    // One byte short of the declared pixels must be refused as too short.
    EXPECT_FALSE(gdi::ParseDib(dib.data(), dib.size() - 1, info, szError));
    EXPECT_NE(szError.find("too short"), std::string::npos);
    // 8 bytes cannot even hold the 40-byte header.
    EXPECT_FALSE(gdi::ParseDib(dib.data(), 8, info, szError));
    // A zero width makes MakeDib24 return no bytes at all.
    EXPECT_TRUE(gdi::MakeDib24(0, 2, rows.data(), 12).empty());
}
