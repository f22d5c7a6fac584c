// The tile, grid and pattern effects: the grid helpers they share, the edges
// of each effect's own logic (tiny and very wide pictures, extreme values),
// tones the right way round, and vector files that ghostscript renders with
// the same shapes as the picture.
#include "TileEffectsSupport.h"
#include "base/ZrfMath.h"
#include "effects/Banya.h"
#include "effects/ColorTV.h"
#include "effects/CrossStitch.h"
#include "effects/Dice.h"
#include "effects/Effects.h"
#include "effects/Embroidery.h"
#include "effects/Ethnic.h"
#include "effects/Grid.h"
#include "effects/Haaisi.h"
#include "effects/Indigo.h"
#include "effects/Monitor.h"
#include "effects/NumberPuzzle.h"
#include "effects/OpArt.h"
#include "effects/Phases.h"
#include "effects/PopArt.h"
#include "effects/Shapes.h"
#include "effects/SpiderSWeb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace fxtest;

namespace {

// Left half one colour, right half another.
CDADC Halves(int w, int h, COLORREF colLeft, COLORREF colRight) {
    CDADC d = Flat(w, h, colLeft);
    d.GetDC()->FillSolidRect(w / 2, 0, w - w / 2, h, colRight);
    return d;
}

double MeanLuma(const CDADC& d, RECT rc) {
    double s = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            const COLORREF c = Pixel(d, x, y);
            s += (2 * GetRValue(c) + 5 * GetGValue(c) + GetBValue(c)) / 8.0;
        }
    return s / double((rc.right - rc.left) * (rc.bottom - rc.top));
}

class Tiles : public CEffectTest {};

} // namespace

// Cell means: every pixel lands in exactly one cell (a cell across the split
// holds the blend of its share), and cells narrower than a pixel still get the
// pixel under their centre.
TEST_F(Tiles, CellMeansSplitAndSubPixelCells) {
    const CDADC d = Halves(40, 20, RGB(200, 0, 0), RGB(0, 0, 100));
    std::vector<COLORREF> vCols;
    std::vector<std::uint8_t> vVals;
    CellMeans(d, nullptr, CSquareGrid(d.Size(), 4), vCols, vVals);
    ASSERT_EQ(vCols.size(), 8u); // 4 x 2 cells of 10 x 10
    EXPECT_EQ(vCols[0], RGB(200, 0, 0));
    EXPECT_EQ(vCols[3], RGB(0, 0, 100));
    EXPECT_EQ(vVals[0], 50); // (2 * 200) / 8
    EXPECT_EQ(vVals[7], 12); // 100 / 8
    std::vector<std::uint8_t> vField(40 * 20, 7);
    CellMeans(d, vField.data(), CSquareGrid(d.Size(), 4), vCols, vVals);
    EXPECT_EQ(vVals[5], 7);

    const CDADC tiny = Halves(6, 3, RGB(255, 255, 255), RGB(0, 0, 0));
    CellMeans(tiny, nullptr, CSquareGrid(tiny.Size(), 12), vCols, vVals);
    ASSERT_EQ(vCols.size(), 12u * 6u);
    EXPECT_EQ(vCols.front(), RGB(255, 255, 255));
    EXPECT_EQ(vCols[11], RGB(0, 0, 0));
}

