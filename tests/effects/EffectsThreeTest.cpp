// Noise, Bathroom Glass, Under Water, Mondrian, Colored Contours, Wood,
// Captioned Photo and Stubble Brush: pixels worked out by hand from their
// formulas, the edge cases that change a picture, repeatability at every
// anti-alias level and a prompt stop on abort.
#include "TileEffectsSupport.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "effects/BathroomGlass.h"
#include "effects/CaptionedPhoto.h"
#include "effects/ColoredContours.h"
#include "effects/EffectHelpers.h"
#include "effects/Effects.h"
#include "effects/Mondrian.h"
#include "effects/Noise.h"
#include "effects/Palettes.h"
#include "effects/StubbleBrush.h"
#include "effects/UnderWater.h"
#include "effects/Wood.h"
#include "engine/ForceField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

using namespace fxtest;

namespace {

// Every pixel its own colour, so a sample point can be read back from the
// colour it left: red 6x, green 6y (x, y < 43).
CDADC Coded(int w, int h) {
    CDADC d(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.GetDC()->SetPixel(x, y, RGB(6 * x, 6 * y, 77));
    return d;
}

POINT Decode(COLORREF c) {
    return {GetRValue(c) / 6, GetGValue(c) / 6};
}

class EffectsThree : public CEffectTest {};

} // namespace

// Noise: replaying the draws (x, y, then a random colour) over a copy of the
// photo gives the picture; a pixel hit twice is blended from the photo again,
// so only its last hit counts.
TEST_F(EffectsThree, NoiseIsTheReplayedDrawsOverThePhoto) {
    const CDADC original = Coded(8, 6);
    for (const double dStrength : {1.0, 0.3}) {
        const CFilSpec spec = Spec<CNoise>([&](CNoise& f) {
            f.m_Pcent = 90;
            f.m_Strength = dStrength;
        });
        std::map<std::pair<int, int>, COLORREF> last;
        SeedRandom(spec.m_uSeed);
        const int nCount = static_cast<int>(8 * 90.0 * 6 / 100); // 43 points on 48 pixels
        for (int i = 0; i < nCount; ++i) {
            const int x = RandomInt(0, 7), y = RandomInt(0, 5);
            const COLORREF f = RandomColour(), e = Pixel(original, x, y);
            auto mix = [&](int cf, int ce) { return int(cf * dStrength + ce * (1 - dStrength)); };
            last[{x, y}] = RGB(mix(GetRValue(f), GetRValue(e)), mix(GetGValue(f), GetGValue(e)),
                               mix(GetBValue(f), GetBValue(e)));
        }
        ASSERT_LT(last.size(), std::size_t(nCount)) << "some pixel is hit twice";
        for (const int iAA : {1, 2}) {
            const CRender r = Render(spec, original, iAA);
            ASSERT_TRUE(r.bOk);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x) {
                    const auto it = last.find({x, y});
                    const COLORREF want = it == last.end() ? Pixel(original, x, y) : it->second;
                    for (int j = 0; j < iAA; ++j)
                        for (int i = 0; i < iAA; ++i)
                            ASSERT_EQ(Pixel(r.out, x * iAA + i, y * iAA + j), want)
                                << x << "," << y << " at " << iAA << " strength " << dStrength;
                }
        }
    }
}

