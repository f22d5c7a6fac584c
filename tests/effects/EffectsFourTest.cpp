// Infra-Red, Tinted Negative, Pencil Sketch, Old Film, Crazy Paving, Fauves
// and Pollock: pixels worked out by
// hand, the edge cases that change a picture, vector output under ghostscript, and a prompt stop on
// abort.
#include "TileEffectsSupport.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "effects/CrazyPaving.h"
#include "effects/Effects.h"
#include "effects/Fauves.h"
#include "effects/InfraRed.h"
#include "effects/OldFilm.h"
#include "effects/PencilSketch.h"
#include "effects/Pollock.h"
#include "effects/TintedNegative.h"
#include "engine/ForceField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace fxtest;

namespace {

// Rows of one colour each, given top to bottom.
CDADC Stripes(int w, const std::vector<COLORREF>& rows) {
    CDADC d(SIZE{w, static_cast<int>(rows.size())});
    for (int y = 0; y < d.Height(); ++y)
        d.GetDC()->FillSolidRect(0, y, w, 1, rows[std::size_t(y)]);
    return d;
}

// Every distinct colour of the output.
class EffectsFour : public CEffectTest {};

} // namespace

// Infra-Red measures closeness to green and Tinted Negative closeness to its
// own selection, both normalised: the extremes take the end colours exactly,
// whatever the specification's own selection says; a flat picture is uniform.
TEST_F(EffectsFour, TwoColourScalesEndExactlyOnTheirColours) {
    const CDADC greens = Stripes(4, {RGB(0, 255, 0), RGB(40, 120, 40), RGB(255, 0, 255)});
    const CDADC greys = Stripes(4, {RGB(250, 250, 250), RGB(128, 128, 128), RGB(5, 5, 5)});
    const CDADC flat = Stripes(4, {RGB(90, 20, 200), RGB(90, 20, 200)});
    const COLORREF sky = RGB(70, 0, 0), leaves = RGB(255, 70, 70), tint = RGB(250, 120, 10);
    auto ir = Spec<CInfraRed>([&](CInfraRed& f) {
        f.m_colBlueSky = sky;
        f.m_colGreenLeaves = leaves;
    });
    ir.m_Hsv.SetHsv(0, 1, 1); // the specification's selection is not used
    auto tn = [&](bool bInvert, COLORREF col) {
        return Spec<CTintedNegative>([&](CTintedNegative& f) {
            f.m_colTint = col;
            f.m_Hsv.SetHsv(0, 0, 1); // neutral: brightness
            f.m_Hsv.SetInvert(bInvert);
        });
    };
    struct {
        const char* pszWhat;
        CFilSpec spec;
        const CDADC& in;
        COLORREF top, bottom;
    } const cases[] = {
        {"infra-red: greenest, not green", ir, greens, sky, leaves},
        {"infra-red: flat", ir, flat, leaves, leaves},
        {"negative: bright black, dark tinted", tn(false, tint), greys, RGB(0, 0, 0), tint},
        {"negative inverted", tn(true, tint), greys, tint, RGB(0, 0, 0)},
        {"negative: black tint", tn(false, RGB(0, 0, 0)), greys, RGB(0, 0, 0), RGB(0, 0, 0)},
        {"negative: flat", tn(false, tint), flat, tint, tint},
    };
    for (const auto& c : cases)
        for (const int iAA : {1, 4}) {
            const CRender r = Render(c.spec, c.in, iAA);
            ASSERT_TRUE(r.bOk) << c.pszWhat;
            const int H = r.out.Height(), W = r.out.Width();
            EXPECT_EQ(Colours(r.out, {0, 0, W, iAA}), std::set{c.top}) << c.pszWhat << " " << iAA;
            EXPECT_EQ(Colours(r.out, {0, H - iAA, W, H}), std::set{c.bottom})
                << c.pszWhat << " " << iAA;
        }
    // In between, the middle row lies strictly between the two ends.
    const CRender r = Render(ir, greens, 1);
    const COLORREF mid = Pixel(r.out, 0, 1);
    EXPECT_GT(GetRValue(mid), 70);
    EXPECT_LT(GetRValue(mid), 255);
}

