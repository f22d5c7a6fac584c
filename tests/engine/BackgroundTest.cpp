// Backgrounds, effect sources and texture tiling.
#include "TestSupport.h"
#include "base/ZrfMath.h"
#include "engine/ParamGroups.h"
#include "engine/RenderContext.h"
#include "engine/Textures.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// MAGENTA is the fill for untouched pixels, so the tests below count any pixel still magenta as a
// gap, or any pixel that is not magenta outside the rectangle as a stray.
constexpr COLORREF MAGENTA = RGB(255, 0, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF WHITE = RGB(255, 255, 255);

// Straight from the bits, whatever the context's clip.
COLORREF Pixel(const CDADC& d, int x, int y) {
    // Rows hold 3 bytes per pixel in blue, green, red order, so p[2] is red. Reading the bits
    // directly ignores any clip set on the context.
    const std::uint8_t* p = d.Row(y) + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

// Only geometry, the two colours and the ripple are set. Every other field, m_bImage among them,
// keeps the value a default-constructed CBkg gives it.
CBkg Bkg(int iGeom, COLORREF col1, COLORREF col2, double dRipple = 0.0) {
    CBkg b;
    b.m_iGeom = iGeom;
    b.m_col1 = col1;
    b.m_col2 = col2;
    b.m_RippleFreq = dRipple;
    return b;
}

// One sample of a gradient: drawn into the rectangle (0, 0, 255, 255) of a
// 256 x 256 surface, the pixel at (x, y) has the grey level given.
struct CGradientCase {
    // The geometry numbers used in the cases are 1 for horizontal and 2 for vertical.
    int iGeom;
    double dRipple;
    int x, y;
    int iGrey;
};

class GradientTest : public testing::TestWithParam<CGradientCase> {};

TEST_P(GradientTest, PixelHasGrey) {
    const CGradientCase& c = GetParam();
    CDADC d(256, 256, MAGENTA);
    // The rectangle's right and bottom edges are drawn, so (0, 0, 255, 255) covers all 256 x 256
    // pixels.
    Bkg(c.iGeom, BLACK, WHITE, c.dRipple).DrawIntoDC(*d.GetDC(), {0, 0, 255, 255});
    EXPECT_EQ(Pixel(d, c.x, c.y), RGB(c.iGrey, c.iGrey, c.iGrey));
}

// Worked numbers: horizontal at x = 128 is about half way from white to black, giving 127. With
// ripple 1.0, x = 64 is a quarter of the wave, half way down from colour 2 to colour 1, so it is
// also 127.
INSTANTIATE_TEST_SUITE_P(
    Backgrounds, GradientTest,
    testing::Values(
        // Horizontal: colour 2 (white) at the left, colour 1 towards the right.
        CGradientCase{1, 0.0, 0, 0, 255}, CGradientCase{1, 0.0, 128, 100, 127},
        CGradientCase{1, 0.0, 255, 255, 0},
        // Vertical: colour 1 (black) at the top.
        CGradientCase{2, 0.0, 7, 0, 0}, CGradientCase{2, 0.0, 0, 128, 127},
        CGradientCase{2, 0.0, 255, 255, 254},
        // Below 0.5 a ripple leaves the gradient linear.
        CGradientCase{1, 0.4, 128, 3, 127}, CGradientCase{1, 0.4, 255, 3, 0},
        // One wave: colour 2, colour 1 in the middle, back to colour 2.
        CGradientCase{1, 1.0, 0, 9, 255}, CGradientCase{1, 1.0, 128, 9, 0},
        CGradientCase{1, 1.0, 255, 9, 254}, CGradientCase{1, 1.0, 64, 9, 127}));

TEST(BackgroundTest, CircularGradientHasSeventyRingsOnAHundredSquare) {
    CDADC d(100, 100, MAGENTA);
    // The whole surface is drawn, so the rings are centred on the 100 x 100 square.
    Bkg(3, BLACK, WHITE).DrawIntoSurface(d);
    // The outermost ring (n = 70) is colour 2 and reaches every corner.
    for (POINT p : {POINT{0, 0}, POINT{99, 0}, POINT{0, 99}, POINT{99, 99}})
        EXPECT_EQ(Pixel(d, p.x, p.y), WHITE) << p.x << "," << p.y;
    // Radius 35.5 lies on ring 35 of 70: half way.
    EXPECT_EQ(Pixel(d, 85, 50), RGB(127, 127, 127));
    EXPECT_EQ(GetRValue(Pixel(d, 50, 50)), 3); // ring 1: 255 / 70
}

// Rings drawn with a 3-pixel pen one pixel apart leave no gap over a whole
// surface, whatever its shape.
TEST(BackgroundTest, EveryGeometryCoversTheWholeSurface) {
    // The sizes mix square, odd, very thin and single-pixel surfaces.
    const SIZE sizes[] = {{64, 64}, {63, 40}, {57, 6}, {5, 61}, {1, 1}, {2, 9}};
    // Geometry 0 is included, so the plain fill is covered as well as the gradients and rings.
    for (int iGeom = 0; iGeom <= 4; ++iGeom)
        for (const SIZE& sz : sizes) {
            CDADC d(sz.cx, sz.cy, MAGENTA);
            // A ripple of 2.5 is above 0.5, so the gradients here take their wave path.
            Bkg(iGeom, RGB(10, 200, 30), RGB(250, 240, 1), 2.5).DrawIntoSurface(d);
            int nGaps = 0;
            for (int y = 0; y < sz.cy; ++y)
                for (int x = 0; x < sz.cx; ++x)
                    nGaps += Pixel(d, x, y) == MAGENTA;
            EXPECT_EQ(nGaps, 0) << "geometry " << iGeom << ", " << sz.cx << " x " << sz.cy;
        }
}

// A rectangle takes in its right and bottom edge, and nothing outside it is
// touched.
TEST(BackgroundTest, DrawingStaysInsideTheRectangle) {
    // The rectangles are an interior block, a wide short strip and a tall strip only 3 pixels
    // wide.
    const RECT rects[] = {{5, 7, 44, 30}, {3, 3, 60, 8}, {10, 2, 13, 61}};
    for (int iGeom = 0; iGeom <= 4; ++iGeom)
        for (const RECT& rc : rects) {
            CDADC d(64, 64, MAGENTA);
            Bkg(iGeom, RGB(10, 200, 30), RGB(250, 240, 1), 2.5).DrawIntoDC(*d.GetDC(), rc);
            int nOutside = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    // The bounds are inclusive on all four sides because the right and bottom
                    // edges belong to the rectangle.
                    const bool bInside =
                        x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
                    nOutside += !bInside && Pixel(d, x, y) != MAGENTA;
                }
            EXPECT_EQ(nOutside, 0) << "geometry " << iGeom << " rect " << rc.left << "," << rc.top
                                   << "," << rc.right << "," << rc.bottom;
            // Geometries 3 and 4 are checked only for staying inside. Nothing is asserted about
            // their reaching the corners.
            if (iGeom <= 2) { // gradients fill it to the edges
                EXPECT_NE(Pixel(d, rc.right, rc.bottom), MAGENTA) << iGeom;
                EXPECT_NE(Pixel(d, rc.left, rc.top), MAGENTA) << iGeom;
            }
        }
}

TEST(BackgroundTest, DrawingRestoresTheContextAndKeepsItsClip) {
    CDADC d(40, 40, MAGENTA);
    gdi::CDC& dc = *d.GetDC();
    const gdi::CPen pen{gdi::PS_SOLID, 5, RGB(1, 2, 3)};
    const gdi::CBrush brush{gdi::EBrushStyle::Solid, RGB(4, 5, 6)};
    dc.SelectPen(pen);
    dc.SelectBrush(brush);
    // The clip covers only the left half, x 0 to 19, so a whole-surface draw must still leave the
    // right half magenta.
    dc.SetClipRect({0, 0, 20, 40}); // the caller's clip stays in force
    for (int iGeom = 1; iGeom <= 4; ++iGeom) {
        Bkg(iGeom, BLACK, WHITE).DrawIntoSurface(d);
        EXPECT_EQ(dc.GetPen(), pen);
        EXPECT_EQ(dc.GetBrush(), brush);
        EXPECT_EQ(dc.GetClipBox(), (RECT{0, 0, 20, 40}));
        // x = 25 lies outside the caller's clip, so this pixel proves the draw did not widen or
        // replace the clip.
        EXPECT_EQ(Pixel(d, 25, 5), MAGENTA);
    }
}

TEST(BackgroundTest, UnknownGeometryIsReportedAndDrawnHorizontal) {
    CScopedSink sink;
    CDADC a(30, 20, MAGENTA), b(30, 20, MAGENTA);
    // Geometry 7 is out of range. It must be logged once and then drawn exactly as geometry 1.
    Bkg(7, BLACK, WHITE).DrawIntoSurface(a);
    EXPECT_EQ(sink.TakeTexts(),
              std::vector<std::string>{"CBkg::DrawIntoDC, unrecognised bkg geom: 7\n"});
    Bkg(1, BLACK, WHITE).DrawIntoSurface(b);
    // memcmp over ImageBytes compares every byte of the two surfaces, so the images must match
    // pixel for pixel.
    EXPECT_EQ(std::memcmp(a.Bits(), b.Bits(), a.ImageBytes()), 0);
}

TEST(BackgroundTest, AbortStopsTheRings) {
    CRenderContext progress;
    // The abort is requested before drawing starts, so the ring loop of geometries 3 and 4 stops
    // before its first ring.
    progress.RequestAbort();
    for (int iGeom : {3, 4}) {
        CDADC d(50, 50, MAGENTA);
        Bkg(iGeom, BLACK, WHITE).DrawIntoDC(*d.GetDC(), {0, 0, 50, 50}, &progress);
        EXPECT_EQ(Pixel(d, 25, 25), WHITE) << iGeom; // no ring: the outermost colour
    }
}

// A 2 x 2 original stretched to 4 x 4 turns each pixel into a 2 x 2 block. The white top-right
// pixel covers (2..3, 0..1), so (3, 1) is white while (1, 1) and (3, 3) are black.
TEST(BackgroundTest, BackgroundIsTheOriginalStretchedOrTheRecord) {
    CDADC original(2, 2, BLACK);
    original.GetDC()->SetPixel(1, 0, WHITE);
    CDADC out(4, 4, MAGENTA);
    CBkg bkg = Bkg(0, RGB(9, 9, 9), WHITE);
    bkg.m_bImage = true;
    DrawBackground(out, original, bkg);
    EXPECT_EQ(Pixel(out, 3, 1), WHITE);
    EXPECT_EQ(Pixel(out, 1, 1), BLACK);
    EXPECT_EQ(Pixel(out, 3, 3), BLACK);
    // With m_bImage cleared, the background itself is drawn, and geometry 0 fills with colour 1,
    // (9, 9, 9).
    bkg.m_bImage = false;
    DrawBackground(out, original, bkg);
    EXPECT_EQ(Pixel(out, 3, 3), RGB(9, 9, 9));
}

TEST(BackgroundTest, MakeImageFromBkgGivesAPackedDib) {
    // The packed DIB's header reports the requested 17 x 9.
    const CDibBytes dib = Bkg(2, BLACK, WHITE).MakeImageFromBkg(17, 9);
    ASSERT_FALSE(dib.empty());
    EXPECT_EQ(DIBWidth(dib), 17);
    EXPECT_EQ(DIBHeight(dib), 9);
    CScopedSink sink;
    // A zero width gives an empty result and leaves a message in the sink.
    EXPECT_TRUE(Bkg(2, BLACK, WHITE).MakeImageFromBkg(0, 9).empty());
    EXPECT_FALSE(sink.TakeTexts().empty());
}

TEST(BackgroundTest, RippleIsKeptWithinRange) {
    CBkg b;
    // SetRippleFreq keeps the value within 0 to 50: -1 becomes 0, 60 becomes 50, and 2.5 is kept.
    for (auto [dIn, dOut] : {std::pair{-1.0, 0.0}, {60.0, 50.0}, {2.5, 2.5}}) {
        b.SetRippleFreq(dIn);
        EXPECT_EQ(b.m_RippleFreq, dOut);
    }
}

TEST(BackgroundTest, RandomChoiceHonoursItsPercentages) {
    // Each seed changes the random draws. Percentages of 0 and 101 are chosen so the outcome must
    // be the same for all 300 seeds.
    for (std::uint32_t uSeed = 1; uSeed <= 300; ++uSeed) {
        SeedRandom(uSeed);
        CBkg b;
        b.m_bImage = true;
        // The second argument 0 and the third 101 must clear m_bImage and pick a gradient or ring
        // geometry from 1 to 4.
        b.ChooseRandomBkg(1.0, 0, 101);
        EXPECT_FALSE(b.m_bImage);
        EXPECT_GE(b.m_iGeom, 1);
        EXPECT_LE(b.m_iGeom, 4);
        b.m_iGeom = 3;
        // A third argument of 0 must give geometry 0, replacing the 3 set just above.
        b.ChooseRandomBkg(1.0, 0, 0);
        EXPECT_EQ(b.m_iGeom, 0);
        // The image branch changes nothing else.
        const CBkg before = b;
        b.ChooseRandomBkg(0.5, 101, 100);
        EXPECT_TRUE(b.m_bImage);
        // Putting m_bImage back before the comparison makes the equality cover every other field.
        b.m_bImage = before.m_bImage;
        EXPECT_EQ(b, before);
    }
}

TEST(BackgroundTest, RandomColoursAreScaledByTheBrightnessFactor) {
    SeedRandom(7);
    CBkg b;
    // The factor 0.25 caps each channel at 255 * 0.25 = 63.75, so no channel may exceed 63.
    b.ChooseRandomBkg(0.25, 0, 0);
    for (COLORREF c : {b.m_col1, b.m_col2}) {
        EXPECT_LE(GetRValue(c), 63);
        EXPECT_LE(GetGValue(c), 63);
        EXPECT_LE(GetBValue(c), 63);
    }
}

struct CAngleCase {
    double dIn;
    double dOut;
};

class EffSrcAngleTest : public testing::TestWithParam<CAngleCase> {};

TEST_P(EffSrcAngleTest, AngleIsBroughtIntoOneTurn) {
    CEffectSource src;
    src.SetEffSrcData(0, 0.0, 0.0, 10.0, 5, GetParam().dIn);
    EXPECT_EQ(src.m_DegsAngle, GetParam().dOut);
}

// A positive whole turn maps to 360, while zero or a negative whole turn maps to 0. NaN also gives
// 0.
INSTANTIATE_TEST_SUITE_P(Backgrounds, EffSrcAngleTest,
                         testing::Values(CAngleCase{-90, 270}, CAngleCase{450, 90},
                                         CAngleCase{360, 360}, CAngleCase{720, 360},
                                         CAngleCase{-360, 0}, CAngleCase{1e12, 280},
                                         CAngleCase{-7200, 0}, CAngleCase{std::nan(""), 0}));

TEST(BackgroundTest, TooManySidesAreRefused) {
    CScopedSink sink;
    CEffectSource src;
    // 20 sides are refused and logged, and m_iNumSides comes out as 5. The 12 sides that follow
    // are accepted without a message.
    src.SetEffSrcData(0, 0.5, -0.5, 20.0, 20, 0.0);
    EXPECT_EQ(src.m_iNumSides, 5);
    EXPECT_EQ(sink.TakeTexts(), std::vector<std::string>{"SetEffSrcData with 20 sides"});
    src.SetEffSrcData(0, 0.5, -0.5, 20.0, 12, 0.0);
    EXPECT_EQ(src.m_iNumSides, 12);
    EXPECT_TRUE(sink.TakeTexts().empty());
    EXPECT_EQ(src.m_Posx, 0.5);
    EXPECT_EQ(src.m_Posy, -0.5);
    EXPECT_EQ(src.m_RadiusPcent, 20.0);
}

TEST(BackgroundTest, SourcePointStartsAboveTheCentreAndTurnsClockwise) {
    CEffectSource src;
    src.SetEffSrcData(0, 0.0, 0.0, 10.0, 5, 0.0);
    // The centre is (150, 200). A radius of 10% of the 500 diagonal is 50, so t = 0 gives (150,
    // 150) above the centre, t = 0.25 gives (200, 200) to its right, and t = -3 is a whole number
    // of turns back to the start.
    const SIZE sz{300, 400}; // diagonal 500: radius 50
    struct {
        double t;
        double x, y;
    } cases[] = {{0.0, 150, 150}, {0.25, 200, 200}, {0.5, 150, 250}, {-3.0, 150, 150}};
    for (const auto& c : cases) {
        const CRealPoint p = src.GetSourcePoint(c.t, sz);
        EXPECT_NEAR(p.x, c.x, 1e-6) << c.t;
        EXPECT_NEAR(p.y, c.y, 1e-6) << c.t;
    }
    // The centre follows the position: x -1 the left edge, y 1 the top edge.
    src.SetEffSrcData(0, -1.0, 1.0, 0.0, 5, 0.0);
    const CRealPoint p = src.GetSourcePoint(0.3, sz);
    EXPECT_NEAR(p.x, 0.0, 1e-9);
    EXPECT_NEAR(p.y, 0.0, 1e-9);
    CScopedSink sink;
    // Geometry 1 logs that it is unimplemented and returns the centre. Posy is still 1 from the
    // call above, so y is the top edge, 0, and Posx 0 puts x at 150.
    src.m_eSrcGeom = 1;
    src.m_Posx = 0.0;
    const CRealPoint c = src.GetSourcePoint(0.0, sz);
    EXPECT_EQ(c.x, 150.0);
    EXPECT_EQ(c.y, 0.0);
    EXPECT_EQ(sink.TakeTexts(),
              std::vector<std::string>{"Other source geometries not yet implemented  1"});
}

// Texture tiling from the textures folder.
class TextureTest : public testing::Test {
protected:
    // Each test gets its own empty temporary textures folder. TearDown puts the previous folder
    // back so later tests see it unchanged.
    void SetUp() override {
        m_szOldFolder = GetTexturesFolder();
        SetTexturesFolder(m_Dir.Path());
    }
    void TearDown() override { SetTexturesFolder(m_szOldFolder); }

    CTempDir m_Dir;
    std::string m_szOldFolder;
};

TEST_F(TextureTest, MissingOrStrayNamesGiveNone) {
    CDADC tile(5, 3, RGB(90, 30, 10));
    ASSERT_TRUE(tile.WriteImageFile(m_Dir.File("Grain.JPG").c_str()));
    // Only Grain.JPG exists. An unknown name, a name that climbs out with "../" and an empty name
    // must all give nullptr.
    EXPECT_EQ(AcquireTexture("Nothing", {10, 10}, 1), nullptr);
    EXPECT_EQ(AcquireTexture("../Grain", {10, 10}, 1), nullptr);
    EXPECT_EQ(AcquireTexture("", {10, 10}, 1), nullptr);
}

TEST_F(TextureTest, TileIsRepeatedFromTheTopLeftStretchedByTheFactor) {
    // A tile whose pixels differ, written as a JPG under a lower-case name.
    CDADC tile(5, 3, BLACK);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            tile.GetDC()->SetPixel(x, y, RGB(x * 60, y * 120, 30));
    const std::string szFile = m_Dir.File("grain.jpg");
    ASSERT_TRUE(tile.WriteImageFile(szFile.c_str()));
    // JPEG is lossy, so the expected pixels are those read back from the file, not those written.
    const CDADC decoded(szFile.c_str()); // the pixels as the pool reads them
    ASSERT_TRUE(decoded.IsValid());
    for (int k : {1, 2, 3}) {
        // "Grain" with no extension must find grain.jpg in lower case.
        CDADC* pOut = AcquireTexture("Grain", {23, 17}, k);
        ASSERT_NE(pOut, nullptr) << k;
        ASSERT_EQ(pOut->Size(), (SIZE{23, 17}));
        int nWrong = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x)
                nWrong += Pixel(*pOut, x, y) != Pixel(decoded, (x / k) % 5, (y / k) % 3);
        EXPECT_EQ(nWrong, 0) << "factor " << k;
        // The surface comes from DadcPool and goes back to it after each factor.
        DadcPool().Release(pOut);
    }
}

TEST_F(TextureTest, ShippedTexturesLoad) {
    SetTexturesFolder(std::string(ZARFEX_SOURCE_DIR) + "/data/ReadOnlyData/Textures");
    for (const char* pszName : {"Charcoal-Type-I", "Texture-1"}) {
        CDADC* pOut = AcquireTexture(pszName, {600, 300}, 1);
        ASSERT_NE(pOut, nullptr) << pszName;
        // Tiles repeat seamlessly at 256 pixels.
        EXPECT_EQ(Pixel(*pOut, 10, 20), Pixel(*pOut, 266, 276));
        DadcPool().Release(pOut);
    }
}

} // namespace