// Bathroom Glass on 30 x 40 (diagonal 50): 10 % gives ribs of c = 5, whose
// shifts over x mod 5 are 0, 5, 0, -5, 0 (sin of 0, pi/2, pi, 3pi/2, 2pi,
// times 5, truncated); 1 % gives less than 4 pixels and keeps ribs of 4,
// shifts 0, 3, -3, 0. Samples past an edge take the edge pixel.
TEST_F(EffectsThree, BathroomGlassSamplesWorkedOutByHand) {
    const CDADC original = Coded(30, 40);
    struct {
        double dPcent;
        int eType, x, y, sx, sy;
    } const cases[] = {
        {10, 1, 1, 7, 6, 7},   // vertical ribs move columns sideways only
        {10, 1, 3, 7, 0, 7},   // 3 - 5 clamped to the first column
        {10, 1, 26, 9, 29, 9}, // 26 + 5 clamped to the last column
        {10, 1, 28, 9, 23, 9}, //
        {10, 1, 2, 11, 2, 11}, // sin(pi) is not quite 0, truncated it is
        {10, 0, 1, 6, 1, 11},  // horizontal ribs move rows up and down only
        {10, 0, 7, 38, 7, 33}, // 38 mod 5 = 3
        {10, 0, 7, 36, 7, 39}, // 41 clamped to the last row
        {10, 2, 1, 3, 6, 0},   // both ways: a grid of dimples
        {10, 2, 4, 4, 4, 4},   //
        {1, 1, 1, 0, 4, 0},    // ribs of 4
        {1, 1, 2, 0, 0, 0},    // 2 - 3 clamped
        {20, 2, 0, 0, 0, 0},   // c = 10: x mod 10 = 0 never moves
        {20, 2, 3, 5, 11, 2},  // 10 sin(6 pi / 9) = 8.66, 10 sin(10 pi / 9) = -3.42
    };
    for (const auto& c : cases) {
        const CFilSpec spec = Spec<CBathroomGlass>([&](CBathroomGlass& f) {
            f.m_FeatureSizePcent = c.dPcent;
            f.m_eGlassType = c.eType;
        });
        for (const int iAA : {1, 4}) {
            const CRender r = Render(spec, original, iAA);
            ASSERT_TRUE(r.bOk);
            const POINT s = Decode(Pixel(r.out, c.x * iAA + iAA - 1, c.y * iAA + iAA - 1));
            EXPECT_EQ(s.x, c.sx) << c.dPcent << "% type " << c.eType << " at " << c.x << "," << c.y
                                 << " aa " << iAA;
            EXPECT_EQ(s.y, c.sy) << c.dPcent << "% type " << c.eType << " at " << c.x << "," << c.y
                                 << " aa " << iAA;
        }
    }
}

// Under Water on 40 x 30 (diagonal 50) with 3 ripples and a height of 20 %
// (largest shift A = 10): sx = x + cos(phi) A dx / 50, sy = y + sin(phi) A dy
// / 50 with phi = r 3 2pi / 50, truncated, then kept inside the picture.
TEST_F(EffectsThree, UnderWaterSamplesWorkedOutByHand) {
    const CDADC original = Coded(40, 30);
    struct {
        double dCx, dCy, dHeight;
        int x, y, sx, sy;
    } const cases[] = {
        {0, 0, 20, 20, 15, 20, 15},       // the centre itself never moves
        {0, 0, 20, 35, 15, 37, 15},       // phi = 0.6 pi: 37.43
        {0, 0, 20, 5, 3, 3, 1},           // 3.28, 1.04
        {0, 0, 20, 30, 25, 31, 23},       // 31.16, 23.37
        {0, 0, 20, 10, 22, 10, 20},       // 10.22, 20.61
        {0, 0, 20, 39, 29, 35, 29},       // 35.72, 30.41 kept on the last row
        {-0.5, -0.5, 20, 0, 0, 0, 0},     // centre in the top-left corner
        {-0.5, -0.5, 20, 39, 29, 39, 26}, // 45.74 kept in the last column
        {-0.5, -0.5, 20, 39, 0, 34, 0},   // 34.82
        {-0.5, -0.5, 20, 2, 28, 1, 22},   // 1.84, 22.87
        {0, 0, 0, 33, 4, 33, 4},          // no height: nothing moves
    };
    for (const auto& c : cases) {
        const CFilSpec spec = Spec<CUnderWater>([&](CUnderWater& f) {
            f.m_RippleFreq = 3;
            f.m_RippleHeight = c.dHeight;
            f.m_WaterFrac = 0;
            f.m_CenterX = c.dCx;
            f.m_CenterY = c.dCy;
        });
        for (const int iAA : {1, 2}) {
            const CRender r = Render(spec, original, iAA);
            ASSERT_TRUE(r.bOk);
            const POINT s = Decode(Pixel(r.out, c.x * iAA + iAA - 1, c.y * iAA));
            EXPECT_EQ(s.x, c.sx) << c.x << "," << c.y << " centre " << c.dCx << " aa " << iAA;
            EXPECT_EQ(s.y, c.sy) << c.x << "," << c.y << " centre " << c.dCx << " aa " << iAA;
        }
    }
}

