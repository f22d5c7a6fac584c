// The image surface: layout, constructions, BMP and TGA files, cache reads,
// scaling and rotation.
#include "imaging/DADC.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Returns the whole file as bytes; a missing file gives an empty vector because the stream yields
// nothing.
std::vector<unsigned char> ReadAll(const std::string& szPath) {
    std::ifstream in(szPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A surface whose pixel (x, y) has red x, green y and blue 7.
std::unique_ptr<CDADC> Gradient(int w, int h) {
    // Each pixel's colour encodes its own position, which lets tests tell where a pixel ended up.
    // Coordinates fit in a colour channel only up to 255.
    auto p = std::make_unique<CDADC>(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->GetDC()->SetPixel(x, y, RGB(x, y, 7));
    return p;
}

} // namespace

// Rows of 3-byte pixels are rounded up to 4 bytes: width 1 gives 3 bytes, rounded to 4; width 5
// gives 15, rounded to 16, times 2 rows makes 32. A positive biHeight means the bottom row is
// stored first.
TEST(Dadc, LayoutOfNewSurfaces) {
    struct {
        int w, h;
        unsigned uStride, uBytes;
    } aCases[] = {{1, 1, 4, 4}, {5, 2, 16, 32}, {4, 3, 12, 36}};
    for (const auto& c : aCases) {
        CDADC d(SIZE{c.w, c.h});
        ASSERT_TRUE(d.IsValid());
        EXPECT_EQ(d.Stride(), c.uStride);
        EXPECT_EQ(d.ImageBytes(), c.uBytes);
        EXPECT_EQ(d.Row(c.h - 1), d.Bits()); // bottom row first in memory
        EXPECT_EQ(d.InfoHeader().bmiHeader.biHeight, c.h);
        for (unsigned i = 0; i < c.uBytes; ++i)
            ASSERT_EQ(d.Bits()[i], 0) << "new surfaces are black";
    }
    // Pixels are stored blue, green, red, so the first byte of row 0 is blue 30.
    CDADC coloured(3, 2, RGB(10, 20, 30));
    EXPECT_EQ(coloured.GetDC()->GetPixel(2, 1), RGB(10, 20, 30));
    EXPECT_EQ(coloured.Row(0)[0], 30); // blue first
}

// Zero or negative sizes leave an invalid 0 by 0 surface, and each one posts a message with the
// fixed prefix.
TEST(Dadc, StrangeSizesGiveAnEmptySurfaceAndTheError) {
    CScopedSink sink;
    for (SIZE sz : {SIZE{0, 5}, SIZE{5, 0}, SIZE{-3, 4}}) {
        CDADC d(sz);
        EXPECT_FALSE(d.IsValid());
        EXPECT_EQ(d.Size(), (SIZE{0, 0}));
        const auto texts = sink.TakeTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].rfind("CDADC::ConstructForSize() strange\nsizes : ", 0), 0u);
    }
}

// The arguments are left, top, right and bottom: 6 − 2 = 4 wide, 5 − 3 = 2 high, starting at
// source pixel (2, 3). In the edge case left −4 becomes 0, and right and bottom at the source's
// size each drop one, giving 9 by 7.
TEST(Dadc, SelectionIsClampedAndCopied) {
    auto src = Gradient(10, 8);
    CDADC sel(*src, 2, 3, 6, 5);
    EXPECT_EQ(sel.Size(), (SIZE{4, 2}));
    EXPECT_EQ(sel.GetDC()->GetPixel(0, 0), RGB(2, 3, 7));
    // A right edge at the source width loses one column; a negative left is 0.
    CDADC edge(*src, -4, 0, 10, 8);
    EXPECT_EQ(edge.Size(), (SIZE{9, 7}));
    EXPECT_EQ(edge.GetDC()->GetPixel(8, 6), RGB(8, 6, 7));
    CDADC copy(*src);
    EXPECT_EQ(std::memcmp(copy.Bits(), src->Bits(), src->ImageBytes()), 0);
}

