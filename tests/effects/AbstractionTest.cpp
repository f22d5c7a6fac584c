// Rorschach, Futurist and Vorticist: the fold's exact symmetry, the vector
// drawing against the raster one, and pictures of odd sizes.
#include "TileEffectsSupport.h"
#include "base/Log.h"
#include "effects/BlueChina.h"
#include "effects/Effects.h"
#include "effects/Futurist.h"
#include "effects/Ivy.h"
#include "effects/PeelingPlaster.h"
#include "effects/Rorschach.h"
#include "effects/Vorticist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace fxtest;

namespace {

bool Inside(const CPsShape& s, double x, double y) {
    bool bIn = false;
    for (std::size_t i = 0, j = s.pts.size() - 1; i < s.pts.size(); j = i++) {
        const auto [xi, yi] = s.pts[i];
        const auto [xj, yj] = s.pts[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) bIn = !bIn;
    }
    return bIn;
}

// Distance from a point to the outline (or polyline) of a shape.
double DistToPath(const CPsShape& s, double x, double y, bool bClosed) {
    double d = 1e30;
    const std::size_t n = s.pts.size();
    for (std::size_t i = 0; i + (bClosed ? 0 : 1) < n; ++i) {
        const auto [ax, ay] = s.pts[i];
        const auto [bx, by] = s.pts[(i + 1) % n];
        const double lx = bx - ax, ly = by - ay, l2 = lx * lx + ly * ly;
        const double t = l2 > 0 ? std::clamp(((x - ax) * lx + (y - ay) * ly) / l2, 0.0, 1.0) : 0;
        d = std::min(d, std::hypot(x - ax - t * lx, y - ay - t * ly));
    }
    return d;
}

class Abstraction : public CEffectTest {};

} // namespace

// The ink of one half is folded onto the other pixel for pixel, whichever
// side is painted (larger numbers pick one of the four).
TEST_F(Abstraction, RorschachInkIsExactlySymmetricAboutTheFold) {
    const CDADC photo = Original(61, 37);
    for (int iSide : {0, 1, 2, 3, 7, 10}) {
        for (int aa : {1, 2}) {
            const CRender r = Render(Spec<CRorschach>([&](CRorschach& f) {
                                         f.m_iSide = iSide;
                                         f.m_Bkg.m_col1 = RGB(250, 250, 245);
                                         f.m_colFore = RGB(0, 0, 0);
                                     }),
                                     photo, aa);
            ASSERT_TRUE(r.bOk);
            const int W = r.out.Width(), H = r.out.Height();
            const bool bVertical = iSide % 4 < 2;
            int nInk = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const COLORREF c = Pixel(r.out, x, y);
                    const COLORREF m =
                        bVertical ? Pixel(r.out, W - 1 - x, y) : Pixel(r.out, x, H - 1 - y);
                    ASSERT_EQ(c, m) << iSide << " aa " << aa << " at " << x << "," << y;
                    nInk += c != RGB(250, 250, 245);
                }
            EXPECT_GT(nInk, W * H / 5) << iSide;
            EXPECT_LT(nInk, W * H * 4 / 5) << iSide;
        }
    }
}

// Black ink on the default black paper would print nothing: the paper turns
// white. The inked share follows the area setting.
TEST_F(Abstraction, RorschachPaperAvoidsTheInkAndAreaSetsTheBlot) {
    const CDADC photo = Original(80, 60);
    auto inked = [&](int iArea) {
        const CRender r =
            Render(Spec<CRorschach>([&](CRorschach& f) { f.m_iAreaPcent = iArea; }), photo, 1);
        EXPECT_TRUE(r.bOk);
        int n = 0, nPaper = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) {
                n += Pixel(r.out, x, y) != RGB(255, 255, 255);
                nPaper += Pixel(r.out, x, y) == RGB(255, 255, 255);
            }
        EXPECT_GT(nPaper, 80 * 60 / 50) << iArea;
        return n;
    };
    const int nSmall = inked(5), nHalf = inked(50), nLarge = inked(95);
    EXPECT_LT(nSmall, nHalf);
    EXPECT_LT(nHalf, nLarge);
    EXPECT_GT(nSmall, 0);
}