// The water colour is mixed in with its weight, truncated per channel.
TEST_F(EffectsThree, UnderWaterTintsTowardsTheWater) {
    const CDADC original = Coded(40, 30);
    const CRender r = Render(Spec<CUnderWater>([](CUnderWater& f) {
                                 f.m_RippleHeight = 0;
                                 f.m_WaterFrac = 0.5;
                                 f.m_colWater = RGB(100, 100, 255);
                             }),
                             original, 1);
    ASSERT_TRUE(r.bOk);
    // (6 * 7, 6 * 3, 77) half way to (100, 100, 255).
    EXPECT_EQ(Pixel(r.out, 7, 3), RGB(71, 59, 166));
}

// Mondrian's slots: value first (dark below 0.1, light above 0.9), then hue;
// saturation plays no part, so a mid grey (hue 0) is warm.
TEST_F(EffectsThree, MondrianClassesByValueThenHue) {
    struct {
        COLORREF col;
        int iSlot;
    } const cases[] = {
        {RGB(10, 10, 10), 0},  {RGB(240, 240, 240), 1}, {RGB(128, 128, 128), 2},
        {RGB(200, 200, 0), 2}, {RGB(0, 200, 0), 3},     {RGB(0, 180, 180), 3},
        {RGB(0, 0, 200), 4},   {RGB(200, 0, 100), 4},   {RGB(255, 0, 0), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MondrianColourClass(c.col), c.iSlot)
            << int(GetRValue(c.col)) << "," << int(GetGValue(c.col)) << ","
            << int(GetBValue(c.col));
}

// The vector file holds the painted blocks: a fill in the block's colour,
// followed by a stroke in the outline colour when outlines are on; both files
// render under ghostscript. Blocks tile the picture: nothing of what the
// output held before shows through.
TEST_F(EffectsThree, MondrianVectorsAreThePaintedBlocks) {
    const CDADC original = Original(64, 48);
    for (const bool bOutline : {false, true})
        for (const char* pszExt : {".ps", ".eps"}) {
            const CFilSpec spec = Spec<CMondrian>([&](CMondrian& f) {
                f.m_bOutline = bOutline;
                f.m_colOutline = RGB(0, 0, 1);
                f.m_iNuMXTiles = 9;
            });
            const std::string szFile = m_Dir.File(std::string("m") + pszExt);
            const CRender r = Render(spec, original, 2, szFile);
            ASSERT_TRUE(r.bOk);
            if (HaveGhostscript()) {
                EXPECT_EQ(RunGhostscript(szFile), 0) << szFile;
            }
            const auto shapes = ReadPs(szFile);
            ASSERT_FALSE(shapes.empty());
            std::size_t i = 0;
            int nBlocks = 0;
            while (i < shapes.size()) {
                const CPsShape& f = shapes[i++];
                ASSERT_TRUE(f.bFill);
                ASSERT_EQ(f.pts.size(), 4u);
                double x0 = 1e9, y0 = 1e9, x1 = -1, y1 = -1;
                for (const auto& [x, y] : f.pts)
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                    y1 = std::max(y1, y);
                // The middle of the block shows its colour.
                EXPECT_EQ(Pixel(r.out, int(x0 + x1) / 2, int(y0 + y1) / 2), f.col) << szFile;
                if (bOutline) {
                    ASSERT_LT(i, shapes.size());
                    EXPECT_FALSE(shapes[i].bFill);
                    EXPECT_EQ(shapes[i].col, RGB(0, 0, 1));
                    EXPECT_EQ(shapes[i].pts.size(), 4u);
                    ++i;
                }
                ++nBlocks;
            }
            // 9 x 6 cells, joined in pairs at most.
            EXPECT_GE(nBlocks, 27);
            EXPECT_LE(nBlocks, 54);
            for (int y = 0; y < r.out.Height(); ++y)
                for (int x = 0; x < r.out.Width(); ++x)
                    ASSERT_NE(Pixel(r.out, x, y), RGB(255, 0, 255)) << x << "," << y;
        }
}

// A flat grey picture is all one slot: without outlines the output is one
// colour, and with an odd number of columns each row keeps a single or
// vertical block at its end. Cells of two pixels or less are painted but
// written to no vector file.
TEST_F(EffectsThree, MondrianFlatAndTinyCells) {
    CDADC flat(SIZE{45, 30});
    flat.GetDC()->FillSolidRect(0, 0, 45, 30, RGB(128, 128, 128));
    const std::string szFile = m_Dir.File("flat.ps");
    const CRender r = Render(Spec<CMondrian>([](CMondrian& f) {
                                 f.m_bOutline = false;
                                 f.m_iNuMXTiles = 9;
                             }),
                             flat, 1, szFile);
    ASSERT_TRUE(r.bOk);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 45; ++x)
            ASSERT_EQ(Pixel(r.out, x, y), RGB(255, 0, 0)) << x << "," << y;
    const auto shapes = ReadPs(szFile);
    // 9 x 6 cells: pairs of cells, and the ninth column alone or in pairs down.
    EXPECT_GE(shapes.size(), 24u + 3u);
    EXPECT_LE(shapes.size(), 24u + 6u);

    const std::string szTiny = m_Dir.File("tiny.ps");
    const CDADC original = Original(30, 20);
    const CRender t =
        Render(Spec<CMondrian>([](CMondrian& f) { f.m_iNuMXTiles = 30; }), original, 1, szTiny);
    ASSERT_TRUE(t.bOk);
    EXPECT_TRUE(ReadPs(szTiny).empty());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_NE(Pixel(t.out, x, y), RGB(255, 0, 255)) << x << "," << y;
}

