// Relief Map: height bands, contour lines at every map size, labels spaced by
// a counter that lives for the whole run, and the random choice's rules.
#include "effects/ReliefMap.h"
#include "TileEffectsSupport.h"
#include "base/ZrfMath.h"
#include "effects/Effects.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace {

constexpr COLORREF WATER = RGB(0, 0, 255);
constexpr COLORREF SNOW = RGB(255, 0, 255);
constexpr COLORREF CONTOUR = RGB(100, 100, 120);

class ReliefMapTest : public ::testing::Test {
protected:
    void SetUp() override { InstallEffects(); }
    // Water and snow in colours that no lit or grained land can take.
    static CFilSpec Spec(unsigned uSea, unsigned uSnow, bool bContours = false) {
        CFilSpec spec;
        spec.SetFilter(77, false);
        auto& fx = *static_cast<CReliefMap*>(spec.Filter());
        fx.m_colWater = WATER;
        fx.m_colSnow = SNOW;
        fx.m_iSeaLevel = uSea;
        fx.m_iHillStart = std::max(uSea, 102u);
        fx.m_iBarrenStart = std::max(uSea, 153u);
        fx.m_iSnowLine = uSnow;
        fx.m_bContours = bContours;
        spec.m_uSeed = 9;
        return spec;
    }
    struct CCounts {
        int nWater = 0, nSnow = 0, nContour = 0;
    };
    static CCounts Count(const CDADC& d) {
        CCounts n;
        for (int y = 0; y < d.Height(); ++y)
            for (int x = 0; x < d.Width(); ++x) {
                const COLORREF c = Pixel(d, x, y);
                n.nWater += c == WATER;
                // Snow keeps its hue when the slope shades it.
                n.nSnow += GetGValue(c) == 0 && GetRValue(c) == GetBValue(c) && GetRValue(c) > 0;
                n.nContour += c == CONTOUR;
            }
        return n;
    }
    CScopedSink m_Sink;
};

} // namespace

TEST_F(ReliefMapTest, SeaLevelAndSnowLineBoundTheBands) {
    const CDADC original = Original(80, 60);
    struct {
        unsigned uSea, uSnow;
        bool bWater, bSnow;
    } const cases[] = {
        {51, 204, true, true},
        {0, 204, false, true},     // v < 0 never holds
        {51, 255, true, false},    // v > 255 never holds
        {1000, 9000, true, false}, // beyond the range: as 255
    };
    for (const auto& c : cases) {
        const CRender r = Render(Spec(c.uSea, c.uSnow), original, 2);
        ASSERT_TRUE(r.bOk);
        const CCounts n = Count(r.out);
        EXPECT_EQ(n.nWater > 0, c.bWater) << c.uSea << " " << c.uSnow;
        EXPECT_EQ(n.nSnow > 0, c.bSnow) << c.uSea << " " << c.uSnow;
    }
}

// Maps under 42 pixels are traced at full size, even under 20 pixels; a flat
// map has no lines at all.
TEST_F(ReliefMapTest, ContoursAtEverySizeButNoneOnAFlatMap) {
    for (const SIZE sz : {SIZE{16, 16}, SIZE{30, 50}, SIZE{120, 90}})
        for (int iAA : {1, 4}) {
            const CDADC original = Original(sz.cx, sz.cy);
            EXPECT_EQ(Count(Render(Spec(51, 204, false), original, iAA).out).nContour, 0);
            EXPECT_GT(Count(Render(Spec(51, 204, true), original, iAA).out).nContour, 0)
                << sz.cx << "x" << sz.cy << " at " << iAA;
        }
    const CDADC flat(60, 60, RGB(90, 90, 90));
    const CRender r = Render(Spec(0, 204, true), flat, 1);
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(Count(r.out).nContour, 0);
}

// The labels are placed by a count that starts afresh with each render, so
// the same render twice is the same picture whatever ran before it.
TEST_F(ReliefMapTest, LabelsDoNotDependOnEarlierRenders) {
    const CDADC original = Original(200, 150);
    CFilSpec spec = Spec(51, 204, true);
    static_cast<CReliefMap*>(spec.Filter())->m_bNumbered = true;
    const auto a = Render(spec, original, 1).Bytes();
    const auto b = Render(spec, original, 1).Bytes();
    EXPECT_EQ(a, b);
    static_cast<CReliefMap*>(spec.Filter())->m_bNumbered = false;
    EXPECT_NE(a, Render(spec, original, 1).Bytes()); // labels were drawn
}

TEST_F(ReliefMapTest, RandomChoiceKeepsTheOrderAndLeavesNumberingAlone) {
    SeedRandom(123);
    CReliefMap fx;
    CHsvSelection hsv;
    int nContours = 0;
    const int N = 3000;
    for (int i = 0; i < N; ++i) {
        fx.m_bNumbered = true;
        fx.AutoChoose(hsv, SIZE{100, 100});
        EXPECT_LE(fx.m_iSeaLevel, fx.m_iHillStart);
        EXPECT_LE(fx.m_iHillStart, fx.m_iBarrenStart);
        EXPECT_LE(fx.m_iBarrenStart, fx.m_iSnowLine);
        EXPECT_LE(fx.m_iSnowLine, 255u);
        if (fx.m_bContours) {
            ++nContours;
            EXPECT_GE(hsv.Smooth(), 4);
        } else {
            EXPECT_TRUE(fx.m_bNumbered);
            EXPECT_LE(hsv.Smooth(), 4);
        }
        EXPECT_GE(hsv.Smooth(), 2);
    }
    // 34 of 101 draws turn contours on.
    EXPECT_NEAR(double(nContours) / N, 34.0 / 101, 0.03);
}