// Pencil Sketch: a flat picture has no edges and is the shading of its grey;
// with no shading the paper is pure white and lines run over it, even where
// the despeckle limit is more than the picture's edges reach.
TEST_F(EffectsFour, PencilSketchShadesWhereNoLineIs) {
    const CDADC photo = Original(60, 44);
    const CDADC flat = Stripes(30, std::vector<COLORREF>(20, RGB(90, 90, 90)));
    for (const int iAA : {1, 2}) {
        // A flat picture has no edges: one grey everywhere (field value 0).
        const CRender r2 =
            Render(Spec<CPencilSketch>([](CPencilSketch& f) { f.m_iThresh = 60; }), flat, iAA);
        ASSERT_TRUE(r2.bOk);
        EXPECT_EQ(Colours(r2.out, {0, 0, r2.out.Width(), r2.out.Height()}),
                  std::set{RGB(223, 223, 223)});
        // No shading: lines in grey on pure white paper.
        for (const int iLimit : {0, 10000}) {
            const CRender r3 = Render(Spec<CPencilSketch>([&](CPencilSketch& f) {
                                          f.m_FillPcent = 0;
                                          f.m_iLimit = iLimit;
                                      }),
                                      photo, iAA);
            ASSERT_TRUE(r3.bOk);
            int nWhite = 0, nDark = 0;
            for (const COLORREF c : Colours(r3.out, {0, 0, r3.out.Width(), r3.out.Height()})) {
                ASSERT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c));
                nWhite += c == RGB(255, 255, 255);
                nDark += GetRValue(c) < 100;
            }
            EXPECT_EQ(nWhite, 1) << iLimit;
            EXPECT_GT(nDark, 0) << "some line reaches the dark middle of the band, " << iLimit;
        }
    }
}

// Old Film with a white tint and no processing errors prints the brightness
// in grey; sprocket strips keep the dirt and scratches between them.
TEST_F(EffectsFour, OldFilmPrintsAndKeepsDirtOffTheSprockets) {
    const CDADC photo = Original(60, 44);
    std::uint8_t* pB = CreateForceField(&photo, CHsvSelection(), nullptr);
    ASSERT_TRUE(pB);
    const CFilSpec plain = Spec<COldFilm>([](COldFilm& f) {
        f.m_bProcErrs = false;
        f.m_iDirt = 0;
        f.m_iVertScratches = 0;
        f.m_DarkBright = 0.2; // +20 on every channel
    });
    const CRender r = Render(plain, photo, 2);
    ASSERT_TRUE(r.bOk);
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 60; ++x) {
            const int g = std::min(255, GetFFValue(pB, x, y, photo.Size()) + 20);
            ASSERT_EQ(Pixel(r.out, 2 * x + 1, 2 * y + 1), RGB(g, g, g)) << x << "," << y;
        }
    ReleaseForceFieldRam(pB);

    const COLORREF tint = RGB(230, 120, 40);
    for (const unsigned uSeed : {1u, 2u, 3u})
        for (const int iAA : {1, 4}) {
            const CFilSpec spec = Spec<COldFilm>(
                [&](COldFilm& f) {
                    f.m_bSprockets = true;
                    f.m_colTint = tint;
                    f.m_iDirt = 300;
                    f.m_iVertScratches = 100;
                    f.m_DarkBright = 0;
                },
                uSeed);
            const CRender s = Render(spec, Original(300, 60), iAA);
            ASSERT_TRUE(s.bOk);
            const int W = s.out.Width(), H = s.out.Height(), sw = W / 10;
            // Marks start in the film; a hair, streak or speck reaches at
            // most 16 pixels (scaled) past its start.
            const int o = sw - 17 * iAA;
            const std::set<COLORREF> want{tint, RGB(0, 0, 0)};
            EXPECT_EQ(Colours(s.out, {0, 0, o, H}), want) << uSeed << " aa " << iAA;
            EXPECT_EQ(Colours(s.out, {W - o, 0, W, H}), want) << uSeed << " aa " << iAA;
            EXPECT_GT(Colours(s.out, {sw, 0, W - sw, H}).size(), 20u);
        }
}