// A dot is stamped from spans made once: they are the pixels the null-pen
// Ellipse paints, wherever it is moved and however it is clipped.
TEST_F(EffectsThree, StampedDotsAreTheEllipsesPixels) {
    for (const RECT rc :
         {RECT{-1, -1, 1, 1}, RECT{-3, -3, 3, 3}, RECT{-8, -8, 5, 5}, RECT{-2, -1, 4, 6}}) {
        const auto vSpans = FilledEllipseSpans(rc.left, rc.top, rc.right, rc.bottom);
        for (const POINT c : {POINT{10, 10}, POINT{0, 1}, POINT{19, 18}}) {
            CDADC want(SIZE{20, 20}), got(SIZE{20, 20});
            gdi::CDC* pDC = want.GetDC();
            pDC->FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0));
            got.GetDC()->FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0));
            pDC->SelectPen(gdi::StockPen(gdi::NULL_PEN));
            pDC->SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, RGB(9, 8, 7)});
            pDC->Ellipse(c.x + rc.left, c.y + rc.top, c.x + rc.right, c.y + rc.bottom);
            StampSpans(got, c.x, c.y, vSpans, 7, 8, 9);
            EXPECT_EQ(std::vector<std::uint8_t>(got.Bits(), got.Bits() + got.ImageBytes()),
                      std::vector<std::uint8_t>(want.Bits(), want.Bits() + want.ImageBytes()))
                << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom << " at " << c.x
                << "," << c.y;
        }
    }
}

// Colored Contours on a picture black on the left, white on the right (no
// smoothing): every level's mask changes at the middle column, so with dots
// of one pixel that column alone is painted, in the colour of the last
// (brightest) level; a picture all above every threshold has no contours.
TEST_F(EffectsThree, ColoredContoursLevelsAndDots) {
    CDADC halves(SIZE{40, 24});
    halves.GetDC()->FillSolidRect(0, 0, 20, 24, RGB(0, 0, 0));
    halves.GetDC()->FillSolidRect(20, 0, 20, 24, RGB(255, 255, 255));
    CDADC white(SIZE{40, 24});
    white.GetDC()->FillSolidRect(0, 0, 40, 24, RGB(255, 255, 255));
    struct {
        const CDADC* pIn;
        int n, iAA, iColour; // -1: none
    } const cases[] = {
        {&halves, 1, 1, 0}, {&halves, 4, 1, 3}, {&halves, 4, 2, 3},
        {&halves, 8, 4, 7}, {&white, 4, 1, -1},
    };
    for (const auto& c : cases) {
        CFilSpec spec = Spec<CColoredContours>([&](CColoredContours& f) {
            f.m_iNumContours = c.n;
            f.m_EdgeWidthPcen = 0.025; // dots of one pixel
            f.m_Bkg.m_col1 = RGB(1, 2, 3);
        });
        spec.m_Hsv.SetSmooth(0);
        const CRender r = Render(spec, *c.pIn, c.iAA);
        ASSERT_TRUE(r.bOk);
        for (int y = 0; y < r.out.Height(); ++y)
            for (int x = 0; x < r.out.Width(); ++x) {
                const bool bEdge = c.iColour >= 0 && x / c.iAA == 20;
                const COLORREF want = bEdge ? HuePalette8()[c.iColour] : RGB(1, 2, 3);
                ASSERT_EQ(Pixel(r.out, x, y), want)
                    << x << "," << y << " with " << c.n << " levels at " << c.iAA;
            }
    }
}

