// Sepia, Color Reduction and Clouds: the picture rules each effect is made of,
// repeatability at every anti-alias level, and a stop before the first row.
#include "TileEffectsSupport.h"
#include "base/ThreadPool.h"
#include "base/ZrfMath.h"
#include "effects/Clouds.h"
#include "effects/ColorReduction.h"
#include "effects/EffectHelpers.h"
#include "effects/Effects.h"
#include "effects/Sepia.h"
#include "engine/ForceField.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace {

constexpr int SEPIA = 84, CLOUDS = 9, REDUCTION = 13;
constexpr COLORREF FILL = RGB(255, 0, 255);

class FxOne : public ::testing::Test {
protected:
    void SetUp() override { InstallEffects(); }
    CScopedSink m_Sink;
};

template <class T> T& Effect(CFilSpec& spec) {
    return *static_cast<T*>(spec.Filter());
}

CFilSpec Spec(int iType, unsigned uSeed = 7) {
    CFilSpec spec;
    spec.SetFilter(iType, false);
    spec.m_uSeed = uSeed;
    return spec;
}

// A picture from a row-major list of colours.
CDADC Picture(int w, int h, const std::vector<COLORREF>& cols) {
    CDADC d(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.GetDC()->SetPixel(x, y, cols[std::size_t(y) * w + x]);
    return d;
}

// Every output pixel is the aa x aa block of the level-1 pixel.
void ExpectBlocks(const CDADC& one, const CDADC& big, int aa) {
    for (int y = 0; y < big.Height(); ++y)
        for (int x = 0; x < big.Width(); ++x)
            ASSERT_EQ(Pixel(big, x, y), Pixel(one, x / aa, y / aa)) << aa << ": " << x << "," << y;
}

} // namespace

// --- repeatability and abort, for all three --------------------------------

// Drawn parameters, the same seed: the same bytes on every run at every level.
// Without a frame or outlines every level is the level-1 picture in blocks.
TEST_F(FxOne, SameSpecificationAndSeedGiveTheSameBytesAtEveryLevel) {
    const CDADC original = Original(41, 29);
    for (int iType : {SEPIA, REDUCTION, CLOUDS}) {
        CFilSpec spec = Spec(iType);
        SeedRandom(99);
        spec.Filter()->AutoChoose(spec.m_Hsv, original.Size());
        for (int aa : {1, 2, 4}) {
            const CRender a = Render(spec, original, aa), b = Render(spec, original, aa);
            ASSERT_TRUE(a.bOk && b.bOk) << iType;
            EXPECT_EQ(a.Bytes(), b.Bytes()) << "type " << iType << " level " << aa;
        }
        CFilSpec plain = Spec(iType);
        if (iType == SEPIA) Effect<CSepia>(plain).m_eFrameType = 3;
        if (iType == REDUCTION) Effect<CColorReduction>(plain).m_EdgeWidthPcent = 0;
        const CRender one = Render(plain, original, 1);
        for (int aa : {2, 4})
            ExpectBlocks(one.out, Render(plain, original, aa).out, aa);
    }
}

// A stop asked for before the effect starts: false at once, nothing drawn.
TEST_F(FxOne, AnAbortBeforeApplyStopsWithNothingDrawn) {
    const CDADC original = Original(30, 20);
    for (int iType : {SEPIA, REDUCTION, CLOUDS}) {
        CFilSpec spec = Spec(iType);
        if (iType == SEPIA) Effect<CSepia>(spec).m_eFrameType = 0;
        const CRender r = Render(spec, original, 2, "", FILL, true);
        EXPECT_FALSE(r.bOk) << iType;
        for (int y = 0; y < r.out.Height(); ++y)
            for (int x = 0; x < r.out.Width(); ++x)
                ASSERT_EQ(Pixel(r.out, x, y), FILL) << iType << ": " << x << "," << y;
    }
}