// Futurist writes its shards and lines of force and leaves the photo out of
// the file: every pixel that no written shape touches still shows the photo,
// and the page renders under ghostscript.
TEST_F(Abstraction, FuturistShowsThePhotoWhereTheFileDrawsNothing) {
    const CDADC photo = Original(90, 64);
    for (const char* pszExt : {".ps", ".eps"}) {
        const std::string szFile = m_Dir.File(std::string("futurist") + pszExt);
        const CRender r =
            Render(Spec<CFuturist>([](CFuturist& f) { f.m_FeatureSize = 4; }), photo, 1, szFile);
        ASSERT_TRUE(r.bOk);
        const std::vector<CPsShape> shapes = ReadPs(szFile);
        int nFills = 0, nLines = 0;
        for (const CPsShape& s : shapes)
            (s.bFill ? nFills : nLines) += 1;
        EXPECT_GE(nFills, 100) << pszExt;
        EXPECT_EQ(nLines, 12) << pszExt;
        int nBare = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 90; ++x) {
                bool bNear = false;
                for (const CPsShape& s : shapes) {
                    bNear = (s.bFill && Inside(s, x + 0.5, y + 0.5)) ||
                            DistToPath(s, x + 0.5, y + 0.5, s.bFill) < 1.5;
                    if (bNear) break;
                }
                if (bNear) continue;
                ++nBare;
                ASSERT_EQ(Pixel(r.out, x, y), Pixel(photo, x, y)) << x << "," << y;
            }
        EXPECT_GT(nBare, 90 * 64 / 50) << "the crisp centre and chinks";
        if (HaveGhostscript()) EXPECT_EQ(RunGhostscript(szFile), 0) << pszExt;
    }
}

// Vorticist's file holds every plane, stripe, ruled edge and arc: painting
// the file's fills in order gives the raster's colour at every pixel away
// from a stroke or a fill's border.
TEST_F(Abstraction, VorticistFileRepaintsTheRaster) {
    const CDADC photo = Original(96, 72);
    for (double dMix : {0.0, 0.7}) {
        const std::string szFile = m_Dir.File("vorticist.ps");
        const CRender r =
            Render(Spec<CVorticist>([&](CVorticist& f) { f.m_Mix = dMix; }), photo, 2, szFile);
        ASSERT_TRUE(r.bOk);
        const std::vector<CPsShape> shapes = ReadPs(szFile);
        int nChecked = 0, nStrokes = 0;
        for (const CPsShape& s : shapes)
            nStrokes += !s.bFill;
        EXPECT_GE(nStrokes, 3) << "arcs at least";
        for (int y = 0; y < r.out.Height(); y += 2)
            for (int x = 0; x < r.out.Width(); x += 2) {
                const double px = x + 0.5, py = y + 0.5;
                const CPsShape* pTop = nullptr;
                bool bUnsure = false;
                for (const CPsShape& s : shapes) {
                    const double d = DistToPath(s, px, py, s.bFill);
                    if (!s.bFill) {
                        bUnsure |= d < 4;
                    } else if (d < 1) {
                        bUnsure = true;
                    } else if (Inside(s, px, py)) {
                        pTop = &s, bUnsure = false;
                    }
                }
                if (bUnsure || !pTop) continue;
                ++nChecked;
                ASSERT_EQ(Pixel(r.out, x, y), pTop->col) << dMix << " at " << x << "," << y;
            }
        EXPECT_GT(nChecked, r.out.Width() * r.out.Height() / 4 / 3);
        if (HaveGhostscript()) EXPECT_EQ(RunGhostscript(szFile), 0);
    }
}

// Pictures one pixel thin or a few pixels small still give a picture at
// every level, with the settings at their ends.
TEST_F(Abstraction, OddSizesGiveAPicture) {
    const std::vector<CFilSpec> specs = {
        Spec<CRorschach>([](CRorschach& f) { f.m_iAreaPcent = 95; }),
        Spec<CRorschach>([](CRorschach& f) { f.m_iSide = 3; }),
        Spec<CFuturist>([](CFuturist& f) { f.m_FeatureSize = 1; }),
        Spec<CFuturist>([](CFuturist& f) { f.m_FeatureSize = 10; }),
        Spec<CVorticist>([](CVorticist& f) { f.m_iNumTrigs = 5; }),
        Spec<CVorticist>([](CVorticist& f) { f.m_iNumTrigs = 20; }),
        Spec<CPeelingPlaster>([](CPeelingPlaster& f) { f.m_iThickPcent = 200; }),
        Spec<CBlueChina>([](CBlueChina& f) { f.m_eHatchGeom = 3; }),
        Spec<CBlueChina>([](CBlueChina& f) { f.m_eFrameGeom = 2; }),
        Spec<CIvy>([](CIvy& f) { f.m_bBkgIsWall = true; }),
        Spec<CIvy>([](CIvy& f) { f.m_iAreaPcent = 0; }),
    };
    for (const SIZE sz : {SIZE{1, 1}, SIZE{2, 1}, SIZE{1, 30}, SIZE{160, 3}})
        for (const CFilSpec& spec : specs)
            for (int aa : {1, 4}) {
                const CRender r = Render(spec, Original(sz.cx, sz.cy), aa);
                EXPECT_TRUE(r.bOk) << spec.Filter()->GetName() << " " << sz.cx << "x" << sz.cy;
            }
}

