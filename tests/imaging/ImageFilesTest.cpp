// The image-file layer: types by extension, loading any format as a 24-bit
// DIB, writing all five formats, resizing.
#include "imaging/ImageFiles.h"
#include "TestSupport.h"
#include "imaging/DADC.h"
#include "imaging/MemoryBudget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The sample is found under the source tree named by the ZARFEX_SOURCE_DIR macro, so the tests do
// not depend on the working directory; RoundTripsThroughEveryFormat relies on it being 512 x 512.
const std::string SAMPLE = std::string(ZARFEX_SOURCE_DIR) + "/samples/astronaut.png";

// Largest and mean difference of any channel between two surfaces of one size.
std::pair<int, double> Difference(const CDADC& a, const CDADC& b) {
    // Only the first Width() * 3 bytes of each row are compared, so row padding never counts, and
    // b must be at least as large as a. The mean divides by the count of channel values: 3 x 512 x
    // 512 = 786432 for the sample.
    int iMax = 0;
    double dSum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int i = 0; i < a.Width() * 3; ++i) {
            const int d = std::abs(a.Row(y)[i] - b.Row(y)[i]);
            iMax = std::max(iMax, d);
            dSum += d;
        }
    return {iMax, dSum / (3.0 * a.Width() * a.Height())};
}

} // namespace

TEST(ImageFiles, TypeFromExtension) {
    CScopedSink sink;
    struct {
        const char* pszName;
        int iType;
        const char* pszBox; // nullptr: no box
    } aCases[] = {
        {"a.png", 15, nullptr},
        {"A.JPG", 11, nullptr},
        {"x.TgA", 7, nullptr},
        {"x.pcx", 5, nullptr},
        {"dir.d/x.bmp", 9, nullptr},
        // The newer formats, by their three- and four-letter names.
        {"a.webp", vic::IMG_WEBP, nullptr},
        {"scan.TIF", vic::IMG_TIFF, nullptr},
        {"scan.tiff", vic::IMG_TIFF, nullptr},
        {"phone.HEIC", vic::IMG_HEIF, nullptr},
        {"phone.heif", vic::IMG_HEIF, nullptr},
        {"phone.Avif", vic::IMG_AVIF, nullptr},
        {"pic.gif", -1, nullptr},
        {"pic.jpeg", 0, "File name has bad extension:\n'pic.jpeg'"},
        {"/home/u/.local/pic", 0, "Missing extension from filename:\n'/home/u/.local/pic'"},
    };
    // TakeTexts empties the sink after every case, so each message box is matched to the name that
    // raised it. The names show that matching ignores case and that a dot in a directory name is
    // not taken for an extension.
    for (const auto& c : aCases) {
        EXPECT_EQ(GetImageTypeFromExtension(c.pszName), c.iType) << c.pszName;
        const auto texts = sink.TakeTexts();
        if (c.pszBox)
            EXPECT_EQ(texts, std::vector<std::string>{c.pszBox});
        else
            EXPECT_TRUE(texts.empty()) << c.pszName;
    }
}

TEST(ImageFiles, JpgQualityIsKeptWithinRange) {
    // Out-of-range qualities are clamped to 1 and 100 rather than refused.
    SetJpgQuality(0);
    EXPECT_EQ(GetJpgQuality(), 1);
    SetJpgQuality(150);
    EXPECT_EQ(GetJpgQuality(), 100);
    // The quality is global and outlives this test, so it is left at a usual value for the JPG
    // writes of later tests.
    SetJpgQuality(90);
}

TEST(ImageFiles, RoundTripsThroughEveryFormat) {
    CTempDir dir;
    CDADC sample(SAMPLE.c_str());
    ASSERT_TRUE(sample.IsValid());
    ASSERT_EQ(sample.Size(), (SIZE{512, 512}));
    struct {
        const char* pszExt;
        int iMaxDiff;
        double dMeanDiff;
    } aCases[] = {{"bmp", 0, 0},     {"tga", 0, 0},      {"png", 0, 0},
                  {"jpg", 255, 2.5}, {"pcx", 255, 6.0},  {"tif", 0, 0},
                  {"TIFF", 0, 0},    {"webp", 255, 2.5}, {"heic", 255, 3.0}};
    // Lossless formats must come back byte for byte. The lossy ones may miss a single channel by
    // up to 255 but must keep the mean under the given figure. Both tif and TIFF are written, so
    // either spelling and case work.
    for (const auto& c : aCases) {
        const std::string szPath = dir.File(std::string("s.") + c.pszExt);
        // ASSERT ends the whole test at the first format that fails, and the message names its
        // extension.
        ASSERT_TRUE(sample.WriteImageFile(szPath.c_str())) << c.pszExt;
        CDADC back(szPath.c_str());
        ASSERT_TRUE(back.IsValid()) << c.pszExt;
        ASSERT_EQ(back.Size(), sample.Size());
        const auto [iMax, dMean] = Difference(sample, back);
        EXPECT_LE(iMax, c.iMaxDiff) << c.pszExt;
        EXPECT_LE(dMean, c.dMeanDiff) << c.pszExt;
    }
}