// Iso-lines: every end lies where the map, read linearly along the sampled
// side, crosses the level, and a bump gives one closed ring (each end shared
// by exactly two pieces); a flat map or one row gives nothing.
TEST_F(Tiles, IsoSegmentsTraceClosedRingsAtTheLevel) {
    const SIZE sz{12, 10};
    std::vector<std::uint8_t> map(120);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            map[std::size_t(y * 12 + x)] =
                std::uint8_t(2 * int(std::max(0.0, 125 - 20 * std::hypot(x - 5.3, y - 4.6))));
    std::vector<std::pair<CRealPoint, CRealPoint>> segs;
    // Even samples, an odd level: no end falls on a sample itself.
    IsoSegments(map.data(), sz, 129, [&](CRealPoint a, CRealPoint b) { segs.push_back({a, b}); });
    ASSERT_GE(segs.size(), 8u);
    std::map<std::pair<long, long>, int> ends;
    auto key = [](CRealPoint p) {
        return std::make_pair(std::lround(p.x * 1e6), std::lround(p.y * 1e6));
    };
    for (const auto& [a, b] : segs)
        for (CRealPoint p : {a, b}) {
            ++ends[key(p)];
            // On a side of the lattice, where the linear read gives the level.
            const bool bOnRow = std::fabs(p.y - std::round(p.y)) < 1e-9;
            const int x0 = int(std::floor(p.x)), y0 = int(std::floor(p.y));
            const double t = bOnRow ? p.x - x0 : p.y - y0;
            const int xa = bOnRow ? x0 : int(std::lround(p.x)),
                      ya = bOnRow ? int(std::lround(p.y)) : y0;
            const int xb = bOnRow ? x0 + 1 : xa, yb = bOnRow ? ya : y0 + 1;
            const double v = (1 - t) * map[std::size_t(ya * 12 + xa)] +
                             (t > 0 ? t * map[std::size_t(yb * 12 + xb)] : 0);
            EXPECT_NEAR(v, 129, 1e-6);
        }
    for (const auto& [k, n] : ends)
        EXPECT_EQ(n, 2);

    int nCalls = 0;
    const std::vector<std::uint8_t> flat(120, 128);
    IsoSegments(flat.data(), sz, 100, [&](CRealPoint, CRealPoint) { ++nCalls; });
    IsoSegments(map.data(), SIZE{120, 1}, 100, [&](CRealPoint, CRealPoint) { ++nCalls; });
    EXPECT_EQ(nCalls, 0);
}

// Walking a polyline: equal steps measured along the line through its corner,
// the phase as the first step (wrapped into the spacing), unit tangents; no
// points for a single point or a zero spacing.
TEST_F(Tiles, WalkPolylineStepsEvenlyRoundCorners) {
    const CRealPoint pts[] = {{0, 0}, {10, 0}, {10, 10}};
    struct Case {
        double dSpacing, dPhase;
        std::vector<CRealPoint> want;
    } cases[] = {
        {4, 0, {{0, 0}, {4, 0}, {8, 0}, {10, 2}, {10, 6}, {10, 10}}},
        {6, 1, {{1, 0}, {7, 0}, {10, 3}, {10, 9}}},
        {6, 13, {{1, 0}, {7, 0}, {10, 3}, {10, 9}}},
        {6, -5, {{1, 0}, {7, 0}, {10, 3}, {10, 9}}},
    };
    for (const Case& c : cases) {
        std::vector<CRealPoint> got;
        WalkPolyline(pts, 3, c.dSpacing, c.dPhase, [&](CRealPoint p, CRealPoint t) {
            got.push_back(p);
            EXPECT_NEAR(std::hypot(t.x, t.y), 1, 1e-12);
        });
        ASSERT_EQ(got.size(), c.want.size()) << c.dSpacing << " " << c.dPhase;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9);
            EXPECT_NEAR(got[i].y, c.want[i].y, 1e-9);
        }
    }
    int n = 0;
    WalkPolyline(pts, 1, 1, 0, [&](CRealPoint, CRealPoint) { ++n; });
    WalkPolyline(pts, 3, 0, 0, [&](CRealPoint, CRealPoint) { ++n; });
    EXPECT_EQ(n, 0);
}

