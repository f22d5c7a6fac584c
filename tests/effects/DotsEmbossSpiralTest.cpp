// Pointilism, Emboss and Spiralize: determinism at every anti-alias level,
// abort before the start, and the shapes and maps each one draws from.
#include "TestSupport.h"
#include "base/ZrfMath.h"
#include "effects/Effects.h"
#include "effects/Emboss.h"
#include "effects/Pointilism.h"
#include "effects/Spiralize.h"
#include "engine/ForceField.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace {

// A diagonal colour ramp with a bright disc, so that maps have edges and
// every colour differs.
CDADC Original(int w, int h) {
    CDADC d(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool bDisc = (x - w / 3) * (x - w / 3) + (y - h / 2) * (y - h / 2) < w * h / 12;
            std::uint8_t* p = d.Row(y) + std::size_t(x) * 3;
            p[0] = bDisc ? 40 : static_cast<std::uint8_t>((x + y) * 100 / (w + h) + 20);
            p[1] = bDisc ? 230 : static_cast<std::uint8_t>(y * 255 / h);
            p[2] = bDisc ? 250 : static_cast<std::uint8_t>(x * 255 / w);
        }
    return d;
}

COLORREF Pixel(const CDADC& d, int x, int y) {
    const std::uint8_t* p = d.Row(y) + std::size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

std::vector<std::uint8_t> Bytes(const CDADC& d) {
    std::vector<std::uint8_t> v;
    for (int y = 0; y < d.Height(); ++y)
        v.insert(v.end(), d.Row(y), d.Row(y) + d.Width() * 3);
    return v;
}

struct CResult {
    bool bOk = false;
    bool bAbortAfter = false;
    CDADC out;
};

// One render through a CFilSpec; the output starts magenta, so any
// pixel the effect leaves alone shows.
CResult Render(const CFilSpec& proto, const CDADC& original, int iAA, unsigned uSeed,
               bool bAbort = false) {
    CFilSpec spec(proto);
    spec.m_uSeed = uSeed;
    CDADC in(original), drw(original.Size());
    CResult r{false, false, CDADC(SIZE{original.Width() * iAA, original.Height() * iAA})};
    r.out.GetDC()->FillSolidRect(0, 0, r.out.Width(), r.out.Height(), RGB(255, 0, 255));
    CRenderContext progress;
    if (bAbort) progress.RequestAbort();
    spec.SetProgress(&progress);
    EXPECT_TRUE(spec.SetDCs(&drw, &r.out, &in, nullptr));
    r.bOk = spec.Apply();
    r.bAbortAfter = progress.AbortRequested();
    return r;
}

// A CFilSpec of the effect with its defaults, changed by setUp. Pointilism
// draws its palette at construction, so renders that must agree start from
// copies of one CFilSpec.
CFilSpec MakeFilSpec(int iType,
                     const std::function<void(CFilter&, CHsvSelection&)>& setUp = nullptr) {
    CFilSpec spec;
    spec.SetFilter(iType, true);
    if (setUp) setUp(*spec.Filter(), spec.m_Hsv);
    return spec;
}

CResult Render(int iType, const std::function<void(CFilter&, CHsvSelection&)>& setUp,
               const CDADC& original, int iAA, unsigned uSeed, bool bAbort = false) {
    return Render(MakeFilSpec(iType, setUp), original, iAA, uSeed, bAbort);
}

// Parameters drawn by the effect's own random choice from a fixed seed.
std::function<void(CFilter&, CHsvSelection&)> Chosen(unsigned uSeed) {
    return [uSeed](CFilter& f, CHsvSelection& hsv) {
        SeedRandom(uSeed);
        f.AutoChoose(hsv, SIZE{96, 64});
    };
}

int DistinctColours(const CDADC& d) {
    std::set<COLORREF> cols;
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x)
            cols.insert(Pixel(d, x, y));
    return static_cast<int>(cols.size());
}

class DotsEmbossSpiral : public ::testing::Test {
protected:
    void SetUp() override { InstallEffects(); }
    CScopedSink m_Sink;
};

} // namespace

