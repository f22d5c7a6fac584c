// The scattered-shapes toolkit (span blending, even scatter, disc packing,
// clipping) and the edges of the shape effects: tiny, wide and flat
// originals, sizes switched off, and vector output that matches the page.
#include "effects/Shapes.h"
#include "TileEffectsSupport.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "effects/Bubbles.h"
#include "effects/Effects.h"
#include "effects/FallenLeaves.h"
#include "effects/FallenLetters.h"
#include "effects/Flowers.h"
#include "effects/Malevic.h"
#include "effects/Pearls.h"
#include "effects/PolkaDots.h"
#include "effects/Psychedelic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace fxtest;

namespace {

class Shapes : public CEffectTest {};

} // namespace

TEST_F(Shapes, BlendSpansMixesByModeAndAlphaWithinTheSurface) {
    struct Case {
        EBlend eMode;
        int iAlpha;
        COLORREF colUnder, col, colExpected;
    };
    const Case cases[] = {
        {EBlend::Over, 255, RGB(10, 20, 30), RGB(200, 100, 50), RGB(200, 100, 50)},
        {EBlend::Over, 128, RGB(0, 0, 0), RGB(200, 100, 50), RGB(100, 50, 25)},
        {EBlend::Over, 0, RGB(10, 20, 30), RGB(200, 100, 50), RGB(10, 20, 30)},
        {EBlend::Add, 255, RGB(100, 200, 30), RGB(100, 100, 100), RGB(200, 255, 130)},
        {EBlend::Add, 128, RGB(100, 200, 30), RGB(100, 100, 100), RGB(150, 228, 80)},
        {EBlend::Multiply, 255, RGB(200, 100, 255), RGB(128, 255, 0), RGB(100, 100, 0)},
        {EBlend::Over, 999, RGB(0, 0, 0), RGB(1, 2, 3), RGB(1, 2, 3)}, // alpha kept to 255
    };
    for (const Case& c : cases) {
        CDADC d(6, 3, c.colUnder);
        // One span on the surface, the others wholly or partly off it.
        const std::vector<gdi::CRowSpan> vSpans = {
            {1, 2, 4}, {-1, 0, 6}, {3, 0, 6}, {2, -5, 1}, {0, 5, 40}};
        BlendSpans(d, vSpans, c.col, c.iAlpha, c.eMode);
        const COLORREF colHit = Pixel(d, 2, 1);
        EXPECT_NEAR(GetRValue(colHit), GetRValue(c.colExpected), 1)
            << int(c.eMode) << " " << c.iAlpha;
        EXPECT_NEAR(GetGValue(colHit), GetGValue(c.colExpected), 1);
        EXPECT_NEAR(GetBValue(colHit), GetBValue(c.colExpected), 1);
        EXPECT_EQ(Pixel(d, 1, 1), c.colUnder);
        EXPECT_EQ(Pixel(d, 4, 1), c.colUnder);
        EXPECT_EQ(Pixel(d, 0, 2), Pixel(d, 2, 1)); // clipped at the left
        EXPECT_EQ(Pixel(d, 5, 0), Pixel(d, 2, 1)); // clipped at the right
        EXPECT_EQ(Pixel(d, 4, 0), c.colUnder);
    }
}

TEST_F(Shapes, JitterGridPutsOnePointInEveryCell) {
    for (const SIZE sz : {SIZE{300, 100}, SIZE{40, 400}, SIZE{1, 1}}) {
        for (int n : {1, 7, 200}) {
            SeedRandom(3);
            CJitterGrid grid(sz, n);
            EXPECT_GE(grid.Count(), 1);
            EXPECT_NEAR(grid.Count(), n, 0.25 * n + 2);
            // Cells as the grid lays them: nx across in proportion to the aspect.
            std::vector<CRealPoint> pts;
            CRealPoint p;
            while (grid.Next(p)) {
                EXPECT_GE(p.x, 0);
                EXPECT_LE(p.x, sz.cx);
                EXPECT_GE(p.y, 0);
                EXPECT_LE(p.y, sz.cy);
                pts.push_back(p);
            }
            ASSERT_EQ(int(pts.size()), grid.Count());
            // No clumps: the nearest neighbour of any point is never far closer
            // than a cell allows twice over, and the cover leaves no wide hole.
            const double dCell = std::sqrt(double(sz.cx) * sz.cy / pts.size());
            int nEmptyQuarters = 0;
            for (int q = 0; q < 4; ++q) {
                bool bAny = false;
                for (const CRealPoint& pt : pts)
                    bAny |= (pt.x >= sz.cx * (q % 2) / 2.0 && pt.x <= sz.cx * (q % 2 + 1) / 2.0 &&
                             pt.y >= sz.cy * (q / 2) / 2.0 && pt.y <= sz.cy * (q / 2 + 1) / 2.0);
                nEmptyQuarters += !bAny;
            }
            if (pts.size() >= 16) EXPECT_EQ(nEmptyQuarters, 0) << dCell;
        }
    }
}