// With the plaster gone the wall lies bare: courses in running bond, one
// mortar joint between bricks that moves by half a brick from course to
// course (regular bricks of a fifth of the width, a course a third of that).
TEST_F(Abstraction, PeelingPlasterBareWallLaysCoursesInRunningBond) {
    const COLORREF brick = RGB(131, 94, 102), mortar = RGB(143, 143, 135);
    auto near = [](COLORREF a, COLORREF b, int d) {
        return std::abs(GetRValue(a) - GetRValue(b)) <= d &&
               std::abs(GetGValue(a) - GetGValue(b)) <= d &&
               std::abs(GetBValue(a) - GetBValue(b)) <= d;
    };
    for (int aa : {1, 2}) {
        const CRender r = Render(Spec<CPeelingPlaster>([](CPeelingPlaster& f) {
                                     f.m_iAreaPcent = 0;
                                     f.m_Wall.m_BrickWidthPcent = 20;
                                     f.m_Wall.m_GeomRegularity = 1;
                                     f.m_Wall.m_ColorRegularity = 1;
                                 }),
                                 Original(100, 60), aa);
        ASSERT_TRUE(r.bOk);
        // Course 0 spans rows 0..5, course 1 rows 7..12; the joints of course 0
        // lie at columns 19, 39, ..., those of course 1 at 9, 29, ...
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(near(Pixel(r.out, (19 + 20 * k) * aa + aa / 2, 3 * aa), mortar, 12))
                << aa << " " << k;
            EXPECT_TRUE(near(Pixel(r.out, (9 + 20 * k) * aa + aa / 2, 3 * aa), brick, 30))
                << aa << " " << k;
            EXPECT_TRUE(near(Pixel(r.out, (9 + 20 * k) * aa + aa / 2, 10 * aa), mortar, 12))
                << aa << " " << k;
            EXPECT_TRUE(near(Pixel(r.out, (19 + 20 * k) * aa + aa / 2, 10 * aa), brick, 30))
                << aa << " " << k;
        }
        for (int x = 0; x < 100 * aa; ++x)
            ASSERT_TRUE(near(Pixel(r.out, x, 6 * aa), mortar, 12)) << aa << " bed joint at " << x;
    }
}

// The plastered share follows the area setting, from bare brick to a wall
// fully plastered.
TEST_F(Abstraction, PeelingPlasterAreaSetsWhatStaysPlastered) {
    const COLORREF paint = RGB(40, 200, 60); // far from every brick, mortar and undercoat
    auto plastered = [&](unsigned uArea) {
        const CRender r = Render(Spec<CPeelingPlaster>([&](CPeelingPlaster& f) {
                                     f.m_iAreaPcent = uArea;
                                     f.m_Color = paint;
                                 }),
                                 Original(80, 60), 2);
        EXPECT_TRUE(r.bOk);
        int n = 0;
        for (int y = 0; y < r.out.Height(); ++y)
            for (int x = 0; x < r.out.Width(); ++x) {
                const COLORREF c = Pixel(r.out, x, y);
                n += GetGValue(c) > GetRValue(c) + 50;
            }
        return double(n) / (r.out.Width() * r.out.Height());
    };
    EXPECT_EQ(plastered(0), 0.0);
    EXPECT_EQ(plastered(100), 1.0);
    const double dHalf = plastered(50);
    EXPECT_GT(dHalf, 0.35);
    EXPECT_LT(dHalf, 0.6);
}