// --- Sepia -----------------------------------------------------------------

// Each pixel is the ramp colour of its force value.
TEST_F(FxOne, SepiaPaintsTheRampColourOfEachForceValue) {
    const CDADC original = Original(37, 23);
    CFilSpec spec = Spec(SEPIA);
    const CRender r = Render(spec, original, 1);
    ASSERT_TRUE(r.bOk);
    std::uint8_t* pFF = CreateForceField(&original, spec.m_Hsv);
    ASSERT_NE(pFF, nullptr);
    const COLORREF* pRamp = Effect<CSepia>(spec).m_Colors;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(Pixel(r.out, x, y),
                      ColourFromRamp(GetFFValue(pFF, x, y, original.Size()), pRamp, 5));
    ReleaseForceFieldRam(pFF);
}

// Frame edges: the frame is fw = BorderSizeFromPercent of the output wide
// along the middle of each side, 0 % still gives one pixel, and a frame of
// half the picture or more covers all of it.
TEST_F(FxOne, SepiaFramesHaveTheirWidthOnTheOutput) {
    constexpr COLORREF FRAME = RGB(0, 255, 0); // no ramp colour
    struct {
        int iType;
        double dPcent;
        int w, h, aa;
    } const cases[] = {
        {0, 0.0, 40, 30, 1},   {0, 10.0, 40, 30, 1}, {0, 10.0, 40, 30, 2},  {1, 5.0, 60, 40, 4},
        {2, 3.0, 50, 50, 1},   {2, 0.0, 50, 50, 2},  {0, 30.0, 100, 10, 1}, {1, 30.0, 100, 10, 2},
        {2, 30.0, 100, 10, 1}, {3, 30.0, 40, 30, 1},
    };
    for (const auto& c : cases) {
        const CDADC original = Original(c.w, c.h);
        CFilSpec spec = Spec(SEPIA);
        CSepia& s = Effect<CSepia>(spec);
        s.m_eFrameType = c.iType, s.m_FrameWidthPcent = c.dPcent, s.m_colFrame = FRAME;
        const CRender r = Render(spec, original, c.aa);
        ASSERT_TRUE(r.bOk);
        const int W = r.out.Width(), H = r.out.Height();
        const int fw = BorderSizeFromPercent(c.dPcent, r.out.Size());
        const std::string where = std::to_string(c.iType) + " " + std::to_string(c.dPcent);
        if (c.iType == 3) {
            EXPECT_NE(Pixel(r.out, 0, 0), FRAME) << where;
            continue;
        }
        if (2 * fw >= W || 2 * fw >= H) {
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    ASSERT_EQ(Pixel(r.out, x, y), FRAME) << where;
            continue;
        }
        EXPECT_EQ(Pixel(r.out, 0, 0), FRAME) << where;
        EXPECT_EQ(Pixel(r.out, fw - 1, H / 2), FRAME) << where;
        EXPECT_EQ(Pixel(r.out, W / 2, fw - 1), FRAME) << where;
        EXPECT_NE(Pixel(r.out, fw + 1, H / 2), FRAME) << where;
        EXPECT_NE(Pixel(r.out, W / 2, H / 2), FRAME) << where;
        EXPECT_NE(Pixel(r.out, W / 2, H - fw - 2), FRAME) << where;
        EXPECT_EQ(Pixel(r.out, W / 2, H - fw), FRAME) << where;
    }
}

TEST_F(FxOne, SepiaChoiceUninvertsTheSelectionAndStaysInRange) {
    CSepia s;
    for (unsigned uSeed = 1; uSeed < 40; ++uSeed) {
        CHsvSelection hsv;
        hsv.SetInvert(true), hsv.SetSmooth(5);
        SeedRandom(uSeed);
        s.AutoChoose(hsv, SIZE{100, 100});
        EXPECT_FALSE(hsv.Invert());
        EXPECT_EQ(hsv.Smooth(), 0);
        EXPECT_GE(s.m_FrameWidthPcent, 0.0);
        EXPECT_LE(s.m_FrameWidthPcent, 10.0);
        EXPECT_GE(s.m_eFrameType, 0);
        EXPECT_LE(s.m_eFrameType, 3);
    }
}