TEST(ImageFiles, BadFilesFailWithTheirMessages) {
    CTempDir dir;
    CScopedSink sink;
    // Text saved under image extensions: both loads give an empty DIB, but only the PNG failure
    // reaches the sink.
    std::ofstream(dir.File("not.jpg")) << "this is not a JPEG file at all";
    EXPECT_TRUE(LoadImageFileAsDIB(dir.File("not.jpg").c_str()).empty());
    std::ofstream(dir.File("not.png")) << "nor a PNG";
    EXPECT_TRUE(LoadImageFileAsDIB(dir.File("not.png").c_str()).empty());
    const auto texts = sink.TakeTexts();
    ASSERT_EQ(texts.size(), 1u); // the JPG failure is only logged
    // rfind(prefix, 0) == 0 checks that the text starts with the prefix, because the decoder's own
    // detail follows it.
    EXPECT_EQ(texts[0].rfind("PNG image data error: ", 0), 0u);
    // A PNG under a newer format's name: that format's data error, with the code.
    CDADC png(SAMPLE.c_str());
    for (const char* psz : {"png.webp", "png.tif", "png.heic"}) {
        // Each file is first written under a .png name so it holds PNG data. It is then renamed,
        // so the newer format's decoder, chosen by the extension, meets data it cannot read.
        ASSERT_TRUE(png.WriteImageFile(dir.File(std::string(psz) + ".png").c_str()));
        std::filesystem::rename(dir.File(std::string(psz) + ".png"), dir.File(psz));
        EXPECT_TRUE(LoadImageFileAsDIB(dir.File(psz).c_str()).empty()) << psz;
    }
    EXPECT_EQ(sink.TakeTexts(),
              (std::vector<std::string>{"WebP image data error: -2", "TIFF image data error: -2",
                                        "HEIF image data error: -2"}));
    // A name with no extension fails with the loader's own message, worded differently from
    // GetImageTypeFromExtension's.
    EXPECT_TRUE(LoadImageFileAsDIB("noextension").empty());
    EXPECT_EQ(sink.TakeTexts(),
              std::vector<std::string>{"Filename has no extension:<noextension>"});
    // A missing file also gives an empty DIB; whatever the sink holds afterwards is not checked.
    EXPECT_TRUE(LoadImageFileAsDIB(dir.File("absent.bmp").c_str()).empty());
}