// A 1 by 1 BMP is the 54-byte header plus one 3-byte row padded to 4, making 58 bytes. A 5 by 3
// image gives BMP rows of 15 bytes padded to 16, and TGA rows of 15 unpadded. TGA descriptor byte
// 17 is 0x20, the top-left origin flag.
TEST(Dadc, BmpAndTgaFilesHoldTheSamePixels) {
    CTempDir dir;
    CDADC one(SIZE{1, 1});
    ASSERT_TRUE(one.WriteBmpFile(dir.File("one.bmp").c_str()));
    EXPECT_EQ(ReadAll(dir.File("one.bmp")).size(), 58u);

    auto img = Gradient(5, 3);
    ASSERT_TRUE(img->WriteImageFile(dir.File("g.BMP").c_str()));
    ASSERT_TRUE(img->SaveAsUncompressedTGA(dir.File("g.tga").c_str()));
    const auto bmp = ReadAll(dir.File("g.BMP"));
    const auto tga = ReadAll(dir.File("g.tga"));
    ASSERT_EQ(bmp.size(), 54u + 16 * 3);
    ASSERT_EQ(tga.size(), 18u + 15 * 3);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[17], 0x20);
    // TGA rows run top-down without padding; BMP rows bottom-up, padded.
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(&tga[18 + y * 15], &bmp[54 + (2 - y) * 16], 15), 0) << y;

    // A wrong extension, an empty name and a name with no extension each return false and post
    // their own message, in that order.
    CScopedSink sink;
    EXPECT_FALSE(img->SaveAsUncompressedTGA(dir.File("g.png").c_str()));
    EXPECT_FALSE(img->SaveAsUncompressedTGA(""));
    EXPECT_FALSE(img->WriteImageFile(dir.File("noext").c_str()));
    EXPECT_EQ(sink.TakeTexts(),
              (std::vector<std::string>{"SaveAsUncompressedTGA, but name is not TGA",
                                        "SaveAsUncompressedTGA, empty or null filename",
                                        "WriteImageFile has no extension:\n<" + dir.File("noext") +
                                            ">"}));
}

// Writing an empty surface fails without touching the existing file's bytes. Writing into a
// missing folder fails, and keep.bmp remains in the folder.
TEST(Dadc, FailedWriteLeavesTheOldFileAlone) {
    CTempDir dir;
    const std::string szPath = dir.File("keep.bmp");
    auto img = Gradient(4, 4);
    ASSERT_TRUE(img->WriteBmpFile(szPath.c_str()));
    const auto before = ReadAll(szPath);
    CScopedSink sink;
    CDADC empty;
    EXPECT_FALSE(empty.WriteBmpFile(szPath.c_str()));
    EXPECT_EQ(ReadAll(szPath), before);
    EXPECT_FALSE(img->WriteBmpFile(dir.File("missing/folder.bmp").c_str()));
    EXPECT_EQ(std::filesystem::directory_iterator(dir.Path())->path().filename(), "keep.bmp");
}

// Reading succeeds only into a surface of exactly the file's size. A file cut to 70 bytes holds 16
// of its 80 pixel bytes (4 rows of 18 padded to 20), so it fails like a missing file, and the
// target keeps its colour.
TEST(Dadc, ReadBitmapFileIntoChecksSizeAndDamage) {
    CTempDir dir;
    auto img = Gradient(6, 4);
    const std::string szPath = dir.File("cache.bmp");
    ASSERT_TRUE(img->WriteBmpFile(szPath.c_str()));

    CDADC same(SIZE{6, 4});
    EXPECT_TRUE(same.ReadBitmapFileInto(szPath.c_str()));
    EXPECT_EQ(std::memcmp(same.Bits(), img->Bits(), img->ImageBytes()), 0);

    CDADC wider(SIZE{7, 4}), taller(SIZE{6, 5});
    EXPECT_FALSE(wider.ReadBitmapFileInto(szPath.c_str()));
    EXPECT_FALSE(taller.ReadBitmapFileInto(szPath.c_str()));

    // A cache file cut short is a miss, and the surface keeps its pixels.
    auto bytes = ReadAll(szPath);
    std::ofstream(dir.File("short.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), 70);
    CDADC target(6, 4, RGB(1, 2, 3));
    EXPECT_FALSE(target.ReadBitmapFileInto(dir.File("short.bmp").c_str()));
    EXPECT_FALSE(target.ReadBitmapFileInto(dir.File("absent.bmp").c_str()));
    EXPECT_EQ(target.GetDC()->GetPixel(5, 3), RGB(1, 2, 3));
}

TEST(Dadc, ScaledAndThumbnailSizes) {
    CScopedSink sink;
    CDADC wide(SIZE{400, 100});
    auto thumb = CDADC::CreateThumbnailCDADC(&wide, 100);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->Size(), (SIZE{100, 25}));
    auto tiny = CreateScaledDADC(0.001, &wide);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->Size(), (SIZE{1, 1}));
    auto half = CreateScaledDADC(0.5, Gradient(5, 3).get());
    EXPECT_EQ(half->Size(), (SIZE{3, 2})); // 2.5 and 1.5 round away from zero
    EXPECT_FALSE(CreateScaledDADC(1.0, nullptr));
    EXPECT_FALSE(CDADC::CreateThumbnailCDADC(nullptr, 100));
}