// Blue China inks dark tones heavily and light ones lightly, whatever the
// hatching: on a picture dark on the left and light on the right, the left
// third holds far more cobalt.
TEST_F(Abstraction, BlueChinaInksTheDarkTonesMore) {
    CDADC ramp(SIZE{90, 40});
    for (int x = 0; x < 90; ++x)
        ramp.GetDC()->FillSolidRect(x, 0, 1, 40, RGB(x * 255 / 89, x * 255 / 89, x * 255 / 89));
    for (int iHatch = 0; iHatch < 4; ++iHatch) {
        const CRender r = Render(Spec<CBlueChina>([&](CBlueChina& f) {
                                     f.m_eHatchGeom = iHatch;
                                     f.m_eFrameGeom = 3;
                                     f.m_colBlue = RGB(0, 0, 160);
                                     f.m_colWhite = RGB(255, 255, 255);
                                 }),
                                 ramp, 2);
        ASSERT_TRUE(r.bOk);
        auto ink = [&](int x0, int x1) {
            double d = 0;
            for (int y = 0; y < r.out.Height(); ++y)
                for (int x = x0; x < x1; ++x)
                    d += 255 - GetRValue(Pixel(r.out, x, y));
            return d / ((x1 - x0) * r.out.Height());
        };
        const double dDark = ink(0, 60), dLight = ink(120, 180);
        EXPECT_GT(dDark, 2 * dLight) << iHatch;
        EXPECT_GT(dLight, 0) << iHatch << ": light tones keep a faint wash or hatching";
    }
}

// The plate's frame: glaze outside the shape, its outline in full ink on the
// middle of the top edge, the picture inside; without a frame the picture
// reaches the corners.
TEST_F(Abstraction, BlueChinaFramesThePlate) {
    const CDADC photo = Original(120, 90);
    const COLORREF glaze = RGB(250, 250, 250), cobalt = RGB(20, 40, 160);
    for (int iFrame = 0; iFrame < 4; ++iFrame) {
        const CRender r = Render(Spec<CBlueChina>([&](CBlueChina& f) {
                                     f.m_eFrameGeom = iFrame;
                                     f.m_colWhite = glaze;
                                     f.m_colBlue = cobalt;
                                 }),
                                 photo, 4);
        ASSERT_TRUE(r.bOk);
        const int W = r.out.Width(), H = r.out.Height();
        // Line width 4 (the level), margin 32, band 64.
        if (iFrame == 3) {
            EXPECT_NE(Pixel(r.out, 0, 0), glaze);
            continue;
        }
        EXPECT_EQ(Pixel(r.out, 0, 0), glaze) << iFrame;
        EXPECT_EQ(Pixel(r.out, W - 1, H - 1), glaze) << iFrame;
        EXPECT_EQ(Pixel(r.out, W / 2, 32), cobalt) << iFrame;
        EXPECT_NE(Pixel(r.out, W / 2, 20), cobalt) << iFrame;
        EXPECT_EQ(Pixel(r.out, W / 2, 26), cobalt) << iFrame << ": the thin outer line";
    }
}

// Ivy keeps to its area: on a picture dark on the left and bright on the
// right it grows over the bright half; its file holds the wall, stems and
// leaves and renders under ghostscript.
TEST_F(Abstraction, IvyGrowsOverItsAreaAndWritesItsLeaves) {
    CDADC halves(SIZE{120, 80});
    halves.GetDC()->FillSolidRect(0, 0, 60, 80, RGB(10, 10, 10));
    halves.GetDC()->FillSolidRect(60, 0, 60, 80, RGB(240, 240, 240));
    const std::string szFile = m_Dir.File("ivy.ps");
    const CRender r = Render(Spec<CIvy>([](CIvy& f) {
                                 f.m_iAreaPcent = 50;
                                 f.m_bBkgIsWall = true;
                                 f.m_colLeafFill = RGB(30, 200, 30);
                                 f.m_colLeafLine = RGB(20, 90, 20);
                             }),
                             halves, 2, szFile);
    ASSERT_TRUE(r.bOk);
    int nLeft = 0, nRight = 0;
    for (int y = 0; y < r.out.Height(); ++y)
        for (int x = 0; x < r.out.Width(); ++x) {
            const COLORREF c = Pixel(r.out, x, y);
            if (GetGValue(c) > GetRValue(c) + 40) (x < 120 ? nLeft : nRight) += 1;
        }
    EXPECT_GT(nRight, r.out.Width() * r.out.Height() / 8);
    EXPECT_GT(nRight, 4 * nLeft);
    const std::vector<CPsShape> shapes = ReadPs(szFile);
    int nBricks = 0, nLeaves = 0;
    for (const CPsShape& s : shapes) {
        if (!s.bFill) continue;
        if (s.pts.size() == 4) ++nBricks;
        if (s.pts.size() > 20) ++nLeaves;
    }
    EXPECT_GT(nBricks, 20);
    EXPECT_GT(nLeaves, 20);
    if (HaveGhostscript()) EXPECT_EQ(RunGhostscript(szFile), 0);
}