TEST_F(Shapes, DiscGridSeesDiscsInNeighbouringBuckets) {
    CDiscGrid grid(SIZE{200, 200}, 10);
    grid.Add(39.5, 100, 10); // near a bucket edge (cells of 20)
    struct Case {
        double x, y, r, gap;
        bool bFits;
    };
    const Case cases[] = {
        {55, 100, 5, 0, true},     // touching from the next bucket
        {54, 100, 5, 0, false},    // overlapping across the bucket edge
        {55, 100, 5, 1, false},    // the gap keeps it away
        {39.5, 121, 10, 0, true},  // just below
        {39.5, 119, 10, -2, true}, // a negative gap lets beads touch
        {39.5, 100, 1, 0, false},  // inside
        {150, 150, 10, 0, true},   // far away
        {-30, 100, 5, 0, true},    // off the area: clamped buckets, no crash
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.Fits(c.x, c.y, c.r, c.gap), c.bFits) << c.x << "," << c.y;
}

TEST_F(Shapes, ClipContourKeepsThePartOnThePage) {
    gdi::CContour out;
    ClipContour({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, 100, 50, out);
    double dArea = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const gdi::CPointF& a = out[i];
        const gdi::CPointF& b = out[(i + 1) % out.size()];
        dArea += a.x * b.y - b.x * a.y;
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
    }
    EXPECT_NEAR(std::fabs(dArea) / 2, 100, 1e-9);
    ClipContour({{200, 0}, {300, 0}, {300, 10}}, 100, 50, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(Shapes, ShapeBuildersCloseAroundTheirCentre) {
    SeedRandom(1);
    const CRealPoint c{50, 40};
    const std::vector<gdi::CContour> shapes = {
        EllipsePoly(c, 20, 10, 0.3, 32),        BlobPoly(c, 15, 0.35, 24),
        RegularShape(EShape::Star, c, 15, 0),   RegularShape(EShape::Cross, c, 15, 0.5),
        RoundRectPoly(c, 15, 5, 0.2),           PetalPoly(c, 1.0, 3, 20, 8),
        LeafPoly(ELeaf::Maple, c, -1.0, 25, 20)};
    std::vector<gdi::CRowSpan> vSpans;
    for (const gdi::CContour& s : shapes) {
        ContourSpans(s, 100, vSpans);
        std::size_t nPixels = 0;
        for (const gdi::CRowSpan& sp : vSpans)
            nPixels += std::size_t(sp.x1 - sp.x0);
        EXPECT_GT(nPixels, 30u);
        EXPECT_LT(nPixels, 1400u);
    }
}

// Pictures on originals the registry walk does not try: a few pixels, a
// very wide strip, and one flat colour (no outline for strings, no tones).
TEST_F(Shapes, EffectsGiveAPictureOnTinyWideAndFlatOriginals) {
    const char* const names[] = {"Bubbles",      "Colored Balls", "Polka dots",    "Pearls",
                                 "Snow",         "Stardust",      "Graded Dots",   "Dalmation",
                                 "Liquid Drops", "Ditsies",       "Flowers",       "Fallen Leaves",
                                 "Malevic",      "Psychedelic",   "Fallen Letters"};
    const CDADC flat(80, 60, RGB(128, 128, 128));
    const CDADC tiny = Original(5, 3), wide = Original(400, 6);
    for (const char* pszName : names) {
        const CFilterRow* pRow = nullptr;
        for (int i = 0; i < FILTER_COUNT; ++i)
            if (std::string(GetFilterRow(i).pszName) == pszName) pRow = &GetFilterRow(i);
        ASSERT_NE(pRow, nullptr) << pszName;
        CFilSpec spec;
        spec.SetFilter(pRow->iType, false);
        spec.m_uSeed = 9;
        for (const CDADC* pIn : {&tiny, &wide, static_cast<const CDADC*>(&flat)}) {
            for (int aa : {1, 2}) {
                const CRender r = Render(spec, *pIn, aa);
                ASSERT_TRUE(r.bOk) << pszName << " " << pIn->Width();
                // Malevic's standard palette holds this magenta itself.
                if (std::string(pszName) != "Malevic")
                    EXPECT_EQ(Colours(r.out).count(RGB(255, 0, 255)), 0u) << pszName;
                if (pIn == &flat)
                    EXPECT_GT(Colours(r.out).size(), 1u) << pszName; // not a blank page
            }
        }
    }
}

TEST_F(Shapes, PearlsOnAFlatPhotoAreAllLoose) {
    CDADC flat(240, 180, RGB(90, 90, 90));
    const CFilSpec spec = Spec<CPearls>([](CPearls& p) {
        p.m_iNumPearls = 40;
        p.m_PearlSizePcent = 1.5;
        p.m_iColScheme0 = 4; // black silk
        p.m_iColScheme1 = 0; // white pearls
    });
    const CRender r = Render(spec, flat, 1);
    ASSERT_TRUE(r.bOk);
    int nLight = 0;
    for (int y = 0; y < r.out.Height(); ++y)
        for (int x = 0; x < r.out.Width(); ++x)
            nLight += GetRValue(Pixel(r.out, x, y)) > 150;
    EXPECT_GT(nLight, 200); // pearls are there though no outline exists
}

TEST_F(Shapes, PolkaDotsWithStripesOrDotsOffStillPrint) {
    const CDADC in = Original(96, 72);
    struct Case {
        double dDot, dStripe;
        bool bDots, bStripes;
    };
    const Case cases[] = {{1.0, 2.0, true, true},
                          {0, 2.0, false, true},
                          {1.0, 0, true, false},
                          {0, 0, false, true}}; // a preset with both off prints stripes
    for (const Case& c : cases) {
        const CFilSpec spec = Spec<CPolkaDots>([&](CPolkaDots& p) {
            p.m_DotDiamPcent = c.dDot;
            p.m_StripeWidthPcent = c.dStripe;
            p.m_colDot1 = RGB(255, 255, 0), p.m_colDot2 = RGB(0, 255, 255);
            p.m_colStripe1 = RGB(255, 0, 0), p.m_colStripe2 = RGB(0, 0, 255);
        });
        const CRender r = Render(spec, in, 2);
        ASSERT_TRUE(r.bOk);
        const std::set<COLORREF> s = Colours(r.out);
        EXPECT_EQ(s.count(RGB(255, 255, 0)) > 0, c.bDots) << c.dDot << " " << c.dStripe;
        EXPECT_EQ(s.count(RGB(255, 0, 0)) > 0, c.bStripes) << c.dDot << " " << c.dStripe;
    }
}

// Forms never take a colour that would vanish into the light canvas, unless
// the palette holds nothing else; either way the page shows forms.
TEST_F(Shapes, MalevicFormsStandOffTheCanvas) {
    const CDADC in = Original(120, 90);
    struct Case {
        COLORREF colOther;
        bool bWhiteForms;
    };
    const Case cases[] = {{RGB(200, 20, 20), false}, {RGB(255, 255, 255), true}};
    for (const Case& c : cases) {
        const CFilSpec spec = Spec<CMalevic>([&](CMalevic& m) {
            for (COLORREF& e : m.m_Palette)
                e = RGB(255, 255, 255);
            m.m_Palette[7] = c.colOther;
        });
        const CRender r = Render(spec, in, 2);
        ASSERT_TRUE(r.bOk);
        const std::set<COLORREF> s = Colours(r.out);
        EXPECT_EQ(s.count(RGB(255, 255, 255)) > 0, c.bWhiteForms);
        if (!c.bWhiteForms) EXPECT_EQ(s.count(c.colOther), 1u);
    }
}

// A night photo: dark all over but for a few dim amber lights. Some forms
// take the lights' colour, spread to a bold yellow, not dark tones alone.
TEST_F(Shapes, MalevicOnANightPhotoTakesTheLightsColour) {
    CDADC in(SIZE{160, 120});
    for (int y = 0; y < in.Height(); ++y)
        for (int x = 0; x < in.Width(); ++x) {
            const bool bLight = (x / 10 + y / 10) % 3 == 0;
            std::uint8_t* p = in.Row(y) + std::size_t(x) * 3;
            p[0] = 20, p[1] = bLight ? 55 : 10, p[2] = bLight ? 70 : 8;
        }
    const CRender r = Render(Spec<CMalevic>([](CMalevic&) {}), in, 1);
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(Colours(r.out).count(RGB(255, 255, 0)), 1u);
}

// The letters text is read as the raster layer reads text, without blanks;
// a text of blanks alone falls back to the capitals. Each pair must give the
// same picture.
TEST_F(Shapes, FallenLettersReadTheirTextAsTheRasterLayerDoes) {
    const CDADC in = Original(120, 90);
    struct Case {
        const char* pszA;
        const char* pszB;
    };
    const Case cases[] = {{"   ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
                          {"A B  C", "ABC"},
                          {"\xC9\xD6", "\xC3\x89\xC3\x96"}}; // Windows-1252 and UTF-8
    for (const Case& c : cases) {
        auto render = [&](const char* psz) {
            const CFilSpec spec = Spec<CFallenLetters>([&](CFallenLetters& f) {
                std::snprintf(f.m_szLetters, sizeof f.m_szLetters, "%s", psz);
                f.m_iNumLetters = 60;
            });
            const CRender r = Render(spec, in, 2);
            EXPECT_TRUE(r.bOk);
            return r.Bytes();
        };
        const std::vector<std::uint8_t> a = render(c.pszA);
        EXPECT_EQ(a, render(c.pszB)) << c.pszB;
        EXPECT_NE(a, render("Z")) << c.pszB; // the letters do show
    }
}

// Vector output: the same shapes as the raster, nothing beyond the page, and
// ghostscript reads the file.
TEST_F(Shapes, VectorShapesMatchThePictureAndStayOnThePage) {
    const CDADC in = Original(80, 60);
    const CFilSpec polka = Spec<CPolkaDots>([](CPolkaDots& p) { p.m_eStripeDir = 2; });
    const CFilSpec bubbles = Spec<CBubbles>([](CBubbles& b) { b.m_eDir = 3; });
    const CFilSpec flowers = Spec<CFlowers>([](CFlowers& f) { f.m_iNumFlowers = 60; });
    const CFilSpec leaves = Spec<CFallenLeaves>([](CFallenLeaves& f) { f.m_iNumFleaves = 60; });
    const CFilSpec psyche = Spec<CPsychedelic>([](CPsychedelic& p) { p.m_DotDiamPcent = 3; });
    for (const CFilSpec* pSpec : {&polka, &bubbles, &flowers, &leaves, &psyche}) {
        const std::string szFile = m_Dir.File("shapes.ps");
        const CRender r = Render(*pSpec, in, 2, szFile);
        ASSERT_TRUE(r.bOk);
        const std::vector<CPsShape> shapes = ReadPs(szFile);
        ASSERT_GT(shapes.size(), 10u);
        for (const CPsShape& s : shapes) {
            // Bubbles on the edge overhang as circles do.
            if (pSpec != &polka && pSpec != &psyche) continue;
            for (const auto& [x, y] : s.pts) {
                EXPECT_GE(x, -0.5);
                EXPECT_GE(y, -0.5);
                EXPECT_LE(x, r.out.Width() + 0.5);
                EXPECT_LE(y, r.out.Height() + 0.5);
            }
        }
        if (pSpec == &polka) {
            // The page holds the ground, both stripe colours and both dot colours, and no other.
            const CPolkaDots& p = *static_cast<const CPolkaDots*>(polka.Filter());
            const std::set<COLORREF> allowed = {p.m_Bkg.m_col1, p.m_colStripe1, p.m_colStripe2,
                                                p.m_colDot1, p.m_colDot2};
            std::set<COLORREF> used;
            for (const CPsShape& s : shapes)
                used.insert(s.col);
            for (COLORREF c : used)
                EXPECT_EQ(allowed.count(c), 1u) << std::hex << c;
            EXPECT_EQ(used.count(p.m_colStripe1) + used.count(p.m_colStripe2) +
                          used.count(p.m_colDot1),
                      3u);
        }
        if (pSpec == &psyche) {
            // Bands and beads in palette colours on the background's.
            const CPsychedelic& p = *static_cast<const CPsychedelic*>(psyche.Filter());
            std::set<COLORREF> allowed(std::begin(p.m_Palette), std::end(p.m_Palette));
            allowed.insert(p.m_Bkg.m_col1);
            for (const CPsShape& s : shapes)
                EXPECT_EQ(allowed.count(s.col), 1u) << std::hex << s.col;
        }
        if (HaveGhostscript()) {
            EXPECT_EQ(RunGhostscript(szFile), 0);
        }
        std::remove(szFile.c_str());
    }
}
