// The jittered cells and summed-area tables against brute force, and the
// edges of Rainbow Circles and Ragged Edges that the registry walk does not
// reach: zones off the picture, grey photos, tiny and very wide pictures.
#include "TileEffectsSupport.h"
#include "base/ZrfMath.h"
#include "effects/Braque.h"
#include "effects/Cells.h"
#include "effects/Cubist.h"
#include "effects/DigitalCubist.h"
#include "effects/Effects.h"
#include "effects/Parnassum.h"
#include "effects/PrimitiveArt.h"
#include "effects/RaggedEdges.h"
#include "effects/RainbowCircles.h"
#include "effects/TeknoFragmentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace fxtest;

namespace {

// Largest channel minus smallest: 0 for greys.
int Chroma(COLORREF c) {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return std::max({r, g, b}) - std::min({r, g, b});
}

class CellsEffects : public CEffectTest {};

} // namespace

// With a jitter of at most a half cell no seed two cells away can be nearer
// than a point's own, so the 3 x 3 search must agree with a search over all
// seeds, for the nearest, the second nearest and the distance to their border.
TEST_F(CellsEffects, JitterCellsFindWhatAFullSearchFinds) {
    SeedRandom(3);
    CJitterCells cells(SIZE{97, 61}, 9.5, 0.5);
    ASSERT_EQ(cells.SeedCount(), cells.CellsX() * cells.CellsY());
    for (double y = 0.25; y < 61; y += 1.7)
        for (double x = 0.5; x < 97; x += 1.3) {
            const CJitterCells::CHit hit = cells.Nearest(x, y);
            int b1 = -1, b2 = -1;
            double d1 = 1e30, d2 = 1e30;
            for (int id = 0; id < cells.SeedCount(); ++id) {
                const double d = std::hypot(cells.SeedX(id) - x, cells.SeedY(id) - y);
                if (d < d1)
                    d2 = d1, b2 = b1, d1 = d, b1 = id;
                else if (d < d2)
                    d2 = d, b2 = id;
            }
            ASSERT_EQ(hit.id, b1) << x << "," << y;
            EXPECT_NEAR(hit.d1, d1, 1e-4);
            if (hit.id2 == b2) {
                const double sep = std::hypot(cells.SeedX(b2) - cells.SeedX(b1),
                                              cells.SeedY(b2) - cells.SeedY(b1));
                EXPECT_NEAR(hit.edge, (d2 * d2 - d1 * d1) / (2 * sep), 1e-3);
            }
        }
    // Extra seeds stay in their cell and are found.
    const int before = cells.SeedCount(), cell = cells.CellAt(40, 30);
    cells.AddSeeds(cell, 2);
    ASSERT_EQ(cells.SeedCount(), before + 2);
    for (int id = before; id < before + 2; ++id) {
        EXPECT_EQ(cells.CellAt(cells.SeedX(id), cells.SeedY(id)), cell);
        EXPECT_EQ(cells.Nearest(cells.SeedX(id), cells.SeedY(id)).id, id);
    }
    // A picture smaller than one cell still has one.
    CJitterCells one(SIZE{3, 2}, 50, 0.9);
    EXPECT_EQ(one.SeedCount(), 1);
    EXPECT_EQ(one.Nearest(1, 1).id2, -1);
}

TEST_F(CellsEffects, IntegralImageMeansAndVariancesMatchDirectSums) {
    const int w = 37, h = 23;
    std::vector<std::uint8_t> map(std::size_t(w) * h);
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = std::uint8_t((i * 7919u) % 256);
    const CIntegralImage sat(map.data(), SIZE{w, h}, true);
    const CDADC photo = Original(w, h);
    const CIntegralImage rgb(photo);
    struct Case {
        int l, t, r, b;
    };
    for (const Case c : {Case{0, 0, w, h}, Case{3, 4, 10, 20}, Case{36, 22, 37, 23},
                         Case{-5, -5, 4, 3}, Case{20, 5, 50, 40}}) {
        const int l = std::max(c.l, 0), t = std::max(c.t, 0), r = std::min(c.r, w),
                  b = std::min(c.b, h);
        double s = 0, sq = 0, sr = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) {
                const double v = map[std::size_t(y) * w + x];
                s += v, sq += v * v, sr += GetRValue(Pixel(photo, x, y));
            }
        const double n = double(r - l) * (b - t), mean = s / n;
        EXPECT_NEAR(sat.Mean(c.l, c.t, c.r, c.b), mean, 1e-9);
        EXPECT_NEAR(sat.Var(c.l, c.t, c.r, c.b), sq / n - mean * mean, 1e-6);
        EXPECT_NEAR(GetRValue(rgb.MeanRGB(c.l, c.t, c.r, c.b)), sr / n, 0.5001);
    }
    EXPECT_EQ(sat.Mean(5, 5, 5, 9), 0.0) << "an empty rectangle";
    // More white pixels than a 32-bit sum holds: the mean is still exact.
    const SIZE big{8200, 2100};
    const std::vector<std::uint8_t> white(std::size_t(big.cx) * big.cy, 255);
    const CIntegralImage satBig(white.data(), big, false);
    EXPECT_EQ(satBig.Mean(0, 0, big.cx, big.cy), 255.0);
    EXPECT_EQ(satBig.Mean(1, 7, big.cx - 3, big.cy), 255.0);
    EXPECT_EQ(sat.Mean(40, 0, 45, 5), 0.0) << "a rectangle off the map";
}

