// The stroke toolkit and the stroke effects built on it: directions read
// from the picture, strokes that taper or blend once per pixel, the paper
// kept apart from the inks, and the effects' own edges (zones, counts, tiny
// pictures, vector twins under ghostscript).
#include "TileEffectsSupport.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "effects/Balla.h"
#include "effects/Effects.h"
#include "effects/Engraved.h"
#include "effects/Fur.h"
#include "effects/Klee.h"
#include "effects/MadPainter.h"
#include "effects/RoughSketch.h"
#include "effects/Striations.h"
#include "effects/StrokeKit.h"
#include "effects/TobeyMark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <tuple>

using namespace fxtest;

namespace {

// A picture dark on the left half and bright on the right.
CDADC Halves(int w, int h) {
    CDADC d(SIZE{w, h});
    d.GetDC()->FillSolidRect(0, 0, w / 2, h, RGB(10, 10, 10));
    d.GetDC()->FillSolidRect(w / 2, 0, w - w / 2, h, RGB(245, 245, 245));
    return d;
}

int CountPixels(const CDADC& d, RECT rc, const std::function<bool(COLORREF)>& pred) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += pred(Pixel(d, x, y));
    return n;
}

class Strokes : public CEffectTest {};

} // namespace

// Ramps and a step: the direction runs across the gradient whichever way it
// points, the strength peaks on the edge, and a flat map has none.
TEST_F(Strokes, FlowFieldFollowsTheIsophotes) {
    const SIZE sz{48, 40};
    std::vector<std::uint8_t> across(48 * 40), down(48 * 40), step(48 * 40), flat(48 * 40, 90);
    for (int y = 0; y < sz.cy; ++y)
        for (int x = 0; x < sz.cx; ++x) {
            across[std::size_t(y) * 48 + x] = std::uint8_t(255 - x * 5);
            down[std::size_t(y) * 48 + x] = std::uint8_t(y * 6);
            step[std::size_t(y) * 48 + x] = x < 24 ? 20 : 220;
        }
    const CFlowField fAcross(across.data(), sz, 6), fDown(down.data(), sz, 6);
    EXPECT_NEAR(std::fabs(fAcross.Angle(20, 20)), HALF_PI, 0.05);
    EXPECT_NEAR(fDown.Angle(20, 20), 0.0, 0.05);
    double gx, gy;
    fAcross.Grad(20, 20, gx, gy);
    EXPECT_LT(gx, 0) << "the gradient points to the brighter side";
    EXPECT_NEAR(gy, 0, 1e-9);

    const CFlowField fStep(step.data(), sz, 4);
    EXPECT_DOUBLE_EQ(fStep.Strength(23.5, 20), 1.0);
    EXPECT_LT(fStep.Strength(3, 20), 0.2);
    EXPECT_EQ(CFlowField(flat.data(), sz, 6).Strength(20, 20), 0.0);
}

// A stroke from width 12 down to 2 along a straight line: the cover across
// it shrinks along the way; the vector twin is one filled outline as wide.
TEST_F(Strokes, TaperedStrokeNarrowsAlongItsPath) {
    CDADC d(80, 40, RGB(255, 255, 255));
    const gdi::CPointF path[] = {{10, 20}, {40, 20}, {70, 20}};
    const std::string szFile = m_Dir.File("taper.ps");
    CPsOp ps;
    ps.SetData(szFile.c_str(), d.Size(), 0);
    ps.WriteHeader();
    ps.WriteScaleTranslate(1, 1, 0, 0);
    PaintTaperedStroke(d, path, 3, 12, 2, RGB(0, 0, 0), &ps);
    ps.WriteTrailer();
    auto column = [&](int x) {
        return CountPixels(d, {x, 0, x + 1, 40}, [](COLORREF c) { return c == RGB(0, 0, 0); });
    };
    EXPECT_NEAR(column(12), 12, 1);
    EXPECT_NEAR(column(40), 7, 1);
    EXPECT_NEAR(column(68), 2, 1);
    EXPECT_EQ(column(2), 0);
    EXPECT_EQ(column(77), 0);
    const std::vector<CPsShape> shapes = ReadPs(szFile);
    ASSERT_EQ(shapes.size(), 1u);
    double yMin = 1e9, yMax = -1e9;
    for (const auto& [x, y] : shapes[0].pts)
        if (std::fabs(x - 12) < 3) yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    EXPECT_NEAR(yMax - yMin, 12, 2);
}