// Crazy Paving without jitter is a regular grid of stones; merged fully they
// take the tile colour, not at all the picture's colour at their corner;
// border strips hold only earth and grass; a tiny picture still gets stones.
TEST_F(EffectsFour, CrazyPavingStonesAndStrips) {
    const CDADC photo = Original(90, 60);
    const COLORREF earth = RGB(60, 30, 10), grass = RGB(5, 150, 20), tile = RGB(120, 130, 140);
    auto paving = [&](int iMerge, int eMode, double dGrass) {
        return Spec<CCrazyPaving>([=](CCrazyPaving& f) {
            f.m_colBorder = earth;
            f.m_colGrass = grass;
            f.m_colTile = tile;
            f.m_Crazyness = 0;
            f.m_Grass = dGrass;
            f.m_iMerge = iMerge;
            f.m_TileSize = 10;
            f.m_eBorderMode = eMode;
        });
    };
    const int a = BorderSizeFromPercent(10, photo.Size());
    const int sx = 90 / (90 / a), sy = 60 / (60 / a); // the second stone's corner
    ASSERT_GT(sy, 8);
    for (const int iAA : {1, 2}) {
        const CRender r = Render(paving(100, 0, 0), photo, iAA);
        ASSERT_TRUE(r.bOk);
        EXPECT_EQ(Colours(r.out, {0, 0, r.out.Width(), r.out.Height()}), (std::set{earth, tile}));
        EXPECT_EQ(Pixel(r.out, sx / 2 * iAA, sy / 2 * iAA), tile);
        const CRender r2 = Render(paving(0, 0, 0), photo, iAA);
        ASSERT_TRUE(r2.bOk);
        // A stone takes the picture's colour at its top-left corner.
        EXPECT_EQ(Pixel(r2.out, (sx + sx / 2) * iAA, (sy + sy / 2) * iAA), Pixel(photo, sx, sy));
        // Horizontal strips: the top and bottom rows of stones are earth and grass.
        const CRender r3 = Render(paving(100, 1, 1), photo, iAA);
        ASSERT_TRUE(r3.bOk);
        const std::set<COLORREF> top = Colours(r3.out, {0, 0, r3.out.Width(), 8 * iAA});
        EXPECT_TRUE(top.count(earth) && !top.count(tile));
        EXPECT_GT(top.size(), 2u) << "grass grows on the strips";
    }
    const CRender tiny = Render(paving(50, 2, 0.5), Original(6, 5), 1);
    EXPECT_TRUE(tiny.bOk);
}