// Every effect of the batch on pictures of extreme shapes gives a picture
// that is neither flat nor the photo, and stops promptly when aborted.
TEST_F(Tiles, ExtremeShapesGivePicturesAndAbortStops) {
    const CDADC shapes[] = {Original(5, 4), Original(400, 3), Original(3, 300)};
    for (const int iType :
         {CColorTV::FILTER_TYPE, CMonitor::FILTER_TYPE, CCrossStitch::FILTER_TYPE,
          CDice::FILTER_TYPE, COpArt::FILTER_TYPE, CPhases::FILTER_TYPE, CHaaisi::FILTER_TYPE,
          CSpiderSWeb::FILTER_TYPE, CNumberPuzzle::FILTER_TYPE, CPopArt::FILTER_TYPE}) {
        CFilSpec spec;
        spec.SetFilter(iType, false);
        spec.m_uSeed = 9;
        for (const CDADC& photo : shapes) {
            const CRender r = Render(spec, photo, 2);
            EXPECT_TRUE(r.bOk) << spec.GetFilterName();
            EXPECT_GT(Colours(r.out).size(), 1u) << spec.GetFilterName() << " " << photo.Width();
        }
        EXPECT_FALSE(Render(spec, Original(60, 44), 1, "", 0, true).bOk) << spec.GetFilterName();
    }
}

// Color TV: a pure red photo lights only red slots (the others keep a faint
// glimmer, and the glow spreads the red); every slot is also a rectangle of
// its colour in the vector file, on a black page.
TEST_F(Tiles, ColorTvLightsTheChannelsSlotsAndWritesThem) {
    const CDADC red = Flat(60, 44, RGB(255, 0, 0));
    const std::string szFile = m_Dir.File("tv.ps");
    const CRender r =
        Render(Spec<CColorTV>([](CColorTV& f) { f.m_iTileWidth = 100; }), red, 2, szFile);
    ASSERT_TRUE(r.bOk);
    int nRed = 0;
    for (COLORREF c : Colours(r.out)) {
        EXPECT_LE(std::max(GetGValue(c), GetBValue(c)), 40);
        nRed += GetRValue(c) > 200;
    }
    EXPECT_GT(nRed, 0);
    const std::vector<CPsShape> shapes = ReadPs(szFile);
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes.front().col, RGB(0, 0, 0));
    // Triads 12 output pixels wide: 10 or 11 per row (odd rows shifted) over
    // 8 rows, three slots each.
    std::size_t nRedSlots = 0;
    for (std::size_t i = 1; i < shapes.size(); ++i) {
        EXPECT_TRUE(shapes[i].bFill);
        nRedSlots += GetRValue(shapes[i].col) == 255;
    }
    EXPECT_EQ(shapes.size() - 1, 3 * nRedSlots);
    EXPECT_GE(nRedSlots, 80u);
    if (HaveGhostscript()) EXPECT_EQ(RunGhostscript(szFile), 0);
}

// Monitor: lines glow with the picture (the bright half brighter), and a
// black picture still shows the faint lines of the screen.
TEST_F(Tiles, MonitorLinesFollowTheLightAndNeverVanish) {
    const CFilSpec spec = Spec<CMonitor>([](CMonitor& f) {
        f.m_iNumLines = 20;
        f.m_colLine = RGB(50, 255, 100);
    });
    const CRender halves = Render(spec, Halves(60, 60, RGB(20, 20, 20), RGB(230, 230, 230)), 2);
    ASSERT_TRUE(halves.bOk);
    EXPECT_GT(MeanLuma(halves.out, {60, 0, 120, 120}), 3 * MeanLuma(halves.out, {0, 0, 60, 120}));
    const CRender black = Render(spec, Flat(60, 60, RGB(0, 0, 0)), 2);
    ASSERT_TRUE(black.bOk);
    EXPECT_GT(Colours(black.out).size(), 2u);
}