// Same parameters and seed give the same bytes; the picture is neither left
// untouched nor one flat colour, at every level, with defaults and chosen
// parameters.
TEST_F(DotsEmbossSpiral, RepeatableAndNotBlankAtEveryLevel) {
    const CDADC original = Original(96, 64);
    for (int iType : {68, 25, 88})
        for (unsigned uChoice : {0u, 3u, 11u})
            for (int iAA : {1, 2, 4}) {
                const CFilSpec spec = MakeFilSpec(iType, uChoice ? Chosen(uChoice) : nullptr);
                const CResult a = Render(spec, original, iAA, 77);
                const CResult b = Render(spec, original, iAA, 77);
                SCOPED_TRACE(testing::Message()
                             << "type " << iType << ", choice " << uChoice << ", aa " << iAA);
                ASSERT_TRUE(a.bOk);
                ASSERT_EQ(Bytes(a.out), Bytes(b.out));
                EXPECT_GT(DistinctColours(a.out), 20);
                int nMagenta = 0;
                for (int y = 0; y < a.out.Height(); ++y)
                    for (int x = 0; x < a.out.Width(); ++x)
                        nMagenta += Pixel(a.out, x, y) == RGB(255, 0, 255);
                EXPECT_EQ(nMagenta, 0);
            }
}

// An abort requested before the start ends the effect at once: it fails and
// draws no shape over its background.
TEST_F(DotsEmbossSpiral, AbortBeforeTheStartStopsAtOnce) {
    const CDADC original = Original(96, 64);
    for (int iType : {68, 25, 88}) {
        const CResult r = Render(iType, nullptr, original, 2, 5, true);
        SCOPED_TRACE(testing::Message() << "type " << iType);
        EXPECT_FALSE(r.bOk);
        // The default backgrounds are flat black (Emboss never gets that far).
        const std::set<COLORREF> allowed{RGB(0, 0, 0), RGB(255, 0, 255)};
        for (int y = 0; y < r.out.Height(); ++y)
            for (int x = 0; x < r.out.Width(); ++x)
                ASSERT_TRUE(allowed.count(Pixel(r.out, x, y)));
    }
}

// ---------------------------------------------------------------------------
// Pointilism

// A dot is the null-pen ellipse of its box, clipped at the borders.
TEST_F(DotsEmbossSpiral, DotIsTheNullPenEllipse) {
    struct {
        int x, y, r;
    } const aCases[] = {{10, 10, 1}, {10, 10, 2}, {15, 12, 7}, {0, 0, 5}, {38, 29, 6}, {20, 15, 0}};
    std::vector<gdi::CRowSpan> vSpans;
    for (const auto& c : aCases) {
        CDADC a(40, 30, RGB(0, 0, 0)), b(40, 30, RGB(0, 0, 0));
        FillDot(*a.GetDC(), c.x, c.y, c.r, RGB(10, 200, 30), vSpans);
        gdi::CDC& dc = *b.GetDC();
        dc.SelectPen(gdi::StockPen(gdi::NULL_PEN));
        dc.SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, RGB(10, 200, 30)});
        dc.Ellipse(c.x - c.r, c.y - c.r, c.x + c.r, c.y + c.r);
        EXPECT_EQ(Bytes(a), Bytes(b)) << c.x << "," << c.y << " r " << c.r;
    }
}

// Painting the line dots from the last with what is covered left out gives
// the pixels of painting each over the ones before, clipped at the borders;
// an abort request stops it before the first batch.
TEST_F(DotsEmbossSpiral, DotsPaintedOnceMatchDotsPaintedInOrder) {
    for (int r : {1, 3, 9}) {
        SeedRandom(static_cast<unsigned>(r));
        std::vector<CLineDot> vDots;
        for (int i = 0; i < 400; ++i)
            vDots.push_back({RandomInt(-10, 70), RandomInt(-10, 50), RandomColour()});
        CDADC a(60, 40, RGB(0, 0, 0)), b(60, 40, RGB(0, 0, 0));
        std::vector<gdi::CRowSpan> vSpans;
        for (const CLineDot& d : vDots)
            FillDot(*a.GetDC(), d.x, d.y, r, d.col, vSpans);
        ASSERT_TRUE(PaintDotsInOrder(*b.GetDC(), vDots, r, nullptr));
        EXPECT_EQ(Bytes(a), Bytes(b)) << "radius " << r;
    }
    CRenderContext progress;
    progress.RequestAbort();
    CDADC c(20, 20, RGB(0, 0, 0));
    EXPECT_FALSE(PaintDotsInOrder(*c.GetDC(), {{5, 5, RGB(9, 9, 9)}}, 3, &progress));
    EXPECT_EQ(DistinctColours(c), 1);
}

