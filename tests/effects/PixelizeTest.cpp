// Pixelize: tiles of the source colour at each cell centre, the same tiles in
// the vector file, gaps untouched.
#include "effects/Pixelize.h"
#include "TileEffectsSupport.h"
#include "effects/Effects.h"
#include "engine/Geometry.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace {

class PixelizeTest : public ::testing::Test {
protected:
    void SetUp() override { InstallEffects(); }
    static CFilSpec Spec(int nTiles) {
        CFilSpec spec;
        spec.SetFilter(65, false);
        static_cast<CPixelize*>(spec.Filter())->m_iNumXTiles = nTiles;
        spec.m_uSeed = 5;
        return spec;
    }
    CScopedSink m_Sink;
    CTempDir m_Dir;
};

} // namespace

// Column and row counts: clamped counts, tall and very wide images. The vector
// file holds one filled rectangle per tile, of the colour painted there.
TEST_F(PixelizeTest, VectorTilesMatchThePaintedTiles) {
    struct {
        int w, h, nTiles, iAA, nx, ny;
    } const cases[] = {
        {40, 20, 2, 1, 4, 2},     // too few: 4 columns
        {300, 4, 200, 1, 150, 2}, // too many: 150 columns
        {20, 60, 10, 2, 10, 30},  // tall: more rows than columns
        {100, 3, 50, 1, 50, 1},   // very wide: still one row
        {63, 41, 13, 4, 13, 8},
    };
    for (const auto& c : cases) {
        const CDADC original = Original(c.w, c.h);
        const std::string szPs = m_Dir.File("pix.ps");
        const CRender r = Render(Spec(c.nTiles), original, c.iAA, szPs);
        ASSERT_TRUE(r.bOk);
        const auto shapes = ReadPs(szPs);
        ASSERT_EQ(shapes.size(), std::size_t(c.nx) * c.ny) << c.w << "x" << c.h;
        const int nUsed = std::min(c.nTiles, std::max(4, c.w / 2)); // tiles of two pixels at least
        const CSquareGrid src(original.Size(), nUsed);
        for (int i = 0; i < c.nx; ++i)
            for (int j = 0; j < c.ny; ++j) {
                // Written column by column.
                const CPsShape& s = shapes[std::size_t(i) * c.ny + j];
                ASSERT_TRUE(s.bFill);
                ASSERT_EQ(s.pts.size(), 4u);
                const int x = int(s.pts[0].first), y = int(s.pts[0].second);
                const POINT p = src.GetCellCentre(i, j);
                EXPECT_EQ(s.col, Pixel(original, p.x, p.y));
                // The rectangle's top-left pixel carries the tile colour.
                EXPECT_EQ(Pixel(r.out, x, y), s.col) << "tile " << i << "," << j;
                // Laid out on the original's grid, scaled by the level.
                const RECT rc = src.GetCellRect(i, j, c.iAA);
                EXPECT_EQ(x, rc.left);
                EXPECT_EQ(y, rc.top);
            }
    }
}

// Between tiles the output keeps what it held; at level 4 the tiles carry
// the level 1 colours at four times the size.
TEST_F(PixelizeTest, GapsKeepTheOutputAndLevelsShareColours) {
    const CDADC original = Original(50, 30);
    const CRender r1 = Render(Spec(10), original, 1); // 5-pixel tiles painted 4 wide
    const CRender r4 = Render(Spec(10), original, 4);
    ASSERT_TRUE(r1.bOk && r4.bOk);
    int nGap = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) {
            const COLORREF c = Pixel(r1.out, x, y);
            if (c == RGB(255, 0, 255)) {
                ++nGap;
                continue;
            }
            EXPECT_EQ(Pixel(r4.out, 4 * x + 1, 4 * y + 1), c) << x << "," << y;
        }
    EXPECT_EQ(nGap, 50 * 30 - 10 * 6 * 16);
}

// Tiles under two pixels wide would halve to nothing: each keeps one pixel,
// so no part of a small picture stays unpainted.
TEST_F(PixelizeTest, TinyTilesStillCoverThePicture) {
    const CDADC original = Original(10, 10);
    const CRender r = Render(Spec(50), original, 1);
    ASSERT_TRUE(r.bOk);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_NE(Pixel(r.out, x, y), RGB(255, 0, 255));
}
