// Mosaic: stones in the vector file match the stones painted, joint sizes,
// highlight directions and the three layouts.
#include "effects/Mosaic.h"
#include "TileEffectsSupport.h"
#include "base/ZrfMath.h"
#include "effects/Effects.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fxtest;

namespace {

class MosaicTest : public ::testing::Test {
protected:
    void SetUp() override { InstallEffects(); }
    static CFilSpec Spec(int eGeom, double dTileSide, double dBordWide, int eDir) {
        CFilSpec spec;
        spec.SetFilter(53, false);
        auto& fx = *static_cast<CMosaic*>(spec.Filter());
        fx.m_eGeom = eGeom;
        fx.m_TileSide = dTileSide;
        fx.m_BordWide = dBordWide;
        fx.m_eDir = eDir;
        spec.m_uSeed = 21;
        return spec;
    }
    static std::vector<CPsShape> Fills(const std::vector<CPsShape>& shapes) {
        std::vector<CPsShape> v;
        for (const auto& s : shapes)
            if (s.bFill) v.push_back(s);
        return v;
    }
    static bool AxisAligned(const CPsShape& s) {
        return s.pts.size() == 4 && s.pts[0].second == s.pts[1].second &&
               s.pts[1].first == s.pts[2].first && s.pts[2].second == s.pts[3].second &&
               s.pts[3].first == s.pts[0].first;
    }
    CScopedSink m_Sink;
    CTempDir m_Dir;
};

} // namespace

// Every stone written is painted: its colour lies at its middle in the
// picture. The grid holds (W / t) x (H / t) stones; tiny tiles become 4 pixels
// wide in the grid.
TEST_F(MosaicTest, VectorStonesMatchThePaintedStones) {
    struct {
        int eGeom, w, h, iAA;
        double dTile;
        int nExpected; // stones, or -1 when the layout decides
    } const cases[] = {
        {0, 200, 120, 1, 5.0, 20 * 12}, // 10-pixel tiles
        {0, 200, 120, 2, 5.0, 20 * 12},
        {0, 40, 30, 1, 2.0, 10 * 7}, // no whole pixel: 4-pixel tiles
        {1, 200, 120, 2, 5.0, -1},
        {2, 200, 150, 4, 5.0, -1},
    };
    for (const auto& c : cases) {
        const CDADC original = Original(c.w, c.h);
        const std::string szPs = m_Dir.File("mosaic.ps");
        const CRender r = Render(Spec(c.eGeom, c.dTile, 22.5, 0), original, c.iAA, szPs);
        ASSERT_TRUE(r.bOk);
        const auto fills = Fills(ReadPs(szPs));
        if (c.nExpected >= 0) {
            EXPECT_EQ(int(fills.size()), c.nExpected) << c.eGeom;
        }
        ASSERT_GT(fills.size(), 10u);
        int nMismatch = 0;
        for (const auto& s : fills) {
            double x = 0, y = 0;
            for (const auto& p : s.pts)
                x += p.first, y += p.second;
            x /= double(s.pts.size()), y /= double(s.pts.size());
            if (x < 0 || y < 0 || x >= r.out.Width() || y >= r.out.Height()) continue;
            nMismatch += Pixel(r.out, int(x), int(y)) != s.col;
        }
        // Neighbouring wedges may just overlap at a middle pixel of a tiny stone.
        EXPECT_LE(nMismatch, int(fills.size()) / 50) << "layout " << c.eGeom << " at " << c.iAA;
    }
}

// A joint jitter under one pixel moves every corner by exactly one pixel of
// the original: the joints keep their width at every level.
TEST_F(MosaicTest, SmallJitterMovesEveryCornerByOnePixel) {
    const CDADC original = Original(100, 60); // 10-pixel tiles, jitter 10 x 5 % = 0
    for (int aa : {1, 2, 4}) {
        const std::string szPs = m_Dir.File("grid.ps");
        ASSERT_TRUE(Render(Spec(0, 10.0, 5.0, 0), original, aa, szPs).bOk);
        const auto fills = Fills(ReadPs(szPs));
        ASSERT_EQ(fills.size(), 10u * 6);
        const int t = 10 * aa;
        for (const auto& s : fills) {
            ASSERT_TRUE(AxisAligned(s));
            EXPECT_EQ(int(s.pts[0].first) % t, aa) << aa;
            EXPECT_EQ(int(s.pts[1].first) % t, t - aa) << aa;
            EXPECT_EQ(int(s.pts[0].second) % t, aa) << aa;
            EXPECT_EQ(int(s.pts[2].second) % t, t - aa) << aa;
        }
    }
}

// Direction 0 draws no highlights; anything above 8 draws as 8 (a preset may
// hold any number); other directions differ.
TEST_F(MosaicTest, HighlightDirections) {
    const CDADC original = Original(120, 90);
    auto render = [&](int eDir, std::size_t* pStrokes) {
        const std::string szPs = m_Dir.File("dir.ps");
        const CRender r = Render(Spec(1, 6.0, 22.5, eDir), original, 2, szPs);
        EXPECT_TRUE(r.bOk);
        const auto shapes = ReadPs(szPs);
        *pStrokes = shapes.size() - Fills(shapes).size();
        return r.Bytes();
    };
    std::size_t n0 = 0, n2 = 0, n8 = 0, n9 = 0, n4 = 0;
    render(0, &n0);
    const auto a2 = render(2, &n2), a8 = render(8, &n8), a9 = render(9, &n9), a4 = render(4, &n4);
    EXPECT_EQ(n0, 0u);
    EXPECT_GT(n2, 0u);
    EXPECT_EQ(a8, a9);
    EXPECT_EQ(n8, n9);
    EXPECT_NE(a2, a4);
}

// Rings over the whole image have no grid stones; the disc layout has grid
// stones, none reaching into the disc, and rings inside it.
TEST_F(MosaicTest, LayoutsPlaceGridAndRings) {
    const int w = 160, h = 100, aa = 1;
    const CDADC original = Original(w, h);
    for (int eGeom : {1, 2}) {
        const std::string szPs = m_Dir.File("layout.ps");
        ASSERT_TRUE(Render(Spec(eGeom, 10.0, 5.0, 0), original, aa, szPs).bOk);
        const auto fills = Fills(ReadPs(szPs));
        const double R = std::min(w, h) / 2, cx = w / 2, cy = h / 2;
        int nGrid = 0, nOther = 0;
        for (const auto& s : fills) {
            if (!AxisAligned(s)) {
                ++nOther;
                continue;
            }
            ++nGrid;
            for (const auto& p : s.pts)
                EXPECT_GT(std::hypot(p.first - cx, p.second - cy), R) << "corner in the disc";
        }
        EXPECT_GT(nOther, 8) << eGeom;
        if (eGeom == 1)
            EXPECT_EQ(nGrid, 0);
        else
            EXPECT_GE(nGrid, 16); // the side columns outside the disc
    }
}

TEST_F(MosaicTest, RandomChoiceKeepsTilesOfFivePixels) {
    SeedRandom(5);
    CMosaic fx;
    CHsvSelection hsv;
    for (int i = 0; i < 300; ++i) {
        fx.AutoChoose(hsv, SIZE{400, 300});
        EXPECT_GE(int(400 * fx.m_TileSide / 100), 5);
        EXPECT_LE(fx.m_TileSide, 4.5);
        EXPECT_EQ(fx.m_BordWide, 5.0);
        EXPECT_TRUE(fx.m_eGeom == 1 || fx.m_eGeom == 2);
        EXPECT_TRUE(fx.m_eDir >= 1 && fx.m_eDir <= 8);
    }
}