// Cross-stitch: squares that match a flat cloth stay bare, others carry the
// nearest floss as body (x 0.72) and sheen (x 1.12); each stitch is written as
// body and sheen lines, two crosses a square.
TEST_F(Tiles, CrossStitchLeavesClothBareAndWritesEveryStitch) {
    auto set = [](CCrossStitch& f) {
        f.m_Bkg.m_col1 = RGB(240, 235, 215);
        f.m_iNumXTiles = 20;
    };
    const CRender bare = Render(Spec<CCrossStitch>(set), Flat(60, 44, RGB(235, 235, 215)), 2);
    ASSERT_TRUE(bare.bOk);
    EXPECT_LE(Colours(bare.out).size(), 2u); // cloth and holes

    const std::string szFile = m_Dir.File("stitch.eps");
    const CDADC photo = Halves(60, 44, RGB(240, 235, 215), RGB(250, 10, 10));
    const CRender r = Render(Spec<CCrossStitch>(set), photo, 2, szFile);
    ASSERT_TRUE(r.bOk);
    const std::set<COLORREF> cols = Colours(r.out);
    EXPECT_TRUE(cols.count(ScaleColour(RGB(255, 0, 0), 0.72)));
    EXPECT_TRUE(cols.count(ScaleColour(RGB(255, 0, 0), 1.12)));
    int nStrokes = 0;
    for (const CPsShape& s : ReadPs(szFile))
        nStrokes += !s.bFill && s.pts.size() == 2;
    // 10 stitched columns (the squares are six pixels: 10 x 7 of them).
    EXPECT_EQ(nStrokes, 4 * 5 * 7);
    if (HaveGhostscript()) EXPECT_EQ(RunGhostscript(szFile), 0);
}

// Dice: the dark half of a photo is darker in dice whichever way round the
// dice and pips are coloured.
TEST_F(Tiles, DiceKeepTonesTheRightWayRound) {
    const CDADC photo = Halves(120, 80, RGB(30, 30, 30), RGB(220, 220, 220));
    for (const bool bWhiteDice : {true, false}) {
        const CRender r = Render(Spec<CDice>([&](CDice& f) {
                                     f.m_colDice = bWhiteDice ? RGB(255, 255, 255) : RGB(0, 0, 0);
                                     f.m_colDots = bWhiteDice ? RGB(0, 0, 0) : RGB(255, 255, 255);
                                     f.m_Bkg.m_col1 = RGB(128, 128, 128);
                                     f.m_iNumXDice = 12;
                                     f.m_iAreaPcent = 90;
                                 }),
                                 photo, 2);
        ASSERT_TRUE(r.bOk);
        EXPECT_LT(MeanLuma(r.out, {0, 0, 100, 160}) + 20, MeanLuma(r.out, {140, 0, 240, 160}))
            << bWhiteDice;
    }
}