// Wood: a period of 1 puts every pixel in band 0, so the board is one scheme
// colour with flecks at half its brightness; a period of 256 folds nothing,
// so black and white land in bands 0 and 3 of the turned scheme.
TEST_F(EffectsThree, WoodBands) {
    CDADC halves(SIZE{40, 24});
    halves.GetDC()->FillSolidRect(0, 0, 20, 24, RGB(0, 0, 0));
    halves.GetDC()->FillSolidRect(20, 0, 20, 24, RGB(255, 255, 255));
    const CWoodScheme& scheme = WOOD_SCHEMES[3];
    auto index = [&](COLORREF c) {
        return int(std::find(scheme.aColours, scheme.aColours + 4, c) - scheme.aColours);
    };
    for (const int iAA : {1, 2}) {
        const CRender one = Render(Spec<CWood>([](CWood& f) {
                                       f.m_iModNum = 1;
                                       f.m_iColScheme = 3;
                                   }),
                                   halves, iAA);
        ASSERT_TRUE(one.bOk);
        const COLORREF board = Pixel(one.out, 0, 0) == ScaleColour(Pixel(one.out, 1, 1), 0.5)
                                   ? Pixel(one.out, 1, 1)
                                   : Pixel(one.out, 0, 0);
        ASSERT_LT(index(board), 4);
        int nFleck = 0;
        for (int y = 0; y < one.out.Height(); ++y)
            for (int x = 0; x < one.out.Width(); ++x) {
                const COLORREF c = Pixel(one.out, x, y);
                if (c != board) {
                    ASSERT_EQ(c, ScaleColour(board, 0.5)) << x << "," << y;
                    ++nFleck;
                }
            }
        EXPECT_GT(nFleck, 100);

        CDADC strip(SIZE{40, 24});
        strip.GetDC()->FillSolidRect(0, 0, 12, 24, RGB(0, 0, 0));
        strip.GetDC()->FillSolidRect(12, 0, 28, 24, RGB(255, 255, 255));
        CFilSpec spec = Spec<CWood>([](CWood& f) {
            f.m_iModNum = 256;
            f.m_iColScheme = 3;
            f.m_iNumFlex = 500;
        });
        spec.m_Hsv.SetSmooth(0);
        const CRender all = Render(spec, strip, iAA);
        ASSERT_TRUE(all.bOk);
        // Flecks fall on the dominant (light) band only: the dark strip
        // keeps its plain colour.
        const int iA = index(Pixel(all.out, 0, 0));
        int iB = 4;
        for (int x = all.out.Width() - 1; x >= 12 * iAA && iB == 4; --x)
            iB = index(Pixel(all.out, x, all.out.Height() / 2));
        ASSERT_LT(iA, 4);
        ASSERT_LT(iB, 4);
        EXPECT_EQ(iB, (iA + 3) % 4);
    }
}