// --- Color Reduction ---------------------------------------------------------

// Green differences count double, the earliest entry wins a tie, a colour of
// the palette maps to itself, and a count beyond the palette uses all of it.
TEST_F(FxOne, ReductionTakesTheNearestColourInUse) {
    struct {
        COLORREF col;
        int nColours;
        COLORREF want;
    } const cases[] = {
        {RGB(128, 128, 128), 2, RGB(255, 255, 255)},  // 508 against 512
        {RGB(0, 200, 0), 36, RGB(0, 255, 0)},         // 110 against 144 for (0,128,0)
        {RGB(128, 64, 64), 36, RGB(128, 64, 64)},     // an entry itself
        {RGB(0, 0, 255), 36, RGB(0, 0, 255)},         // listed twice: the first
        {RGB(100, 0, 0), 4, RGB(0, 0, 0)},            // 100 against 155 for red
        {RGB(0, 200, 0), 100, RGB(0, 255, 0)},        // a count beyond 36
        {RGB(128, 128, 128), -3, RGB(255, 255, 255)}, // a count below 2: as 2
    };
    for (const auto& c : cases) {
        CFilSpec spec = Spec(REDUCTION);
        CColorReduction& e = Effect<CColorReduction>(spec);
        e.m_iNumColors = c.nColours, e.m_EdgeWidthPcent = 0;
        const CRender r = Render(spec, Picture(1, 1, {c.col}), 1);
        ASSERT_TRUE(r.bOk);
        EXPECT_EQ(Pixel(r.out, 0, 0), c.want) << c.nColours;
    }
}