// Op Art: one shape a cell in the vector file, filled or stroked as the
// outline flag says, checkerboard cells and their discs in both colours; the
// shapes swell towards the bulge, so the largest lies near the light.
TEST_F(Tiles, OpArtWritesOneShapeACellAndBulgesAtTheLight) {
    const CDADC photo = Original(100, 70);
    for (const bool bOutline : {false, true}) {
        const std::string szFile = m_Dir.File(bOutline ? "op1.ps" : "op0.ps");
        const CRender r = Render(Spec<COpArt>([&](COpArt& f) {
                                     f.m_iNxsqrs = 10;
                                     f.m_bOutline = bOutline;
                                     f.m_Bkg.m_col1 = RGB(0, 0, 0);
                                 }),
                                 photo, 2, szFile);
        ASSERT_TRUE(r.bOk);
        const std::vector<CPsShape> shapes = ReadPs(szFile);
        ASSERT_EQ(shapes.size(), 1u + 10u * 7u) << bOutline; // the page, then 10 x 7 cells
        double dMaxArea = 0, cxMax = 0;
        for (std::size_t i = 1; i < shapes.size(); ++i) {
            EXPECT_EQ(shapes[i].bFill, !bOutline);
            EXPECT_EQ(shapes[i].col, RGB(255, 255, 255));
            double a = 0, cx = 0;
            const auto& p = shapes[i].pts;
            for (std::size_t k = 0; k < p.size(); ++k) {
                const auto& q = p[(k + 1) % p.size()];
                a += p[k].first * q.second - q.first * p[k].second;
                cx += p[k].first / double(p.size());
            }
            if (std::fabs(a) > dMaxArea) dMaxArea = std::fabs(a), cxMax = cx;
        }
        // The test picture is lightest at its upper right.
        EXPECT_GT(cxMax, 100.0) << bOutline;
        if (HaveGhostscript()) EXPECT_EQ(RunGhostscript(szFile), 0);
    }
    const std::string szFile = m_Dir.File("chk.ps");
    ASSERT_TRUE(Render(Spec<COpArt>([](COpArt& f) {
                           f.m_iNxsqrs = 10;
                           f.m_eGeom = 3;
                           f.m_Bkg.m_col1 = RGB(0, 0, 0);
                       }),
                       photo, 1, szFile)
                    .bOk);
    std::set<COLORREF> cols;
    for (const CPsShape& s : ReadPs(szFile))
        cols.insert(s.col);
    EXPECT_EQ(cols, (std::set{RGB(0, 0, 0), RGB(255, 255, 255)}));
}

// Phases: the sunlit share of the moons follows the picture's light, and the
// unlit discs keep their earthshine against the sky.
TEST_F(Tiles, PhasesLightTheMoonsByTone) {
    auto set = [](CPhases& f) {
        f.m_iNumXTiles = 10;
        f.m_iPlanetOccuPcent = 90;
    };
    const CRender r =
        Render(Spec<CPhases>(set), Halves(80, 40, RGB(10, 10, 10), RGB(240, 240, 240)), 2);
    ASSERT_TRUE(r.bOk);
    auto count = [&](RECT rc, COLORREF c) {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += Pixel(r.out, x, y) == c;
        return n;
    };
    const CPhases def;
    const COLORREF shine = MixColours(0.3, def.m_colDetail, def.m_colBack);
    EXPECT_GT(count({0, 0, 70, 80}, shine), 10 * count({0, 0, 70, 80}, def.m_colSolid));
    EXPECT_GT(count({90, 0, 160, 80}, def.m_colSolid), 10 * count({90, 0, 160, 80}, shine));
}

// Embroidery: the area share decides how much is stitched (all of it at
// 100 %); every stitch is a body and a sheen line in the vector file, and the
// border adds its own stitches.
TEST_F(Tiles, EmbroideryStitchesItsShareAndWritesEachStitchTwice) {
    const CDADC photo = Original(100, 70);
    auto strokes = [&](unsigned uArea, bool bBorder) {
        const std::string szFile =
            m_Dir.File("emb" + std::to_string(uArea) + (bBorder ? "b.ps" : ".ps"));
        const CRender r = Render(Spec<CEmbroidery>([&](CEmbroidery& f) {
                                     f.m_iNumXTiles = 25;
                                     f.m_iAreaPcent = uArea;
                                     f.m_iAge = 0;
                                     f.m_bBordered = bBorder;
                                 }),
                                 photo, 2, szFile);
        EXPECT_TRUE(r.bOk);
        int n = 0;
        for (const CPsShape& sh : ReadPs(szFile))
            n += !sh.bFill;
        if (HaveGhostscript()) EXPECT_EQ(RunGhostscript(szFile), 0);
        return n;
    };
    const int nAll = strokes(100, false), nHalf = strokes(50, false), nFew = strokes(5, false);
    EXPECT_EQ(nAll, 2 * 2 * 25 * 17); // two stitches a cell, body and sheen each
    EXPECT_LT(nFew, nHalf);
    EXPECT_LT(nHalf, nAll);
    EXPECT_GT(strokes(50, true), nHalf);
}