// A translucent polyline that doubles back over itself still darkens every
// pixel it covers by the same amount: one blend per pixel.
TEST_F(Strokes, TranslucentPolylineBlendsEachPixelOnce) {
    CDADC d(60, 40, RGB(255, 255, 255));
    const gdi::CPointF path[] = {{5, 20}, {50, 21}, {8, 23}};
    PaintPolyline(d, path, 3, 6, RGB(0, 0, 0), nullptr, 128);
    std::set<COLORREF> seen;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            seen.insert(Pixel(d, x, y));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen.count(RGB(255, 255, 255)));
}

// The paper moves off an ink only for a flat colour background.
TEST_F(Strokes, PaperKeepsClearOfTheInks) {
    struct {
        int iGeom;
        bool bImage;
        COLORREF col1, col2;
        std::vector<COLORREF> inks;
        COLORREF want;
    } const cases[] = {
        {0,
         false,
         RGB(0, 0, 0),
         RGB(255, 255, 255),
         {RGB(0, 0, 0), RGB(255, 255, 255)},
         RGB(127, 127, 127)},
        {0, false, RGB(20, 20, 10), RGB(200, 180, 150), {RGB(0, 0, 0)}, RGB(200, 180, 150)},
        {0, false, RGB(230, 220, 200), RGB(0, 0, 0), {RGB(0, 0, 0)}, RGB(230, 220, 200)},
        {1, false, RGB(0, 0, 0), RGB(255, 255, 255), {RGB(0, 0, 0)}, RGB(0, 0, 0)},
        {0, true, RGB(0, 0, 0), RGB(255, 255, 255), {RGB(0, 0, 0)}, RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        CBkg bkg;
        bkg.m_iGeom = c.iGeom, bkg.m_bImage = c.bImage, bkg.m_col1 = c.col1, bkg.m_col2 = c.col2;
        const CBkg out = ResolvePaper(bkg, c.inks.data(), int(c.inks.size()));
        EXPECT_EQ(out.m_col1, c.want);
        EXPECT_EQ(out.m_col2, c.col2);
    }
}

TEST_F(Strokes, ChaikinKeepsTheEndsAndCutsTheCorners) {
    std::vector<gdi::CPointF> v = {{0, 0}, {10, 0}, {10, 10}};
    Chaikin(v, 2);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v.front().x, 0);
    EXPECT_EQ(v.back().y, 10);
    for (const gdi::CPointF& p : v)
        EXPECT_FALSE(p.x == 10 && p.y == 0) << "the corner is cut";
}

// Dark ink hatches the dark half and light ink the bright half; with both
// counts zero (a preset may hold it) the sketch is still drawn.
TEST_F(Strokes, RoughSketchInksTheirOwnZones) {
    const CDADC halves = Halves(120, 80);
    auto sketch = [](int n0, int n1) {
        return Spec<CRoughSketch>([=](CRoughSketch& f) {
            f.m_Bkg.m_col1 = RGB(128, 0, 128);
            f.m_col0 = RGB(0, 0, 255);
            f.m_col1 = RGB(255, 255, 0);
            f.m_iStrokes0 = n0, f.m_iStrokes1 = n1;
        });
    };
    for (const int iAA : {1, 2}) {
        const CRender r = Render(sketch(3000, 3000), halves, iAA);
        ASSERT_TRUE(r.bOk);
        const int w = r.out.Width(), h = r.out.Height();
        auto bluish = [](COLORREF c) { return GetBValue(c) > GetRValue(c) + 40; };
        auto yellowish = [](COLORREF c) { return GetGValue(c) > GetBValue(c) + 40; };
        const RECT left{0, 0, w / 2 - 4 * iAA, h}, right{w / 2 + 4 * iAA, 0, w, h};
        EXPECT_GT(CountPixels(r.out, left, bluish), w * h / 8) << iAA;
        EXPECT_GT(CountPixels(r.out, right, yellowish), w * h / 8) << iAA;
        EXPECT_LT(CountPixels(r.out, right, bluish), w * h / 50) << iAA;
        EXPECT_LT(CountPixels(r.out, left, yellowish), w * h / 50) << iAA;
    }
    const CRender none = Render(sketch(0, 0), halves, 1);
    ASSERT_TRUE(none.bOk);
    EXPECT_GT(
        CountPixels(none.out, {0, 0, 120, 80}, [](COLORREF c) { return c != RGB(128, 0, 128); }),
        2000);
}