// Rings always show: on a grey photo with no saturation boost, and with a
// zone that starts beyond the farthest corner or has no width.
TEST_F(CellsEffects, RainbowCirclesNeverLeaveThePhotoAsItWas) {
    const CDADC grey = Flat(64, 48, RGB(128, 128, 128));
    struct Case {
        double start, end, sat;
    };
    for (const Case c : {Case{0, 200, 0}, Case{200, 200, 1}, Case{500, 300, 1}, Case{0, 0, 1}}) {
        for (const int iAA : {1, 2}) {
            const CRender r = Render(Spec<CRainbowCircles>(
                                         [&](CRainbowCircles& f) {
                                             f.m_StartRadiusPcent = c.start;
                                             f.m_EndRadiusPcent = c.end;
                                             f.m_SatBoost = c.sat;
                                         },
                                         7),
                                     grey, iAA);
            ASSERT_TRUE(r.bOk);
            int coloured = 0;
            for (int y = 0; y < r.out.Height(); ++y)
                for (int x = 0; x < r.out.Width(); ++x)
                    coloured += Chroma(Pixel(r.out, x, y)) > 20;
            EXPECT_GT(coloured, r.out.Width() * r.out.Height() / 50)
                << c.start << ".." << c.end << " at " << iAA;
        }
    }
}

// The sheet lies inside the tear: its middle is the photo, its corners the
// ground; tiny and very wide pictures tear too.
TEST_F(CellsEffects, RaggedEdgesTearInsideThePicture) {
    const COLORREF ground = RGB(0, 90, 0);
    auto ragged = [&](bool bJagged, bool bHairy) {
        return Spec<CRaggedEdges>(
            [=](CRaggedEdges& f) {
                f.m_Bkg.m_col1 = ground;
                f.m_bJaggedEdges = bJagged;
                f.m_bHairyEdges = bHairy;
                f.m_EdgeWidthPcent = 10;
            },
            7);
    };
    const CDADC photo = Flat(80, 60, RGB(200, 40, 40));
    for (const int iAA : {1, 2, 4}) {
        const CRender r = Render(ragged(true, true), photo, iAA);
        ASSERT_TRUE(r.bOk);
        EXPECT_EQ(Pixel(r.out, 40 * iAA, 30 * iAA), RGB(200, 40, 40));
        EXPECT_EQ(Pixel(r.out, 0, 0), ground) << "the shadow falls down and right";
        // A clean inset: half the deepest tear on every side.
        const CRender c = Render(ragged(false, false), photo, iAA);
        ASSERT_TRUE(c.bOk);
        // Above the inset lies the ground, perhaps in the sheet's soft shadow.
        EXPECT_EQ(GetRValue(Pixel(c.out, 40 * iAA, 3 * iAA / 2)), 0);
        EXPECT_EQ(Pixel(c.out, 40 * iAA, 4 * iAA), RGB(200, 40, 40));
    }
    for (const SIZE sz : {SIZE{3, 2}, SIZE{1, 1}, SIZE{600, 5}}) {
        const CRender r = Render(ragged(true, true), Original(sz.cx, sz.cy), 2);
        EXPECT_TRUE(r.bOk) << sz.cx << "x" << sz.cy;
    }
}

// Pictures the cells are not made for: smaller than one facet, one pixel
// high, or a single flat colour (a force field of zeros), at every level; and
// a stop asked for before the drawing starts is reported, not painted over.
TEST_F(CellsEffects, TinyWideAndFlatPicturesStillPaint) {
    for (const int iType :
         {CCubist::FILTER_TYPE, CBraque::FILTER_TYPE, CDigitalCubist::FILTER_TYPE,
          CTeknoFragmentation::FILTER_TYPE, CPrimitiveArt::FILTER_TYPE, CParnassum::FILTER_TYPE,
          CRainbowCircles::FILTER_TYPE, CRaggedEdges::FILTER_TYPE}) {
        CFilSpec stopped;
        stopped.SetFilter(iType, true);
        EXPECT_FALSE(Render(stopped, Original(40, 30), 2, "", RGB(255, 0, 255), true).bOk)
            << iType << " ignores the stop";
        for (const SIZE sz : {SIZE{1, 1}, SIZE{3, 2}, SIZE{300, 1}, SIZE{40, 30}}) {
            for (const bool bFlat : {false, true}) {
                const CDADC in =
                    bFlat ? Flat(sz.cx, sz.cy, RGB(90, 90, 90)) : Original(sz.cx, sz.cy);
                CFilSpec spec;
                spec.SetFilter(iType, true);
                spec.m_uSeed = 3;
                for (const int iAA : {1, 4})
                    EXPECT_TRUE(Render(spec, in, iAA).bOk)
                        << iType << " " << sz.cx << "x" << sz.cy << (bFlat ? " flat" : "") << " aa "
                        << iAA;
            }
        }
    }
}