// Banya: the paper, then a square and its cut-out a cell as filled polygons,
// the mixed shapes all of the same count, and the crayon as lines; the file
// renders under ghostscript.
TEST_F(Tiles, BanyaWritesSquaresCutOutsAndCrayon) {
    for (const int eShape : {1, 4}) {
        const std::string szFile = m_Dir.File("banya" + std::to_string(eShape) + ".ps");
        const CRender r = Render(Spec<CBanya>([&](CBanya& f) {
                                     f.m_ixGrids = 6;
                                     f.m_eShape = eShape;
                                 }),
                                 Original(90, 60), 2, szFile);
        ASSERT_TRUE(r.bOk);
        int nFills = 0, nLines = 0;
        for (const CPsShape& sh : ReadPs(szFile))
            (sh.bFill ? nFills : nLines) += 1;
        EXPECT_EQ(nFills, 1 + 2 * 6 * 4) << eShape;
        EXPECT_GT(nLines, 8) << eShape;
        if (HaveGhostscript()) EXPECT_EQ(RunGhostscript(szFile), 0);
    }
}

// Ethnic: every dot, ring, track and the ground snap to the palette's paints,
// one motif or a hundred.
TEST_F(Tiles, EthnicPaintsOnlyWithThePalette) {
    for (const int n : {1, 10}) {
        const CRender r = Render(Spec<CEthnic>([&](CEthnic& f) {
                                     f.m_iNumXRepeats = f.m_iNumYRepeats = n;
                                     f.m_iEthnicPcent = 1;
                                 }),
                                 Original(120, 90), 1);
        ASSERT_TRUE(r.bOk);
        const CEthnic def;
        const std::set<COLORREF> paints(def.m_Palette, def.m_Palette + 25);
        const std::set<COLORREF> used = Colours(r.out);
        for (COLORREF c : used)
            EXPECT_TRUE(paints.count(c)) << n << ": " << std::hex << c;
        EXPECT_GE(used.size(), 4u) << n;
    }
}

// Spider's Web: the same web over a photo and over its mirror in tone, so
// only the drops' sizes change: dew swells where the photo is light.
TEST_F(Tiles, SpidersWebDewSwellsInTheLight) {
    auto set = [](CSpiderSWeb& f) {
        f.m_bThreadsVisible = false;
        f.m_eDewCol = 0;
        f.m_colDew = RGB(255, 255, 255);
        f.m_Bkg.m_bImage = false;
        f.m_Bkg.m_iGeom = 0;
        f.m_Bkg.m_col1 = RGB(0, 0, 0);
        f.m_iAreaPcent = 99;
        f.m_DewDiam = 1;
    };
    const COLORREF dark = RGB(20, 20, 20), light = RGB(235, 235, 235);
    const CRender a = Render(Spec<CSpiderSWeb>(set), Halves(400, 200, dark, light), 1);
    const CRender b = Render(Spec<CSpiderSWeb>(set), Halves(400, 200, light, dark), 1);
    ASSERT_TRUE(a.bOk && b.bOk);
    const RECT left{0, 0, 200, 200}, right{200, 0, 400, 200};
    EXPECT_GT(MeanLuma(b.out, left), 2 * MeanLuma(a.out, left));
    EXPECT_GT(MeanLuma(a.out, right), 2 * MeanLuma(b.out, right));
}