// Every stroke of a vector effect is in its PostScript, which ghostscript
// renders; a picture of one pixel row still draws.
TEST_F(Strokes, VectorTwinsAndTinyPictures) {
    const CDADC photo = Original(80, 60);
    struct {
        int iType;
        int nMinShapes;
    } const cases[] = {{CRoughSketch::FILTER_TYPE, 2000},
                       {CEngraved::FILTER_TYPE, 20},
                       {CFur::FILTER_TYPE, 3 * 8000},
                       {CBalla::FILTER_TYPE, 3 * 500},
                       {CKlee::FILTER_TYPE, 55}};
    for (const auto& c : cases) {
        CFilSpec spec;
        spec.SetFilter(c.iType, false);
        spec.m_uSeed = 9;
        const std::string szFile = m_Dir.File("v" + std::to_string(c.iType) + ".ps");
        const CRender r = Render(spec, photo, 2, szFile);
        ASSERT_TRUE(r.bOk) << spec.GetFilterName();
        EXPECT_GE(int(ReadPs(szFile).size()), c.nMinShapes) << spec.GetFilterName();
        if (HaveGhostscript()) {
            EXPECT_EQ(RunGhostscript(szFile), 0) << spec.GetFilterName();
        }
        for (const auto& [cx, cy, iAA] : {std::tuple{1, 1, 4}, {300, 1, 1}, {1, 90, 2}})
            EXPECT_TRUE(Render(spec, Original(cx, cy), iAA).bOk)
                << spec.GetFilterName() << " " << cx << "x" << cy;
    }
}

// Lines swell in the dark half and break in the bright one; an ink the paper
// would hide prints in black or white instead of leaving a blank sheet.
TEST_F(Strokes, EngravedInksTheShadowsInAnyColours) {
    const CDADC halves = Halves(120, 80);
    struct {
        COLORREF paper, pen, want;
    } const cases[] = {{RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)},
                       {RGB(240, 230, 200), RGB(250, 235, 205), RGB(0, 0, 0)},
                       {RGB(20, 20, 30), RGB(20, 20, 30), RGB(255, 255, 255)}};
    for (const auto& c : cases) {
        const CRender r = Render(Spec<CEngraved>([&](CEngraved& f) {
                                     f.m_colPaper = c.paper, f.m_colPen = c.pen;
                                     f.m_SpacingPcent = 4, f.m_WidthPcent = 1;
                                 }),
                                 halves, 2);
        ASSERT_TRUE(r.bOk);
        const int w = r.out.Width(), h = r.out.Height();
        auto ink = [&](COLORREF col) { return col == c.want; };
        const bool bLight = Luma(c.want) > Luma(c.paper);
        const RECT dark{0, 0, w / 2 - 8, h}, bright{w / 2 + 8, 0, w, h};
        EXPECT_GT(CountPixels(r.out, bLight ? bright : dark, ink), w * h / 20);
        EXPECT_EQ(CountPixels(r.out, bLight ? dark : bright, ink), 0);
    }
}