// Outlines mark a pixel whose colour differs from the one above or to the
// left; row 0 only by a change along it, column 0 only by one down it.
TEST_F(FxOne, ReductionOutlinesFollowColourChanges) {
    const COLORREF K = RGB(0, 0, 0), W = RGB(255, 255, 255), R = RGB(255, 0, 0);
    // clang-format off
    const CDADC original = Picture(5, 4, {
        W, W, K, K, K,
        W, W, K, K, K,
        R, W, W, W, W,
        R, W, W, W, W});
    const char* const marks[] = {
        "..x..",
        "..x..",
        "xxxxx",
        ".x...",
    };
    // clang-format on
    CFilSpec spec = Spec(REDUCTION);
    CColorReduction& e = Effect<CColorReduction>(spec);
    e.m_EdgeWidthPcent = 0.01, e.m_colEdge = RGB(0, 255, 0);
    for (int aa : {1, 2}) {
        const CRender r = Render(spec, original, aa);
        ASSERT_TRUE(r.bOk);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(Pixel(r.out, x * aa, y * aa) == RGB(0, 255, 0), marks[y][x] == 'x')
                    << aa << ": " << x << "," << y;
    }
    // Wider than several words of marks.
    const COLORREF B = RGB(0, 0, 255), aCols[] = {K, W, R, B};
    const int w = 150, h = 9;
    std::vector<COLORREF> vCols;
    SeedRandom(4);
    for (int i = 0; i < w * h; ++i)
        vCols.push_back(i % w && RandomInt(0, 3) ? vCols.back() : aCols[RandomInt(0, 3)]);
    const CRender r = Render(spec, Picture(w, h, vCols), 1);
    ASSERT_TRUE(r.bOk);
    auto Reduced = [&](int x, int y) { return vCols[std::size_t(y) * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool bMark = (y > 0 && Reduced(x, y) != Reduced(x, y - 1)) ||
                               (x > 0 && Reduced(x, y) != Reduced(x - 1, y));
            ASSERT_EQ(Pixel(r.out, x, y) == RGB(0, 255, 0), bMark) << x << "," << y;
        }
}

// The circles drawn one by one and the rows of spans give the same bytes.
TEST_F(FxOne, ReductionDotRowsEqualDrawingEachCircle) {
    struct {
        int w, h, aa, r, iDensity;
    } const cases[] = {
        {23, 17, 1, 2, 10}, {23, 17, 2, 3, 5},  {19, 13, 4, 5, 8},  {31, 7, 1, 7, 3},
        {12, 30, 2, 12, 2}, {40, 25, 1, 4, 50}, {9, 9, 4, 2, 100},  {16, 11, 2, 40, 4},
        {150, 9, 1, 3, 20}, {70, 6, 2, 5, 30},  {130, 5, 4, 9, 10}, {64, 4, 1, 70, 5},
        {23, 17, 1, 1, 10}, {19, 13, 2, 1, 30}, {70, 9, 4, 0, 20},
    };
    for (const auto& c : cases) {
        CEdgeMarks marks(SIZE{c.w, c.h});
        SeedRandom(static_cast<unsigned>(c.w * 31 + c.r));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (RandomInt(0, 99) < c.iDensity) marks.Set(x, y);
        const SIZE szOut{c.w * c.aa, c.h * c.aa};
        CDADC plain(szOut), fast(szOut);
        ASSERT_TRUE(DrawEdgeDotsPlain(plain, marks, c.aa, c.r, RGB(10, 20, 30), nullptr));
        ASSERT_TRUE(DrawEdgeDots(fast, marks, c.aa, c.r, RGB(10, 20, 30), nullptr));
        EXPECT_EQ(std::vector<std::uint8_t>(plain.Bits(), plain.Bits() + plain.ImageBytes()),
                  std::vector<std::uint8_t>(fast.Bits(), fast.Bits() + fast.ImageBytes()))
            << c.w << "x" << c.h << " aa " << c.aa << " r " << c.r;
    }
}

// Reducing and outlining in one pass gives what reducing and then drawing
// every dot over the reduction gives: blocks of one original pixel and round
// dots (2, 4 and 8 pixels at the widest edges on a picture of 828 pixels
// across its diagonal), at every level, on one thread and on several, whose
// bands reach into each other's rows.
TEST_F(FxOne, ReductionOutlinesEqualDotsDrawnOverTheReduction) {
    const COLORREF aCols[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255)};
    const COLORREF EDGE = RGB(0, 255, 0);
    // Rows of a part word, and of whole words, where dots near the right
    // edge reach past the last one.
    for (const int w : {660, 640}) {
        const int h = 500;
        std::vector<COLORREF> vCols;
        SeedRandom(9);
        for (int i = 0; i < w * h; ++i) // runs along rows, mostly the row above again
            vCols.push_back(i >= w && RandomInt(0, 7)   ? vCols[std::size_t(i - w)]
                            : i % w && RandomInt(0, 15) ? vCols.back()
                                                        : aCols[RandomInt(0, 3)]);
        const CDADC original = Picture(w, h, vCols);
        for (double dPercent : {0.1, 0.25})
            for (int aa : {1, 2, 4}) {
                CFilSpec spec = Spec(REDUCTION), plain = Spec(REDUCTION);
                Effect<CColorReduction>(spec).m_EdgeWidthPcent = dPercent;
                Effect<CColorReduction>(spec).m_colEdge = EDGE;
                Effect<CColorReduction>(plain).m_EdgeWidthPcent = 0;
                CRender want = Render(plain, original, aa);
                ASSERT_TRUE(want.bOk);
                CEdgeMarks marks(original.Size());
                auto Reduced = [&](int x, int y) { return Pixel(want.out, x * aa, y * aa); };
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if ((y > 0 && Reduced(x, y) != Reduced(x, y - 1)) ||
                            (x > 0 && Reduced(x, y) != Reduced(x - 1, y)))
                            marks.Set(x, y);
                const int r = BorderSizeFromPercent(dPercent, original.Size()) < 2
                                  ? 1
                                  : BorderSizeFromPercent(dPercent, want.out.Size());
                ASSERT_TRUE(DrawEdgeDotsPlain(want.out, marks, aa, r, EDGE, nullptr));
                for (int nThreads : {1, 3}) {
                    SetRenderThreads(nThreads);
                    const CRender got = Render(spec, original, aa);
                    SetRenderThreads(0);
                    ASSERT_TRUE(got.bOk);
                    EXPECT_EQ(got.Bytes(), want.Bytes())
                        << w << " wide, " << dPercent << "% (r " << r << ") at level " << aa
                        << " on " << nThreads;
                }
            }
    }
}