// The DIB round trip keeps the size, and a border of 0 copies the pixels exactly. A border of 10
// adds 5 pixels per side: red fills 0–4, and source (0, 0) lands at (5, 5). An empty DIB yields
// null and one message.
TEST(Dadc, BorderedCopyOfADib) {
    auto img = Gradient(30, 40);
    const CDibBytes dib = DADCToDib(*img);
    EXPECT_EQ(GetDibSize(dib), (SIZE{30, 40}));
    auto plain = CDADC::CreateBitmapDADC(dib, 0, RGB(255, 0, 0));
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::memcmp(plain->Bits(), img->Bits(), img->ImageBytes()), 0);
    auto framed = CDADC::CreateBitmapDADC(dib, 10, RGB(255, 0, 0)); // 10% of 50 = 5
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->Size(), (SIZE{40, 50}));
    EXPECT_EQ(framed->GetDC()->GetPixel(4, 4), RGB(255, 0, 0));
    EXPECT_EQ(framed->GetDC()->GetPixel(5, 5), RGB(0, 0, 7));
    EXPECT_EQ(framed->GetDC()->GetPixel(34, 44), RGB(29, 39, 7));
    CScopedSink sink;
    EXPECT_FALSE(CDADC::CreateBitmapDADC(CDibBytes{}, 0, 0));
    EXPECT_EQ(sink.TakeTexts(), std::vector<std::string>{"CDADC::CBC: Bad DIB handle"});
}

// On the 3 by 2 gradient, 90° moves the top-left pixel to (1, 0) of a 2 by 3 result. −90 equals
// 270 and 450 equals 90. Comparing the sorted pixel lists proves each quarter turn loses and
// duplicates nothing.
TEST(Dadc, QuarterTurnsArePermutationsAndPositiveIsClockwise) {
    auto img = Gradient(3, 2);
    struct {
        double dAngle;
        SIZE sz;
        int x, y; // where the source's top-left pixel ends up
    } aCases[] = {{0, {3, 2}, 0, 0},   {90, {2, 3}, 1, 0},  {180, {3, 2}, 2, 1},
                  {270, {2, 3}, 0, 2}, {-90, {2, 3}, 0, 2}, {450, {2, 3}, 1, 0}};
    for (const auto& c : aCases) {
        auto r = CreateRotatedDADC(img.get(), c.dAngle, RGB(255, 255, 255));
        ASSERT_TRUE(r) << c.dAngle;
        EXPECT_EQ(r->Size(), c.sz) << c.dAngle;
        EXPECT_EQ(r->GetDC()->GetPixel(c.x, c.y), RGB(0, 0, 7)) << c.dAngle;
        std::vector<COLORREF> vIn, vOut;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                vIn.push_back(img->GetDC()->GetPixel(x, y));
        for (int y = 0; y < r->Height(); ++y)
            for (int x = 0; x < r->Width(); ++x)
                vOut.push_back(r->GetDC()->GetPixel(x, y));
        std::sort(vIn.begin(), vIn.end());
        std::sort(vOut.begin(), vOut.end());
        EXPECT_EQ(vIn, vOut) << c.dAngle;
    }
    // At 30° the corners the rotated picture does not cover take the background green, and the
    // middle pixel stays near the source's middle colour of red 50, green 25.
    auto tilted = CreateRotatedDADC(Gradient(100, 50).get(), 30, RGB(0, 255, 0));
    ASSERT_TRUE(tilted);
    EXPECT_EQ(tilted->Size(), (SIZE{111, 93})); // 50 sin 30 + 100 cos 30, 100 sin 30 + 50 cos 30
    EXPECT_EQ(tilted->GetDC()->GetPixel(0, 0), RGB(0, 255, 0)); // an uncovered corner
    const COLORREF c = tilted->GetDC()->GetPixel(55, 46);
    EXPECT_NEAR(GetRValue(c), 50, 2); // the centre stays the centre
    EXPECT_NEAR(GetGValue(c), 25, 2);
    // Clockwise: the source's top-left corner moves to the upper edge.
    EXPECT_EQ(GetGValue(tilted->GetDC()->GetPixel(25, 3)) < 5, true);
}

// The dialog rectangle is 101 by 101. The 200 by 100 image fits at 100 by 50, centred vertically:
// top 20 + (101 − 50) / 2 = 45. The tall image is centred horizontally the same way. An empty
// surface gives a 1 by 1 rectangle at the origin.
TEST(Dadc, FitsIntoADialogRectangle) {
    CDADC wide(SIZE{200, 100}), tall(SIZE{100, 200});
    EXPECT_EQ(wide.GetImageExtentsInDlgRect({10, 20, 111, 121}), (RECT{10, 45, 110, 95}));
    EXPECT_EQ(tall.GetImageExtentsInDlgRect({10, 20, 111, 121}), (RECT{35, 20, 85, 120}));
    CDADC empty;
    EXPECT_EQ(empty.GetImageExtentsInDlgRect({0, 0, 50, 50}), (RECT{0, 0, 1, 1}));
    // The divisors match width / 100 rounded up: 100 gives 1, 101 gives 2 and 512 gives 6.
    EXPECT_EQ(CDADC(SIZE{100, 1}).GetPreviewDivisor(), 1);
    EXPECT_EQ(CDADC(SIZE{101, 1}).GetPreviewDivisor(), 2);
    EXPECT_EQ(CDADC(SIZE{512, 1}).GetPreviewDivisor(), 6);
}
