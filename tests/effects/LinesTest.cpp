// Spirals, Riley, Net, Drips, Warp Print, Lightning, Ribbons and Reyes: the edges of each effect's
// own logic that can break (pictures a pixel wide or high, a coil that would fill a disc, stripes
// that leave bare bands at the edges), a prompt stop on abort, and vector files that ghostscript
// renders with the raster's dyes.
#include "TileEffectsSupport.h"
#include "base/Log.h"
#include "effects/Drips.h"
#include "effects/Effects.h"
#include "effects/Lightning.h"
#include "effects/Net.h"
#include "effects/Reyes.h"
#include "effects/Ribbons.h"
#include "effects/Riley.h"
#include "effects/Spirals.h"
#include "effects/WarpPrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace fxtest;

namespace {

// The share of the rectangle's pixels that are not the colour.
double ShareNot(const CDADC& d, RECT rc, COLORREF col) {
    long long n = 0, nNot = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x, ++n)
            nNot += Pixel(d, x, y) != col;
    return n ? double(nNot) / double(n) : 0.0;
}

// The smallest rectangle holding every pixel that is not the colour.
RECT Bounds(const CDADC& d, COLORREF col) {
    RECT rc{d.Width(), d.Height(), 0, 0};
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x)
            if (Pixel(d, x, y) != col) {
                rc.left = std::min<std::int32_t>(rc.left, x),
                rc.right = std::max<std::int32_t>(rc.right, x + 1);
                rc.top = std::min<std::int32_t>(rc.top, y),
                rc.bottom = std::max<std::int32_t>(rc.bottom, y + 1);
            }
    return rc;
}

class Lines : public CEffectTest {};

} // namespace

// Pictures one pixel wide or high, and a single pixel, at every level: each
// effect finishes (no division by an empty size, no endless loop); a render
// asked to stop reports the abort.
TEST_F(Lines, ThinPicturesAndAbort) {
    const CFilSpec specs[] = {
        Spec<CSpirals>([](CSpirals&) {}),
        Spec<CRiley>([](CRiley&) {}),
        Spec<CNet>([](CNet& f) { f.m_iNumVLines = 400; }),
        Spec<CNet>([](CNet& f) {
            f.m_iNumVLines = 4;
            f.m_eNetGeom = 1;
        }),
        Spec<CDrips>([](CDrips& f) { f.m_iNumDrips = 2500; }),
        Spec<CWarpPrint>([](CWarpPrint& f) { f.m_Error = 5; }),
        Spec<CLightning>([](CLightning& f) { f.m_EffSrc.m_RadiusPcent = 100; }),
        Spec<CRibbons>([](CRibbons& f) { f.m_iNumLevels = 10; }),
        Spec<CReyes>([](CReyes& f) { f.m_RadiusPcent = 50; }),
    };
    const SIZE sizes[] = {{1, 1}, {1, 90}, {120, 1}, {2, 3}};
    for (const CFilSpec& spec : specs) {
        const char* pszName = spec.Filter()->GetName();
        for (const SIZE sz : sizes)
            for (const int iAA : {1, 4})
                EXPECT_TRUE(Render(spec, Original(sz.cx, sz.cy), iAA).bOk)
                    << pszName << " " << sz.cx << "x" << sz.cy << " aa " << iAA;
        EXPECT_FALSE(Render(spec, Original(60, 44), 1, "", RGB(255, 0, 255), true).bOk) << pszName;
    }
}

// A coil's turns follow from its radius over its pen: whatever the two, the
// ground shows between the arms instead of the coil closing into a disc.
TEST_F(Lines, SpiralsNeverCloseIntoDiscs) {
    const CDADC photo = Original(160, 120);
    const struct { double dLen, dPen; } cases[] = {{10, 2}, {10, 0.05}, {0.1, 2}, {3, 1}};
    for (const auto& c : cases)
        for (const int iAA : {1, 2}) {
            const CRender r = Render(Spec<CSpirals>([&](CSpirals& f) {
                                         f.m_iNumSpirals = 1;
                                         f.m_Len = c.dLen;
                                         f.m_LineWidthPcen = c.dPen;
                                         f.m_eAngleReact = f.m_eColorsReact = 0;
                                         f.m_eDiamReact = f.m_eLenReact = 0;
                                         f.m_Color = RGB(255, 255, 255);
                                     }),
                                     photo, iAA);
            ASSERT_TRUE(r.bOk);
            const RECT rc = Bounds(r.out, RGB(0, 0, 0));
            ASSERT_LT(rc.left, rc.right) << "the coil is drawn";
            // A filled disc covers pi / 4 of its box; a coil well under that.
            const double dInk = ShareNot(r.out, rc, RGB(0, 0, 0));
            EXPECT_GT(dInk, 0.15) << c.dLen << " " << c.dPen << " aa " << iAA;
            EXPECT_LT(dInk, 0.68) << c.dLen << " " << c.dPen << " aa " << iAA;
        }
}