// The step base 26 - 2 x density: 13 makes it 0 (steps of 1 or 2, so most
// points get a dot), a negative base takes a dot every |s| points.
TEST_F(DotsEmbossSpiral, DotLineStepsFollowTheBase) {
    struct {
        int iBase, iMinHits, iMaxHits;
    } const aCases[] = {{0, 240, 480}, {2, 480 / 4, 480 / 2}, {-24, 480 / 26, 480 / 20}};
    for (const auto& c : aCases) {
        SeedRandom(9);
        int nHits = 0;
        for (int i = 0; i < 480; ++i)
            nHits += DotLineStepHit(i, c.iBase);
        EXPECT_GE(nHits, c.iMinHits) << "base " << c.iBase;
        EXPECT_LE(nHits, c.iMaxHits) << "base " << c.iBase;
    }
    SeedRandom(9);
    EXPECT_TRUE(DotLineStepHit(0, -24)); // index 0 always gets one
}

// Each layer alone: the fill layer paints many palette colours, the line
// layer dots the contours in the image's own colours; neither covers the
// whole background, and with both densities 0 the background stays.
TEST_F(DotsEmbossSpiral, PointilismLayers) {
    const CDADC original = Original(128, 96);
    struct {
        int iFill, iLine;
        int iMinColours;
    } const aCases[] = {{50, 0, 20}, {0, 12, 20}, {0, 0, 1}};
    for (const auto& c : aCases) {
        const CResult r = Render(
            68,
            [&c](CFilter& f, CHsvSelection&) {
                auto& p = static_cast<CPointilism&>(f);
                p.m_iFillDotDen = c.iFill, p.m_iLineDotDen = c.iLine;
                p.m_Bkg.m_col1 = RGB(1, 2, 3);
            },
            original, 2, 4);
        ASSERT_TRUE(r.bOk);
        int nBkg = 0;
        for (int y = 0; y < r.out.Height(); ++y)
            for (int x = 0; x < r.out.Width(); ++x)
                nBkg += Pixel(r.out, x, y) == RGB(1, 2, 3);
        const int nAll = r.out.Width() * r.out.Height();
        SCOPED_TRACE(testing::Message() << "fill " << c.iFill << ", line " << c.iLine);
        EXPECT_GE(DistinctColours(r.out), c.iMinColours);
        if (c.iFill == 0 && c.iLine == 0)
            EXPECT_EQ(nBkg, nAll);
        else
            EXPECT_TRUE(nBkg > 0 && nBkg < nAll) << nBkg;
    }
}

// The fill radius is the random choice's alone: a preset does not carry it.
TEST_F(DotsEmbossSpiral, PresetLeavesTheFillRadius) {
    CPointilism a, b;
    SeedRandom(2);
    CHsvSelection hsv;
    a.AutoChoose(hsv, SIZE{100, 100});
    EXPECT_EQ(hsv.Smooth(), 8);
    EXPECT_GE(a.m_FillDotRad, 0.2);
    EXPECT_LE(a.m_FillDotRad, 0.4);
    EXPECT_EQ(a.m_Palette[0], RGB(255, 255, 255));
    EXPECT_EQ(a.m_Palette[1], RGB(0, 0, 0));
    CTempDir dir;
    std::FILE* f = std::fopen(dir.File("p.txt").c_str(), "wb");
    ASSERT_TRUE(f);
    a.Serialize(f, true);
    std::fclose(f);
    f = std::fopen(dir.File("p.txt").c_str(), "rb");
    b.Serialize(f, false);
    std::fclose(f);
    EXPECT_EQ(b.m_iLineDotDen, a.m_iLineDotDen);
    EXPECT_EQ(b.m_Palette[24], a.m_Palette[24]);
    EXPECT_EQ(b.m_FillDotRad, 0.8);
}

// ---------------------------------------------------------------------------
// Emboss

// On a step from dark to bright the light from the dark side answers along the
// step and the opposite light is its complement; a light across the step
// sees nothing to emboss.
TEST_F(DotsEmbossSpiral, EmbossMapsFaceTheirLight) {
    const SIZE sz{40, 30};
    std::vector<std::uint8_t> vHoriz(40 * 30), vVert(40 * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            vHoriz[y * 40 + x] = y < 15 ? 0 : 255; // bright below
            vVert[y * 40 + x] = x < 20 ? 0 : 255;  // bright right
        }
    struct {
        int iDir;
        const std::vector<std::uint8_t>* pField;
        int iEdge; // the value on the step
        int iFar;  // the value far from it
    } const aCases[] = {{1, &vHoriz, 0, 255},
                        {2, &vHoriz, 255, 0},
                        {3, &vVert, 0, 255},
                        {4, &vVert, 255, 0},
                        {3, &vHoriz, 127, 127}};
    for (const auto& c : aCases) {
        std::uint8_t* pMap = CreateEmbossMap(c.iDir, 3, c.pField->data(), sz, nullptr);
        ASSERT_TRUE(pMap);
        const bool bHoriz = c.pField == &vHoriz;
        const int iEdge = bHoriz ? GetFFValue(pMap, 10, 15, sz) : GetFFValue(pMap, 20, 10, sz);
        const int iFar = GetFFValue(pMap, 2, 2, sz);
        EXPECT_EQ(iEdge, c.iEdge) << "direction " << c.iDir;
        EXPECT_EQ(iFar, c.iFar) << "direction " << c.iDir;
        ReleaseForceFieldRam(pMap);
    }
    EXPECT_EQ(CreateEmbossMap(0, 3, vHoriz.data(), sz, nullptr), nullptr);
}