// Captioned Photo writes any caption through the raster layer's fonts: text
// outside ASCII (UTF-8, or bytes from a Windows preset), a face that is not
// installed (the nearest one answers) and an empty caption (no text) all give
// a picture.
TEST_F(EffectsThree, CaptionedPhotoCaptions) {
    const CDADC original = Original(120, 90);
    struct {
        const char* pszCaption;
        const char* pszFace;
        bool bText;
    } const cases[] = {
        {"Hello", "Arial", true},
        {"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x80\x94 \xE6\x9D\xB1", "Arial", true}, // UTF-8
        {"Caf\xE9 \x80", "Arial", true},                                     // Windows-1252
        {"Hello", "No Such Face 123", true},
        {"", "No Such Face 123", false},
    };
    for (const auto& c : cases) {
        const CFilSpec spec = Spec<CCaptionedPhoto>([&](CCaptionedPhoto& f) {
            std::strcpy(f.m_szCaption, c.pszCaption);
            std::strcpy(f.m_szFaceName, c.pszFace);
            f.m_colText = RGB(1, 254, 3);
            f.m_TextHeightPcent = 12;
            f.m_Posy = -0.6;
        });
        for (const int iAA : {1, 4}) {
            const CRender r = Render(spec, original, iAA);
            ASSERT_TRUE(r.bOk) << c.pszCaption << ": " << TheLogger().PendingText();
            int nText = 0;
            for (int y = 0; y < r.out.Height(); ++y)
                for (int x = 0; x < r.out.Width(); ++x)
                    nText += Pixel(r.out, x, y) == RGB(1, 254, 3);
            EXPECT_EQ(nText > 0, c.bText) << c.pszCaption << " in " << c.pszFace << " at " << iAA;
        }
    }
}

// A photo as large as the picture, unturned, with bites too small to show and
// no caption is the photo itself; a border of c >= 2 pixels lines its edges.
TEST_F(EffectsThree, CaptionedPhotoFullSizeAndBorder) {
    const CDADC original = Original(120, 90); // diagonal 150
    for (const double dBorder : {0.0, 4.0}) {
        const CRender r = Render(Spec<CCaptionedPhoto>([&](CCaptionedPhoto& f) {
                                     f.m_SizePcent = 100;
                                     f.m_DegsRot = 0;
                                     f.m_NibbleSizePcent = 0.5; // 0.75 pixels: no bites
                                     f.m_BorderSizePcent = dBorder;
                                     f.m_colBorder = RGB(9, 9, 9);
                                     f.m_szCaption[0] = '\0';
                                 }),
                                 original, 1);
        ASSERT_TRUE(r.bOk);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) {
                // 4 % of 150 is 6 pixels.
                const bool bBorder = dBorder > 0 && (x < 6 || y < 6 || x >= 114 || y >= 84);
                ASSERT_EQ(Pixel(r.out, x, y), bBorder ? RGB(9, 9, 9) : Pixel(original, x, y))
                    << x << "," << y << " border " << dBorder;
            }
    }
}

// Stubble Brush: with the palette as colour source, grey pixels turn into the
// nearest saturated hue; a dab too narrow for a square tip (r = 0) still
// tests its own pixel, so every brush gives a picture.
TEST_F(EffectsThree, StubbleBrushPaletteAndTinyDabs) {
    CDADC grey(SIZE{60, 44});
    grey.GetDC()->FillSolidRect(0, 0, 60, 44, RGB(128, 128, 128));
    const COLORREF colBkg = RGB(1, 2, 3);
    struct {
        int eBrush, eColSrc;
        double dWidth;
        int nStrokes, nMaxPainted;
        bool bSaturated;
    } const cases[] = {
        {0, 2, 5, 100, 60 * 44, true}, // greys become hues
        {1, 2, 5, 100, 60 * 44, true}, //
        {1, 0, 0.2, 100, 100, false},  // d0 = 0: one candidate pixel per dab
        {0, 0, 0.2, 20000, 60 * 44, false},
    };
    for (const auto& c : cases) {
        const CFilSpec spec = Spec<CStubbleBrush>([&](CStubbleBrush& f) {
            f.m_Bkg.m_col1 = colBkg;
            f.m_eBrushType = c.eBrush;
            f.m_eColSrc = c.eColSrc;
            f.m_WidthPcent = c.dWidth;
            f.m_iNumStrokes = c.nStrokes;
            f.m_iSolidity = 90;
        });
        for (const int iAA : {1, 2}) {
            const CRender r = Render(spec, grey, iAA);
            ASSERT_TRUE(r.bOk);
            int nPainted = 0;
            for (int y = 0; y < 44; ++y)
                for (int x = 0; x < 60; ++x) {
                    const COLORREF col = Pixel(r.out, x * iAA, y * iAA);
                    if (col == colBkg) continue;
                    ++nPainted;
                    const int r8 = GetRValue(col), g8 = GetGValue(col), b8 = GetBValue(col);
                    const int iSpread = std::max({r8, g8, b8}) - std::min({r8, g8, b8});
                    if (c.bSaturated)
                        ASSERT_GT(iSpread, 150) << x << "," << y;
                    else
                        ASSERT_LT(iSpread, 60) << x << "," << y;
                }
            EXPECT_GT(nPainted, 0) << c.eBrush << " " << c.dWidth;
            EXPECT_LE(nPainted, c.nMaxPainted) << c.eBrush << " " << c.dWidth;
        }
    }
}