// The pure pattern (no photo) covers half of every band of one stripe
// period, the first and the last included: the waves uncover no bare ground
// at the top or the bottom, whatever their amplitude; the top row takes the
// top colour and the bottom row the bottom colour.
TEST_F(Lines, RileyStripesReachBothEdges) {
    const CDADC photo = Original(160, 120);
    const COLORREF top = RGB(255, 0, 0), bottom = RGB(0, 0, 255);
    for (const double dAmpli : {0.25, 5.0})
        for (const int nLines : {10, 100})
            for (const int iAA : {1, 4}) {
                const CRender r = Render(Spec<CRiley>([&](CRiley& f) {
                                             f.m_ImageForce = 0;
                                             f.m_AmpliPcent = dAmpli;
                                             f.m_iNumLines = nLines;
                                             f.m_colTop = top;
                                             f.m_colBottom = bottom;
                                         }),
                                         photo, iAA);
                ASSERT_TRUE(r.bOk);
                const int W = r.out.Width(), H = r.out.Height();
                const int P = std::max(1, H / nLines);
                // Red and blue mix to a sum of 255 wherever a stripe lies.
                for (const RECT band : {RECT{0, 0, W, P}, RECT{0, H - P, W, H}}) {
                    double dSum = 0;
                    for (int y = band.top; y < band.bottom; ++y)
                        for (int x = 0; x < W; ++x)
                            dSum += GetRValue(Pixel(r.out, x, y)) + GetBValue(Pixel(r.out, x, y));
                    const double d = dSum / 255 / double(W * P);
                    EXPECT_GT(d, 0.35) << dAmpli << " " << nLines << " aa " << iAA;
                    EXPECT_LT(d, 0.65) << dAmpli << " " << nLines << " aa " << iAA;
                }
                if (P < 4) continue;
                // Wide stripes: the top rows hold pure red, the bottom ones pure blue.
                int iRed = 0, iBlue = 0;
                for (int x = 0; x < W; ++x)
                    for (int y = 0; y < P; ++y) {
                        iRed = std::max<int>(iRed, GetRValue(Pixel(r.out, x, y)));
                        iBlue = std::max<int>(iBlue, GetBValue(Pixel(r.out, x, H - 1 - y)));
                    }
                EXPECT_GT(iRed, 230);
                EXPECT_GT(iBlue, 230);
            }
}

// Warp Print's vector file renders under ghostscript and holds the cloth: the
// weft first, then threads and dashes as lines, each in one of the dyes.
TEST_F(Lines, WarpPrintWritesItsThreads) {
    if (!HaveGhostscript()) GTEST_SKIP() << "ghostscript is not installed";
    const COLORREF dyes[3] = {RGB(30, 40, 90), RGB(160, 40, 30), RGB(240, 230, 205)};
    const CFilSpec spec = Spec<CWarpPrint>([&](CWarpPrint& f) {
        for (int i = 0; i < 16; ++i)
            f.m_Palette[i] = dyes[i % 3];
        f.m_iNumWarpLines = 500;
    });
    const std::string szFile = m_Dir.File("warp.ps");
    const CRender r = Render(spec, Original(90, 60), 2, szFile);
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(RunGhostscript(szFile), 0);
    const std::vector<CPsShape> shapes = ReadPs(szFile);
    ASSERT_GT(shapes.size(), 500u);
    EXPECT_TRUE(shapes.front().bFill) << "the weft";
    std::set<COLORREF> inks;
    for (std::size_t i = 1; i < shapes.size(); ++i) {
        EXPECT_FALSE(shapes[i].bFill);
        inks.insert(shapes[i].col);
        for (const auto& [x, y] : shapes[i].pts) {
            EXPECT_TRUE(x >= 0 && x <= 180 && y >= 0 && y <= 120) << x << "," << y;
        }
    }
    EXPECT_EQ(inks, std::set<COLORREF>(dyes, dyes + 3));
}

// Reyes writes every burst it paints: the ground, then per burst two filled
// halves for each spoke and the hub, for a centre and the satellites that
// fall on the picture.
TEST_F(Lines, ReyesWritesEveryBurst) {
    if (!HaveGhostscript()) GTEST_SKIP() << "ghostscript is not installed";
    for (const int nBranches : {2, 9}) {
        const CFilSpec spec = Spec<CReyes>([&](CReyes& f) {
            f.m_iNumReyes = 1;
            f.m_iNumBranches = nBranches;
        });
        const std::string szFile = m_Dir.File("reyes.ps");
        const CRender r = Render(spec, Original(90, 60), 2, szFile);
        ASSERT_TRUE(r.bOk);
        EXPECT_EQ(RunGhostscript(szFile), 0);
        const std::vector<CPsShape> shapes = ReadPs(szFile);
        ASSERT_FALSE(shapes.empty());
        const std::size_t nPerBurst = 2 * std::size_t(nBranches) + 1;
        const std::size_t nBursts = (shapes.size() - 1) / nPerBurst;
        EXPECT_EQ((shapes.size() - 1) % nPerBurst, 0u) << nBranches;
        EXPECT_TRUE(nBursts >= 1 && nBursts <= 3) << nBursts;
        for (const CPsShape& s : shapes)
            EXPECT_TRUE(s.bFill);
    }
}