// Both lights off leave the background; one light mixes its colour into the
// background by its map; a width the filter refuses ends the run as aborted.
TEST_F(DotsEmbossSpiral, EmbossLights) {
    const CDADC original = Original(48, 32);
    const CResult off = Render(
        25,
        [](CFilter& f, CHsvSelection&) {
            auto& e = static_cast<CEmboss&>(f);
            e.m_eLightDir1 = e.m_eLightDir2 = 0;
            e.m_Bkg.m_col1 = RGB(9, 8, 7);
        },
        original, 2, 1);
    EXPECT_TRUE(off.bOk);
    EXPECT_EQ(DistinctColours(off.out), 1);
    EXPECT_EQ(Pixel(off.out, 5, 5), RGB(9, 8, 7));

    const CResult one = Render(
        25,
        [](CFilter& f, CHsvSelection& hsv) {
            hsv = CHsvSelection();
            auto& e = static_cast<CEmboss&>(f);
            e.m_eLightDir1 = 2, e.m_eLightDir2 = 0, e.m_iEmbossWidth1 = 2;
            e.m_colEmboss1 = RGB(255, 200, 0);
            e.m_Bkg.m_col1 = RGB(0, 0, 100);
        },
        original, 4, 1);
    ASSERT_TRUE(one.bOk);
    std::uint8_t* pFF = CreateForceField(&original, CHsvSelection());
    std::uint8_t* pMap = CreateEmbossMap(2, 2, pFF, original.Size(), nullptr);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const COLORREF want = MixColours(GetFFValue(pMap, x, y, original.Size()) / 255.0,
                                             RGB(255, 200, 0), RGB(0, 0, 100));
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    ASSERT_EQ(Pixel(one.out, 4 * x + i, 4 * y + j), want) << x << "," << y;
        }
    ReleaseForceFieldRam(pMap);
    ReleaseForceFieldRam(pFF);

    // A width beyond what the filter can take draws as the widest it takes.
    const auto widthOf = [&](int iWidth) {
        return Render(
            25,
            [iWidth](CFilter& f, CHsvSelection&) {
                static_cast<CEmboss&>(f).m_iEmbossWidth2 = iWidth;
            },
            original, 1, 1);
    };
    const CResult wide = widthOf(17), widest = widthOf(16);
    EXPECT_TRUE(wide.bOk);
    EXPECT_FALSE(wide.bAbortAfter);
    EXPECT_EQ(0, std::memcmp(wide.out.Bits(), widest.out.Bits(), wide.out.ImageBytes()));
    EXPECT_EQ(ForceFieldPool().InUse(), 0);
}

// ---------------------------------------------------------------------------
// Spiralize

// Without winding one arm is a spoke pointing straight down from the centre.
TEST_F(DotsEmbossSpiral, StraightArmPointsDown) {
    const CDADC original = Original(60, 60);
    for (int iAA : {1, 2}) {
        const CResult r = Render(
            88,
            [](CFilter& f, CHsvSelection&) {
                auto& s = static_cast<CSpiralize&>(f);
                s.m_iNumArms = 1, s.m_iNumShapesPerArm = 40, s.m_RadialSpeed = 0.0;
                s.m_ShapeDiam = 6.0, s.m_bOutlines = false, s.m_eShape = 1;
                s.m_Bkg.m_col1 = RGB(1, 1, 1);
            },
            original, iAA, 1);
        ASSERT_TRUE(r.bOk);
        // Below the centre: the colour of the original a little further down
        // the spoke (later shapes overlap earlier ones). The cosine of the
        // program's half pi is a hair below 0, so the spoke truncates to the
        // column left of the centre.
        std::set<COLORREF> spoke;
        for (int y = 48; y <= 55; ++y)
            spoke.insert(Pixel(original, 29, y));
        const COLORREF c = Pixel(r.out, 30 * iAA, 50 * iAA);
        EXPECT_TRUE(spoke.count(c));
        EXPECT_EQ(Pixel(r.out, 30 * iAA, 10 * iAA), RGB(1, 1, 1));
        EXPECT_EQ(Pixel(r.out, 10 * iAA, 30 * iAA), RGB(1, 1, 1));
    }
    // Shapes too small for a radius of 1 are drawn with a radius of 1.
    const CResult none = Render(
        88,
        [](CFilter& f, CHsvSelection&) {
            auto& s = static_cast<CSpiralize&>(f);
            s.m_ShapeDiam = 1.0;
            s.m_Bkg.m_col1 = RGB(1, 1, 1);
        },
        original, 1, 1);
    EXPECT_TRUE(none.bOk);
    EXPECT_GT(DistinctColours(none.out), 1);
}