// Fauves: on a grey picture without wobble every dab is the grey with its
// value lifted along the quarter sine; each dab is also a filled twelve-
// cornered polygon in the vector file, which ghostscript renders.
TEST_F(EffectsFour, FauvesDabsBoostedAndWrittenAsPolygons) {
    EXPECT_EQ(FauvesColour(RGB(128, 128, 128)),
              CHsvSelection(0, 0, std::sin(128 / 255.0 * 1.570796326795)).Colour());
    EXPECT_EQ(FauvesColour(RGB(0, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(FauvesColour(RGB(200, 100, 100)),
              CHsvSelection(0, 1, std::sin(200 / 255.0 * 1.570796326795)).Colour())
        << "saturation 0.5 tripled";
    const CDADC grey = Stripes(40, std::vector<COLORREF>(30, RGB(128, 128, 128)));
    const COLORREF lifted = FauvesColour(RGB(128, 128, 128));
    const CFilSpec spec = Spec<CFauves>([](CFauves& f) {
        f.m_ColorWobble = 0;
        f.m_iStrokes = 1000;
        f.m_SizePcent = 3;
        f.m_Bkg.m_col1 = RGB(1, 2, 3);
    });
    const CRender r = Render(spec, grey, 2);
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(Colours(r.out, {0, 0, 80, 60}), (std::set{RGB(1, 2, 3), lifted}));

    const CDADC photo = Original(60, 44);
    for (const char* pszExt : {".ps", ".eps"}) {
        const std::string szFile = m_Dir.File(std::string("fauves") + pszExt);
        const CRender v = Render(Spec<CFauves>([](CFauves& f) {
                                     f.m_iStrokes = 1000;
                                     f.m_SizePcent = 3;
                                 }),
                                 photo, 2, szFile);
        ASSERT_TRUE(v.bOk);
        const std::vector<CPsShape> shapes = ReadPs(szFile);
        int nDabs = 0;
        for (const CPsShape& s : shapes)
            if (s.bFill && s.pts.size() >= 12) ++nDabs;
        EXPECT_EQ(nDabs, 1000) << pszExt;
        // The last dab lies on top: its centre shows its colour.
        const CPsShape& last = shapes.back();
        double cx = 0, cy = 0;
        for (const auto& [x, y] : last.pts)
            cx += x / last.pts.size(), cy += y / last.pts.size();
        EXPECT_EQ(Pixel(v.out, int(cx), int(cy)), last.col) << pszExt;
        if (HaveGhostscript()) {
            EXPECT_EQ(RunGhostscript(szFile), 0) << pszExt;
        }
    }
}

// Pollock on a tiny picture: a drip length below two pixels makes every drip
// a dot of the pen's width on its spot; a margin wider than half the picture
// still keeps the spots inside.
TEST_F(EffectsFour, PollockDotsAndWideMargins) {
    const CDADC photo = Original(24, 18); // diagonal 30: 5 % is 1 pixel, r = 0
    for (const int iAA : {1, 2, 4}) {
        const CRender r = Render(Spec<CPollock>([](CPollock& f) {
                                     f.m_DripLength = 5;
                                     f.m_DripWidth = 0.01;
                                     f.m_iMargin = 0;
                                     f.m_NumDrips = 50;
                                     f.m_Bkg.m_col1 = RGB(1, 2, 3);
                                 }),
                                 photo, iAA);
        ASSERT_TRUE(r.bOk);
        int nPainted = 0;
        for (int y = 0; y < r.out.Height(); ++y)
            for (int x = 0; x < r.out.Width(); ++x)
                nPainted += Pixel(r.out, x, y) != RGB(1, 2, 3);
        EXPECT_GT(nPainted, 0);
        EXPECT_LE(nPainted, 50 * iAA * iAA) << "dots, not curves, at " << iAA;
        const CRender m = Render(Spec<CPollock>([](CPollock& f) {
                                     f.m_iMargin = 20;
                                     f.m_NumDrips = 50;
                                 }),
                                 photo, iAA);
        EXPECT_TRUE(m.bOk);
    }
}

// An abort request stops every effect: the render fails, and effects that
// draw row by row onto an untouched output have drawn one row at most.
TEST_F(EffectsFour, AbortStopsWithinARowOrABatch) {
    const CDADC original = Original(60, 44);
    struct {
        int iType;
        bool bRows; // paints nothing before its first row
    } const cases[] = {{41, true},  {99, true},  {63, false}, {59, true},
                       {15, false}, {30, false}, {70, false}};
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
        // The others draw their paper or ground before the first check.
        if (c.bRows)
            EXPECT_LE(nRows, 2) << spec.GetFilterName();
        else
            EXPECT_EQ(nRows, r.out.Height()) << spec.GetFilterName();
    }
}