// Number Puzzle: each tile of a photo painted one flat colour per tile is
// found in exactly one slot, the gap's slot is empty, and an unscrambled
// board leaves every tile at home with the gap at the bottom right.
TEST_F(Tiles, NumberPuzzleSlidesTilesWithoutLosingAny) {
    constexpr int NX = 4, NY = 3, SIDE = 20;
    CDADC photo(SIZE{NX * SIDE, NY * SIDE});
    auto tileColour = [](int t) { return RGB(20 * t, 255 - 20 * t, 128); };
    for (int t = 0; t < NX * NY; ++t)
        photo.GetDC()->FillSolidRect(t % NX * SIDE, t / NX * SIDE, SIDE, SIDE, tileColour(t));
    for (const double dPower : {0.0, 100.0}) {
        const CRender r = Render(Spec<CNumberPuzzle>([&](CNumberPuzzle& f) {
                                     f.m_iNumXTiles = NX;
                                     f.m_ScramblePower = dPower;
                                     f.m_bBevelled = f.m_bNumbered = false;
                                 }),
                                 photo, 1);
        ASSERT_TRUE(r.bOk);
        std::vector<int> vSlotOf(NX * NY, -1);
        int nMoved = 0;
        for (int slot = 0; slot < NX * NY; ++slot) {
            const COLORREF c =
                Pixel(r.out, slot % NX * SIDE + SIDE / 2, slot / NX * SIDE + SIDE / 2);
            int t = 0;
            while (t < NX * NY - 1 && tileColour(t) != c)
                ++t;
            if (t == NX * NY - 1)
                EXPECT_EQ(c, ScaleColour(CNumberPuzzle().m_colTiles, 0.45))
                    << dPower << " " << slot;
            EXPECT_EQ(vSlotOf[t], -1) << dPower << ": tile " << t << " twice";
            vSlotOf[t] = slot;
            nMoved += t != slot;
        }
        if (dPower == 0)
            EXPECT_EQ(nMoved, 0);
        else
            EXPECT_GT(nMoved, NX * NY / 2);
    }
}

// Pop Art: four panels each repeat the whole photo in their own inks; the
// light half of the photo takes the lighter ink, whichever of the two is
// the fore colour.
TEST_F(Tiles, PopArtPanelsKeepTonesTheRightWayRound) {
    const COLORREF inks[4][2] = {{RGB(0, 0, 0), RGB(255, 255, 0)},
                                 {RGB(255, 255, 255), RGB(200, 0, 0)},
                                 {RGB(0, 0, 160), RGB(0, 255, 255)},
                                 {RGB(255, 200, 0), RGB(60, 0, 90)}};
    const CRender r = Render(Spec<CPopArt>([&](CPopArt& f) {
                                 for (int k = 0; k < 4; ++k) {
                                     f.m_Features[k].m_colBack = inks[k][0];
                                     f.m_Features[k].m_colFore = inks[k][1];
                                     f.m_Features[k].m_eGeom = 3;
                                 }
                                 f.m_OutlinePcent = 0;
                             }),
                             Halves(120, 80, RGB(20, 20, 20), RGB(230, 230, 230)), 2);
    ASSERT_TRUE(r.bOk);
    for (int k = 0; k < 4; ++k) {
        const int x0 = k % 2 * 120, y = k / 2 * 80 + 40;
        const COLORREF light = Luma(inks[k][0]) > Luma(inks[k][1]) ? inks[k][0] : inks[k][1];
        const COLORREF dark = light == inks[k][0] ? inks[k][1] : inks[k][0];
        EXPECT_EQ(Pixel(r.out, x0 + 15, y), dark) << k;
        EXPECT_EQ(Pixel(r.out, x0 + 105, y), light) << k;
    }
}

// Number Puzzle: digits asked for in the plates' own colour are printed in
// black instead, so the numbers never vanish.
TEST_F(Tiles, NumberPuzzleNumbersShowOnTheirPlates) {
    const CRender r = Render(Spec<CNumberPuzzle>([](CNumberPuzzle& f) {
                                 f.m_iNumXTiles = 4;
                                 f.m_colNumbers = f.m_colTiles = RGB(200, 200, 200);
                                 f.m_bBevelled = false;
                             }),
                             Flat(240, 180, RGB(128, 128, 128)), 1);
    ASSERT_TRUE(r.bOk);
    EXPECT_TRUE(Colours(r.out).count(RGB(0, 0, 0)));
}