TEST(ImageFiles, EightBitBmpLoadsAsTwentyFourBits) {
    CTempDir dir;
    // 2 x 1, 8 bits, two palette entries: red then blue.
    const unsigned char aFile[] = {
        'B', 'M', 64, 0, 0, 0, 0, 0, 0, 0, 62,  0, 0,   0,       // file header
        40,  0,   0,  0, 2, 0, 0, 0, 1, 0, 0,   0, 1,   0, 8, 0, // info header
        0,   0,   0,  0, 4, 0, 0, 0, 0, 0, 0,   0, 0,   0, 0, 0,
        2,   0,   0,  0, 2, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, // palette (BGR0)
        1,   0,   0,  0};                                        // one row: blue, red
    // std::ios::binary keeps the bytes unaltered where text mode would translate line ends.
    std::ofstream(dir.File("p.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(aFile), sizeof aFile);
    const CDibBytes dib = LoadImageFileAsDIB(dir.File("p.bmp").c_str());
    ASSERT_FALSE(dib.empty());
    auto p = CDADC::CreateBitmapDADC(dib, 0, 0);
    ASSERT_TRUE(p);
    // The palette is expanded: the DIB comes back at 24 bits and its pixels read as the palette
    // colours.
    EXPECT_EQ(p->InfoHeader().bmiHeader.biBitCount, 24);
    EXPECT_EQ(p->GetDC()->GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(p->GetDC()->GetPixel(1, 0), RGB(255, 0, 0));
}

TEST(ImageFiles, ResizeReplacesTheSurfaceOrLeavesIt) {
    CScopedSink sink;
    auto p = std::make_unique<CDADC>(40, 30, RGB(100, 150, 200));
    CDADC* pOld = p.get();
    // A zero width is refused. The pointer still holds the same surface, and the report quotes the
    // size asked for.
    EXPECT_FALSE(ResizeImage(p, {0, 10}));
    EXPECT_EQ(p.get(), pOld);
    EXPECT_EQ(sink.TakeTexts(), std::vector<std::string>{"ERROR: ResizeImage, new size= (0 10)"});
    // On success the unique_ptr gets a new surface; 400 x 7 widens and flattens the 40 x 30 one at
    // the same time.
    ASSERT_TRUE(ResizeImage(p, {400, 7}));
    EXPECT_EQ(p->Size(), (SIZE{400, 7}));
    // A flat colour stays that colour at any scale.
    EXPECT_EQ(p->GetDC()->GetPixel(0, 0), RGB(100, 150, 200));
    EXPECT_EQ(p->GetDC()->GetPixel(399, 6), RGB(100, 150, 200));
}

TEST(ImageFiles, ACutFileLoadsWithTheDecodersWarningKept) {
    CScopedSink sink;
    CTempDir dir;
    const std::string szPng = ReadWholeFile(SAMPLE);
    // Only the first third of the PNG is written, so the decoder meets the end of the data early.
    std::ofstream(dir.File("cut.png"), std::ios::binary) << szPng.substr(0, szPng.size() / 3);
    CDADC cut(dir.File("cut.png").c_str());
    ASSERT_TRUE(cut.IsValid());
    // The decoder's warning can still be read through LastLoadWarning after the load returns.
    EXPECT_NE(LastLoadWarning().find("file is incomplete"), std::string::npos);
    CDADC whole(SAMPLE.c_str());
    ASSERT_TRUE(whole.IsValid());
    EXPECT_EQ(LastLoadWarning(), ""); // the next load starts afresh
}

TEST(MemoryBudget, RefusesWhatDoesNotFitNamingSizeAndNeed) {
    CTempDir dir;
    // A fake meminfo: MemAvailable 2097152 kB is 2048 MB, the upper bound checked below. MemFree
    // is far smaller, so the result shows which field was read.
    std::ofstream(dir.File("meminfo")) << "MemTotal: 8000000 kB\nMemFree: 1000 kB\n"
                                       << "MemAvailable: 2097152 kB\n";
    // Without MemAvailable the figure comes from MemFree, 1048576 kB = 1024 MB, again checked only
    // as an upper bound.
    std::ofstream(dir.File("old")) << "MemTotal: 8000000 kB\nMemFree: 1048576 kB\n";
    const std::int64_t iAvailable = AvailableMemoryBytes(dir.File("meminfo").c_str());
    // The control group or ulimit -v of the test run may leave less.
    EXPECT_GT(iAvailable, 0);
    EXPECT_LE(iAvailable, 2048LL << 20);
    EXPECT_LE(AvailableMemoryBytes(dir.File("old").c_str()), 1024LL << 20);

    // The 292 KB PNG of 17,320 pixels a side: over 6 GB at level 2.
    EXPECT_GT(PictureBytes(17320, 17320, 2), 6LL << 30);
    // At level 0 a picture costs two surfaces of its own size.
    EXPECT_EQ(PictureBytes(4, 2, 0), 2 * SurfaceBytes(4, 2));
    // Three pixels take 9 bytes, padded to 12 per row; two rows give 24.
    EXPECT_EQ(SurfaceBytes(3, 2), 24); // rows padded to 4 bytes
    // 4LL << 30 bytes is 4096 MB, the figure the message must quote.
    const std::string szWhy = MemoryRefusal(17320, 17320, 2, 4LL << 30);
    EXPECT_EQ(
        szWhy.rfind("a picture of 17320 x 17320 pixels at anti-alias level 2 needs about ", 0), 0u)
        << szWhy;
    EXPECT_NE(szWhy.find("MB of memory, and only 4096 MB are available"), std::string::npos);
    // 1000 x 1000 at level 4 fits within 4 GB, so the refusal text is empty.
    EXPECT_EQ(MemoryRefusal(1000, 1000, 4, 4LL << 30), "");
    EXPECT_EQ(MemoryRefusal(17320, 17320, 2, -1), ""); // unknown: not refused
}