// An abort request stops every effect: the render fails, and effects that
// draw row by row onto an untouched output have drawn one row at most.
TEST_F(EffectsThree, AbortStopsWithinARow) {
    const CDADC original = Original(60, 44);
    struct {
        int iType;
        bool bRows; // paints nothing before its first row
    } const cases[] = {{57, false}, {3, true},   {103, true}, {51, true},
                       {12, false}, {109, true}, {7, false},  {94, false}};
    for (const auto& c : cases) {
        CFilSpec spec;
        spec.SetFilter(c.iType, false);
        spec.m_uSeed = 3;
        const CRender r = Render(spec, original, 2, "", RGB(255, 0, 255), true);
        EXPECT_FALSE(r.bOk) << spec.GetFilterName();
        int nRows = 0;
        for (int y = 0; y < r.out.Height(); ++y)
            for (int x = 0; x < r.out.Width(); ++x)
                if (Pixel(r.out, x, y) != RGB(255, 0, 255)) {
                    ++nRows;
                    break;
                }
        // The others draw their ground before the first check: they ran.
        if (c.bRows)
            EXPECT_LE(nRows, 2) << spec.GetFilterName();
        else
            EXPECT_EQ(nRows, r.out.Height()) << spec.GetFilterName();
    }
}

// Colored Contours paints each level's dots as one union: the picture is the
// one stamping every dot in turn gives, at every level and dot size.
TEST_F(EffectsThree, ColoredContoursUnionIsTheStampedDots) {
    const CDADC original = Original(200, 150); // diagonal 250: radii 2 and 3
    for (const double dWidth : {1.7, 2.5})
        for (const int iAA : {1, 2, 4}) {
            CFilSpec spec = Spec<CColoredContours>([&](CColoredContours& f) {
                f.m_iNumContours = 3;
                f.m_EdgeWidthPcen = dWidth;
                f.m_Bkg.m_col1 = RGB(1, 2, 3);
            });
            spec.m_Hsv.SetSmooth(0);
            const CRender r = Render(spec, original, iAA);
            ASSERT_TRUE(r.bOk);
            // Stamped one dot at a time, levels in order.
            CDADC want(r.out.Size());
            want.GetDC()->FillSolidRect(0, 0, want.Width(), want.Height(), RGB(1, 2, 3));
            std::uint8_t* pFF = CreateForceField(&original, spec.m_Hsv, nullptr);
            ASSERT_TRUE(pFF);
            const int rad = BorderSizeFromPercent(dWidth, original.Size()) / 2;
            ASSERT_GT(rad, 1);
            const int e = rad * iAA;
            const auto vDot = FilledEllipseSpans(-e, -e, e - iAA + 1, e - iAA + 1);
            for (int i = 0; i < 3; ++i) {
                const int T = (i + 1) * 255 / 4;
                auto on = [&](int x, int y) { return GetFFValue(pFF, x, y, original.Size()) >= T; };
                const COLORREF c = HuePalette8()[i];
                for (int y = 0; y < 150; ++y)
                    for (int x = 0; x < 200; ++x)
                        if ((y > 0 && on(x, y) != on(x, y - 1)) ||
                            (x > 0 && on(x, y) != on(x - 1, y)))
                            StampSpans(want, x * iAA, y * iAA, vDot, GetBValue(c), GetGValue(c),
                                       GetRValue(c));
            }
            ReleaseForceFieldRam(pFF);
            EXPECT_EQ(r.Bytes(),
                      std::vector<std::uint8_t>(want.Bits(), want.Bits() + want.ImageBytes()))
                << dWidth << "% at " << iAA;
        }
}