TEST_F(FxOne, ReductionChoiceKeepsWhiteAndBlackFirst) {
    CColorReduction e;
    for (unsigned uSeed = 1; uSeed < 20; ++uSeed) {
        CHsvSelection hsv;
        SeedRandom(uSeed);
        e.AutoChoose(hsv, SIZE{100, 100});
        EXPECT_EQ(e.m_Colors[0], RGB(255, 255, 255));
        EXPECT_EQ(e.m_Colors[1], RGB(0, 0, 0));
        EXPECT_GE(e.m_iNumColors, 2);
        EXPECT_LE(e.m_iNumColors, 36);
        EXPECT_GE(hsv.Smooth(), 4);
        EXPECT_LE(e.m_EdgeWidthPcent, 0.25 / 3);
    }
}

// --- Clouds ----------------------------------------------------------------

// Two flat areas: the threshold lies midway whatever the cloud share asks,
// the dark area is pure sky (the top colour on the top row) and the bright
// one is cloud.
TEST_F(FxOne, CloudsThresholdSitsBetweenTwoFlatAreas) {
    std::vector<COLORREF> cols;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            cols.push_back(x < 12 ? RGB(20, 20, 20) : RGB(230, 230, 230));
    const CDADC original = Picture(32, 24, cols);
    std::vector<std::uint8_t> vFirst;
    for (unsigned uArea : {5u, 50u, 95u}) {
        CFilSpec spec = Spec(CLOUDS);
        CClouds& c = Effect<CClouds>(spec);
        c.m_iAreaPcent = uArea;
        const CRender r = Render(spec, original, 1);
        ASSERT_TRUE(r.bOk);
        if (vFirst.empty()) vFirst = r.Bytes();
        EXPECT_EQ(r.Bytes(), vFirst) << uArea;
        for (int y = 0; y < 24; ++y) {
            const COLORREF sky = MixColours(1.0 - y / 24.0, c.m_colSkyTop, c.m_colSkyBot);
            // Away from the boundary, which the selection's smoothing blurs.
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(Pixel(r.out, x, y), sky) << x << "," << y;
            for (int x = 16; x < 32; ++x)
                ASSERT_NE(Pixel(r.out, x, y), sky) << x << "," << y;
        }
        EXPECT_EQ(Pixel(r.out, 0, 0), c.m_colSkyTop);
    }
}

// A one-pixel picture has a flat pattern: sky, not the black of a bad weight.
TEST_F(FxOne, CloudsOfOnePixelAreSky) {
    CFilSpec spec = Spec(CLOUDS);
    const CRender r = Render(spec, Picture(1, 1, {RGB(200, 30, 30)}), 2);
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(Pixel(r.out, 1, 1), Effect<CClouds>(spec).m_colSkyTop);
}

// A new seed moves the sky pattern.
TEST_F(FxOne, CloudsSeedMovesThePattern) {
    const CDADC original = Original(40, 30);
    EXPECT_NE(Render(Spec(CLOUDS, 1), original, 1).Bytes(),
              Render(Spec(CLOUDS, 2), original, 1).Bytes());
}