// The outlines are one pixel of the original wide: they cover about the same
// share of the picture at every level instead of fading to hairlines.
TEST_F(DotsEmbossSpiral, OutlinesKeepTheirShareAtEveryLevel) {
    const CDADC original = Original(60, 60);
    double adShare[3] = {};
    int k = 0;
    for (int iAA : {1, 2, 4}) {
        const CResult r = Render(
            88,
            [](CFilter& f, CHsvSelection&) {
                auto& s = static_cast<CSpiralize&>(f);
                s.m_iNumArms = 4, s.m_iNumShapesPerArm = 6, s.m_ShapeDiam = 8.0;
                s.m_eShape = 2, s.m_bOutlines = true, s.m_ColOutline = RGB(0, 255, 1);
                s.m_Bkg.m_col1 = RGB(1, 1, 1);
            },
            original, iAA, 1);
        ASSERT_TRUE(r.bOk);
        int n = 0;
        for (int y = 0; y < r.out.Height(); ++y)
            for (int x = 0; x < r.out.Width(); ++x)
                n += Pixel(r.out, x, y) == RGB(0, 255, 1);
        adShare[k++] = double(n) / (r.out.Width() * r.out.Height());
    }
    ASSERT_GT(adShare[0], 0.0);
    EXPECT_NEAR(adShare[1] / adShare[0], 1.0, 0.3);
    EXPECT_NEAR(adShare[2] / adShare[0], 1.0, 0.3);
}

// The four kinds cover the corners of their box differently; kind 5 draws a
// kind per shape.
TEST_F(DotsEmbossSpiral, ShapeKinds) {
    struct {
        int iKind;
        bool bCorner;  // (13, 13) in the box of radius 10 around (20, 20)
        bool bTopTip;  // (20, 11)
        bool bLeftTip; // (11, 20)
    } const aCases[] = {{1, true, false, false},
                        {2, true, true, true},
                        {3, false, true, true},
                        {4, false, false, false}};
    for (const auto& c : aCases) {
        CDADC d(40, 40, RGB(0, 0, 0));
        DrawSpiralShape(*d.GetDC(), 20, 20, RGB(200, 0, 0), RGB(0, 0, 255), true, 10, c.iKind);
        SCOPED_TRACE(testing::Message() << "kind " << c.iKind);
        EXPECT_EQ(Pixel(d, 20, 20), RGB(200, 0, 0));
        EXPECT_EQ(Pixel(d, 13, 13) != RGB(0, 0, 0), c.bCorner);
        EXPECT_EQ(Pixel(d, 20, 11) != RGB(0, 0, 0), c.bTopTip);
        EXPECT_EQ(Pixel(d, 11, 20) != RGB(0, 0, 0), c.bLeftTip);
    }
    std::set<int> kinds;
    for (unsigned uSeed = 1; uSeed <= 30; ++uSeed) {
        SeedRandom(uSeed * 2654435761u);
        const int iKind = RandomInt(1, 4);
        kinds.insert(iKind);
        CDADC a(30, 30, RGB(0, 0, 0)), b(30, 30, RGB(0, 0, 0));
        SeedRandom(uSeed * 2654435761u);
        DrawSpiralShape(*a.GetDC(), 15, 15, RGB(9, 9, 9), RGB(7, 7, 7), true, 9, 5);
        DrawSpiralShape(*b.GetDC(), 15, 15, RGB(9, 9, 9), RGB(7, 7, 7), true, 9, iKind);
        ASSERT_EQ(Bytes(a), Bytes(b)) << "seed " << uSeed;
    }
    EXPECT_EQ(kinds.size(), 4u);
}