// Streaks along the angle drag the dark half's paint into the bright one;
// streaks across the boundary leave it sharp.
TEST_F(Strokes, StriationsDragPaintAlongTheirAngle) {
    const CDADC halves = Halves(160, 60);
    auto meanLuma = [](const CDADC& d, int x0, int x1) {
        double sum = 0;
        for (int y = 0; y < d.Height(); ++y)
            for (int x = x0; x < x1; ++x)
                sum += Luma(Pixel(d, x, y));
        return sum / (d.Height() * (x1 - x0));
    };
    for (const double dAngle : {0.0, 90.0}) {
        const CRender r = Render(Spec<CStriations>([=](CStriations& f) {
                                     f.m_Bkg.m_col1 = RGB(245, 245, 245);
                                     f.m_DegsAngle = dAngle, f.m_AngleVar = 0, f.m_LengthVar = 0;
                                     f.m_LengthPcent = 40;
                                 }),
                                 halves, 1);
        ASSERT_TRUE(r.bOk);
        const double dNear = meanLuma(r.out, 82, 92), dFar = meanLuma(r.out, 148, 158);
        if (dAngle == 0)
            EXPECT_LT(dNear, dFar - 40) << "dragged across";
        else
            EXPECT_NEAR(dNear, dFar, 15) << "kept apart";
    }
}

// Strokes take the photo's paint and stop at its edges: across the boundary
// of two flat halves hardly any paint of one side lands on the other, in any
// direction the painter swings; any madness still paints.
TEST_F(Strokes, MadPainterStopsAtEdges) {
    const CDADC halves = Halves(160, 100);
    for (const unsigned uType : {1u, 2u, 3u}) {
        const CRender r = Render(Spec<CMadPainter>([=](CMadPainter& f) {
                                     f.m_Fleck.m_iType = uType;
                                     f.m_Fleck.m_pntCenter = {50, -40};
                                     f.m_iNumStrokes = 3000;
                                 }),
                                 halves, 1);
        ASSERT_TRUE(r.bOk);
        auto dark = [](COLORREF c) { return Luma(c) < 128; };
        auto bright = [](COLORREF c) { return Luma(c) >= 128; };
        EXPECT_LT(CountPixels(r.out, {84, 0, 160, 100}, dark), 76 * 100 / 50) << uType;
        EXPECT_LT(CountPixels(r.out, {0, 0, 76, 100}, bright), 76 * 100 / 50) << uType;
    }
    for (const double dMadness : {-3.0, 1.0, 40.0})
        EXPECT_TRUE(
            Render(Spec<CMadPainter>([=](CMadPainter& f) { f.m_Madness = dMadness; }), halves, 2)
                .bOk);
}

// The writing is dense where the photo is dark for dark marks and where it is
// light for light ones, so the photo stays positive; marks the ground would
// hide still write.
TEST_F(Strokes, TobeyWritesDensestInItsShare) {
    const CDADC halves = Halves(160, 100);
    struct {
        COLORREF bkg1, bkg2, marks, want;
        bool bLeft; // denser on the dark half
    } const cases[] = {
        {RGB(200, 200, 200), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0), true},
        {RGB(20, 30, 60), RGB(28, 42, 84), RGB(255, 255, 255), RGB(255, 255, 255), false},
        {RGB(120, 120, 120), RGB(125, 125, 125), RGB(122, 122, 122), RGB(255, 255, 255), false},
    };
    for (const auto& c : cases) {
        const CRender r = Render(Spec<CTobeyMark>([&](CTobeyMark& f) {
                                     f.m_colBkg1 = c.bkg1, f.m_colBkg2 = c.bkg2;
                                     f.m_colMarks = c.marks;
                                 }),
                                 halves, 1);
        ASSERT_TRUE(r.bOk);
        auto ink = [&](COLORREF col) {
            return std::abs(Luma(col) - Luma(c.want)) < 30 && Luma(col) != Luma(c.bkg1);
        };
        const int nLeft = CountPixels(r.out, {0, 0, 80, 100}, ink);
        const int nRight = CountPixels(r.out, {80, 0, 160, 100}, ink);
        EXPECT_GT(c.bLeft ? nLeft : nRight, 2 * (c.bLeft ? nRight : nLeft));
    }
}
