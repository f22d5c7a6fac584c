// Reducing by the anti-alias level and blending with the original; the random
// mix choices.
#include "engine/Mix.h"

#include "TestSupport.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/ParamTable.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A surface of random bytes (reproducible from the seed).
std::unique_ptr<CDADC> NoiseSurface(int w, int h, std::uint32_t uSeed) {
    // A 32-bit linear congruential step, wrapping through unsigned overflow, fills every byte.
    // Only the top eight bits are kept because the low bits of such a generator repeat with short
    // periods. The same seed always gives the same surface, so a failing case can be reproduced.
    auto p = std::make_unique<CDADC>(SIZE{w, h});
    std::uint32_t s = uSeed;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* r = p->Row(y);
        // Three bytes per pixel. Only the first 3 * w bytes of each row are written, and Pixels
        // reads back only those.
        for (int i = 0; i < 3 * w; ++i) {
            s = s * 1664525u + 1013904223u;
            r[i] = static_cast<std::uint8_t>(s >> 24);
        }
    }
    return p;
}

// Every byte of every row is set to v, so all three channels of each pixel hold the same value.
std::unique_ptr<CDADC> SolidSurface(int w, int h, std::uint8_t v) {
    auto p = std::make_unique<CDADC>(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        std::memset(p->Row(y), v, std::size_t(w) * 3);
    return p;
}

// Joins the rows with no padding between them, so two surfaces compare by their pixels alone,
// whatever their row stride.
std::vector<std::uint8_t> Pixels(const CDADC& d) {
    std::vector<std::uint8_t> v;
    for (int y = 0; y < d.Height(); ++y)
        v.insert(v.end(), d.Row(y), d.Row(y) + 3 * d.Width());
    return v;
}

// Half the length of the diagonal. For example, 40 x 30 gives sqrt(1600 + 900) / 2 = 25, the R
// that FullSharpnessGivesAHardCircle relies on.
double HalfDiagonal(int w, int h) {
    return std::sqrt(double(w) * w + double(h) * h) / 2.0;
}

// Keeps only the original's weight a and throws away the effect's weight e.
double OriginalWeight(int x, int y, int w, int h, const CMixRecord& mix) {
    double a = 0, e = 0;
    ComputeMixWeights(x, y, w, h, mix, HalfDiagonal(w, h), a, e);
    return a;
}

// The obvious per-pixel reduction and blend, the reference for AAMixBlit.
std::vector<std::uint8_t> PlainMix(const CDADC& fil, const CDADC* pIn, const CMixRecord& mix,
                                   int L) {
    // The destination size is the effect surface divided by L. The original is read at that
    // reduced size, indexed by the destination x and y.
    const int w = fil.Width() / L, h = fil.Height() / L;
    const double R = HalfDiagonal(w, h);
    std::vector<std::uint8_t> out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < L; ++j)
                    for (int i = 0; i < L; ++i)
                        sum += fil.Row(y * L + j)[3 * (x * L + i) + c];
                // Integer division truncates the block mean. For example, the block {1, 2, 2, 2}
                // sums to 7, and 7 / 4 gives 1.
                const int avg = sum / (L * L);
                // Geometry 0 computes no weights and never touches pIn, so a null original is
                // allowed in that case.
                if (mix.iGeom == 0) {
                    out.push_back(static_cast<std::uint8_t>(avg));
                    continue;
                }
                double a = 0, e = 0;
                ComputeMixWeights(x, y, w, h, mix, R, a, e);
                // The cast truncates the blended value. For example, 200 * 0.5 + 11 * 0.5 = 105.5
                // is stored as 105.
                out.push_back(static_cast<std::uint8_t>(
                    static_cast<int>(avg * e + pIn->Row(y)[3 * x + c] * a)));
            }
        }
    }
    return out;
}

class MixTest : public ::testing::Test {
protected:
    // Clearing the logger on both sides stops text pending from one test from reaching another
    // test's PendingText check.
    void SetUp() override { TheLogger().Reset(); }
    void TearDown() override { TheLogger().Reset(); }
    CScopedSink m_Sink;
};

// Equal sizes make the level 1. With no original and no mix, every byte is copied as it is, and
// the status is left empty.
TEST_F(MixTest, LevelOneWithoutMixIsAnExactCopy) {
    auto fil = NoiseSurface(37, 23, 1);
    CDADC drw(SIZE{37, 23});
    CRenderContext progress;
    ASSERT_TRUE(AAMixBlit(&drw, fil.get(), nullptr, nullptr, &progress));
    EXPECT_EQ(Pixels(drw), Pixels(*fil));
    EXPECT_EQ(progress.Status(), "");
    // With the original given and geometry 0 it is still the plain copy.
    auto in = NoiseSurface(37, 23, 2);
    CMixRecord off;
    CDADC drw2(SIZE{37, 23});
    ASSERT_TRUE(AAMixBlit(&drw2, fil.get(), in.get(), &off, nullptr));
    EXPECT_EQ(Pixels(drw2), Pixels(*fil));
}

TEST_F(MixTest, BlocksAverageToTheTruncatedMean) {
    struct Case {
        int L;
        std::vector<int> blues; // the L x L block, row by row
        int expected;
    };
    const Case cases[] = {
        {2, {1, 2, 2, 2}, 1},
        {2, {255, 255, 255, 254}, 254},
        {3, {9, 9, 9, 9, 9, 9, 9, 9, 8}, 8},
        {4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15}, 0},
        {4, {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 31}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.L);
        // Two destination pixels side by side; the block under test is the second.
        auto fil = SolidSurface(2 * c.L, c.L, 77);
        for (int j = 0; j < c.L; ++j)
            for (int i = 0; i < c.L; ++i)
                fil->Row(j)[3 * (c.L + i)] = std::uint8_t(c.blues[j * c.L + i]);
        CDADC drw(SIZE{2, 1});
        ASSERT_TRUE(AAMixBlit(&drw, fil.get(), nullptr, nullptr, nullptr));
        EXPECT_EQ(drw.Row(0)[3], c.expected);
        EXPECT_EQ(drw.Row(0)[4], 77);
        EXPECT_EQ(drw.Row(0)[0], 77);
    }
}

// With a 20 x 10 effect surface and a 10 x 5 original, the level is 2. Geometry 1 weights every
// pixel alike by the sharpness. For example, 50 gives 200 * 0.5 + 11 * 0.5 = 105.5, which
// truncates to 105. A sharpness of 120 acts like 100, and -20 acts like 0.
TEST_F(MixTest, EvenMixGivesTheSharpnessShareOfTheOriginal) {
    auto fil = SolidSurface(20, 10, 200);
    auto in = SolidSurface(10, 5, 11);
    struct Case {
        int iSharp, iMargin, expected;
    };
    // trunc(200 * e + 11 * a)
    const Case cases[] = {
        {0, 50, 200}, {100, 50, 11}, {50, 50, 105}, {120, 50, 11}, {-20, 50, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iSharp);
        CMixRecord mix{1, c.iSharp, c.iMargin};
        CDADC drw(SIZE{10, 5});
        ASSERT_TRUE(AAMixBlit(&drw, fil.get(), in.get(), &mix, nullptr));
        for (std::uint8_t b : Pixels(drw))
            ASSERT_EQ(b, c.expected);
    }
}

// With margin 50 and sharpness 50, the original's weight is 0 up to a quarter of the width, 0.5 at
// the middle and 1 from three quarters on.
TEST_F(MixTest, LeftRightTransitionOnAHundredPixelImage) {
    const CMixRecord mix{2, 50, 50};
    for (int x = 0; x <= 25; ++x)
        EXPECT_EQ(OriginalWeight(x, 3, 100, 10, mix), 0.0) << x;
    EXPECT_EQ(OriginalWeight(50, 3, 100, 10, mix), 0.5);
    for (int x = 75; x < 100; ++x)
        EXPECT_EQ(OriginalWeight(x, 3, 100, 10, mix), 1.0) << x;

    auto fil = SolidSurface(200, 20, 240);
    auto in = SolidSurface(100, 10, 40);
    CDADC drw(SIZE{100, 10});
    ASSERT_TRUE(AAMixBlit(&drw, fil.get(), in.get(), &mix, nullptr));
    EXPECT_EQ(drw.Row(5)[3 * 25], 240);
    // 240 * 0.5 + 40 * 0.5 = 140.
    EXPECT_EQ(drw.Row(5)[3 * 50], 140);
    EXPECT_EQ(drw.Row(5)[3 * 75 + 2], 40);
}

// At sharpness 100 the weight jumps straight from 0 to 1. Column 32 lies 12 pixels from the centre
// and stays inside the circle, while column 33 lies 13 pixels away and falls outside. Rows 3 and 2
// split the same way.
TEST_F(MixTest, FullSharpnessGivesAHardCircle) {
    // 40 x 30: R = 25, so the edge lies 12.5 pixels from the centre (20, 15).
    const CMixRecord mix{6, 100, 50};
    EXPECT_EQ(OriginalWeight(20, 15, 40, 30, mix), 0.0);
    EXPECT_EQ(OriginalWeight(32, 15, 40, 30, mix), 0.0);
    EXPECT_EQ(OriginalWeight(33, 15, 40, 30, mix), 1.0);
    EXPECT_EQ(OriginalWeight(20, 3, 40, 30, mix), 0.0);
    EXPECT_EQ(OriginalWeight(20, 2, 40, 30, mix), 1.0);
    EXPECT_EQ(OriginalWeight(0, 0, 40, 30, mix), 1.0);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const double a = OriginalWeight(x, y, 40, 30, mix);
            ASSERT_TRUE(a == 0.0 || a == 1.0) << x << "," << y;
        }
}

// Margins of -5 and 250 lie outside the slider range. Every geometry except 0 must still give
// finite weights within [0, 1], with e exactly 1 - a.
TEST_F(MixTest, MarginsAtTheEndsGiveFiniteWeights) {
    for (int g = 1; g < MIX_GEOMETRIES; ++g) {
        for (int m : {0, 100, -5, 250}) {
            const CMixRecord mix{g, 50, m};
            for (int y : {0, 7, 14})
                for (int x : {0, 5, 10, 19}) {
                    // Starting both outputs at -1 means any output left unwritten fails the range
                    // checks.
                    double a = -1, e = -1;
                    ComputeMixWeights(x, y, 20, 15, mix, HalfDiagonal(20, 15), a, e);
                    ASSERT_TRUE(std::isfinite(a) && std::isfinite(e)) << g << " " << m;
                    ASSERT_GE(a, 0.0);
                    ASSERT_LE(a, 1.0);
                    EXPECT_EQ(e, 1.0 - a);
                }
        }
    }
    // The ends behave as the nearest slider values.
    auto fil = NoiseSurface(20, 15, 3);
    auto in = NoiseSurface(20, 15, 4);
    // Margin 0 must blend exactly like margin 1, and margin 100 exactly like margin 99, byte for
    // byte.
    for (auto [m, mNear] : {std::pair{0, 1}, std::pair{100, 99}}) {
        CMixRecord mix{7, 40, m}, mixNear{7, 40, mNear};
        CDADC d1(SIZE{20, 15}), d2(SIZE{20, 15});
        ASSERT_TRUE(AAMixBlit(&d1, fil.get(), in.get(), &mix, nullptr));
        ASSERT_TRUE(AAMixBlit(&d2, fil.get(), in.get(), &mixNear, nullptr));
        EXPECT_EQ(Pixels(d1), Pixels(d2));
    }
}

// AAMixBlit works the weights out per row and per column and skips the blend
// where a weight is 0 or 1; it must match the per-pixel formula bit for bit.
TEST_F(MixTest, RowByRowPathMatchesThePlainFormula) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{37, 23}, {16, 16}, {5, 41}};
    const int sharps[] = {0, 37, 50, 100};
    const int margins[] = {0, 30, 50, 71, 100};
    for (const Size& sz : sizes) {
        auto in = NoiseSurface(sz.w, sz.h, 5);
        for (int L : {1, 2, 4}) {
            // The effect surface is L times the original in each direction, and AAMixBlit works
            // out the level from that size ratio.
            auto fil = NoiseSurface(sz.w * L, sz.h * L, 6 + L);
            // The loop runs to MIX_GEOMETRIES inclusive, one past the last geometry, so the two
            // paths must also agree on a geometry outside the table.
            for (int g = 0; g < MIX_GEOMETRIES + 1; ++g)
                for (int s : sharps)
                    for (int m : margins) {
                        const CMixRecord mix{g, s, m};
                        CDADC drw(SIZE{sz.w, sz.h});
                        ASSERT_TRUE(AAMixBlit(&drw, fil.get(), in.get(), &mix, nullptr));
                        ASSERT_EQ(Pixels(drw), PlainMix(*fil, in.get(), mix, L))
                            << sz.w << "x" << sz.h << " L" << L << " g" << g << " s" << s << " m"
                            << m;
                    }
        }
    }
}

TEST_F(MixTest, ProgressAndStatus) {
    auto fil = NoiseSurface(40, 40, 8);
    auto in = NoiseSurface(20, 20, 9);
    CMixRecord mix{2, 50, 50};
    CDADC drw(SIZE{20, 20});
    CRenderContext progress;
    progress.SetStatus("before");
    ASSERT_TRUE(AAMixBlit(&drw, fil.get(), in.get(), &mix, &progress));
    // With 20 destination rows, the last percentage reported is 19 * 100 / 20 = 95. The status set
    // beforehand is cleared when the blit finishes.
    EXPECT_EQ(progress.Percent(), 19 * 100 / 20);
    EXPECT_EQ(progress.Status(), "");
}

TEST_F(MixTest, BadSizesAreRefusedAndLeaveTheDestination) {
    CMixRecord mix{2, 50, 50};
    // The destination is filled with 99 first, so any byte written by a refused call would show
    // up.
    auto drw = SolidSurface(10, 8, 99);
    struct Case {
        const char* pszName;
        SIZE szFil;
        SIZE szIn; // 0 x 0: no original
        bool bMix;
        const char* pszError;
    };
    // The level comes from integer division of the sizes. A 30 x 16 surface gives 3 across and 2
    // down (non square), 5 x 4 gives 0, and 25 x 20 gives 2 with a remainder (odd sizes).
    const Case cases[] = {
        {"original width",
         {20, 16},
         {11, 8},
         true,
         "AAMB: Origin and destination\nx sizes are different..."},
        {"original height",
         {20, 16},
         {10, 7},
         true,
         "AAMB: Origin and destination\ny sizes are different..."},
        {"original without mix", {20, 16}, {10, 8}, false, "AAMB: insufficient mix data"},
        {"mix without original", {20, 16}, {0, 0}, true, "AAMB: insufficient mix data"},
        {"3 x 2 times",
         {30, 16},
         {10, 8},
         true,
         "AAMixBlit, non square pixel error.\n\nYou may be running out of memory."},
        {"5 times",
         {50, 40},
         {10, 8},
         true,
         "AAMixBlit, bad AA level: 5.\nYou may be running out of memory."},
        {"smaller",
         {5, 4},
         {10, 8},
         true,
         "AAMixBlit, bad AA level: 0.\nYou may be running out of memory."},
        {"2.5 times",
         {25, 20},
         {10, 8},
         true,
         "AAMixBlit, bad AA level: 2, odd sizes\nYou may be running out of memory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        TheLogger().Reset();
        auto fil = NoiseSurface(c.szFil.cx, c.szFil.cy, 10);
        std::unique_ptr<CDADC> in;
        if (c.szIn.cx) in = NoiseSurface(c.szIn.cx, c.szIn.cy, 11);
        EXPECT_FALSE(AAMixBlit(drw.get(), fil.get(), in.get(), c.bMix ? &mix : nullptr, nullptr));
        // The whole pending log text must match exactly, so each case resets the logger first.
        EXPECT_EQ(TheLogger().PendingText(), c.pszError);
        for (std::uint8_t b : Pixels(*drw))
            ASSERT_EQ(b, 99);
    }
    // A surface that could not be made (0 x 0) is refused, not divided by.
    CDADC empty;
    auto fil = NoiseSurface(20, 16, 12);
    EXPECT_FALSE(AAMixBlit(&empty, fil.get(), nullptr, nullptr, nullptr));
    EXPECT_FALSE(AAMixBlit(drw.get(), &empty, nullptr, nullptr, nullptr));
    EXPECT_FALSE(AAMixBlit(nullptr, fil.get(), nullptr, nullptr, nullptr));
    EXPECT_TRUE(m_Sink.TakeBoxes().empty());
}

TEST_F(MixTest, DescriptionsRoundTripIgnoringCase) {
    for (int g = 0; g < MIX_GEOMETRIES; ++g)
        EXPECT_EQ(GetMixTypeFromDesc(GetMixTypeDesc(g)), g);
    // Matching ignores case, so any capitalisation of a description maps to the same geometry
    // index.
    EXPECT_EQ(GetMixTypeFromDesc("circular VIGNETTE"), 7);
    EXPECT_EQ(GetMixTypeFromDesc("RIGHT-left"), 3);
    EXPECT_STREQ(GetMixTypeDesc(11), "Rectangular Vignette");
    EXPECT_TRUE(m_Sink.TakeBoxes().empty());

    // An unknown description falls back to geometry 0, and an out-of-range index falls back to the
    // "Off" text. Each of these three calls logs exactly one line, in call order.
    EXPECT_EQ(GetMixTypeFromDesc("Diagonal"), 0);
    EXPECT_STREQ(GetMixTypeDesc(12), "Off (no mix)");
    EXPECT_STREQ(GetMixTypeDesc(-1), "Off (no mix)");
    const std::vector<std::string> texts = m_Sink.TakeTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "GetMixTypeFromDesc(Diagonal) could not match\n");
    EXPECT_EQ(texts[1], "GetMixTypeDesc could not match type12\n");
    EXPECT_EQ(texts[2], "GetMixTypeDesc could not match type-1\n");
}

TEST_F(MixTest, PresetRowsInFileOrder) {
    CMixRecord mix{3, 7, 9};
    CParamTable t;
    // Rows are added in preset file order: sharpness, margin, then geometry. SetDefaults writes
    // straight into mix, so the rows are bound to the record's own fields.
    mix.Describe(t);
    ASSERT_EQ(t.Rows().size(), 3u);
    EXPECT_STREQ(t.Rows()[0].pszKey, "MIX_Sharp");
    EXPECT_STREQ(t.Rows()[1].pszKey, "MIX_Margin");
    EXPECT_STREQ(t.Rows()[2].pszKey, "MIX_Geom");
    t.SetDefaults();
    EXPECT_EQ(mix, (CMixRecord{0, 50, 50}));
}

// Expected values worked out by hand from the generator; the number of draws
// pins their order.
TEST_F(MixTest, RandomChoicesFollowTheFixedDrawOrder) {
    struct Case {
        EMixRule eRule;
        std::uint32_t uSeed;
        CMixRecord expected;
        int nDraws;
    };
    const Case cases[] = {
        {EMixRule::EllipseOrFrame, 12345, {9, 56, 54}, 4},
        {EMixRule::EllipseOrFrame, 777777, {11, 46, 56}, 4},
        {EMixRule::WideVignette, 12345, {11, 91, 47}, 4},
        {EMixRule::WideVignette, 777777, {7, 81, 48}, 4},
        {EMixRule::None, 12345, {0, 44, 50}, 1},
        {EMixRule::NoneOrGradient, 777777, {3, 56, 50}, 3},
        {EMixRule::NoneOrGradient, 12345, {0, 44, 50}, 2},
        {EMixRule::TopToBottom, 31337, {4, 65, 41}, 3},
        {EMixRule::VignetteOrNone, 99991, {0, 66, 58}, 4},
        {EMixRule::Vignette, 12345, {11, 82, 74}, 4},
        {EMixRule::Vignette, 777777, {9, 76, 54}, 4},
        {EMixRule::None, 12345, {0, 44, 50}, 1},
        {EMixRule::Default, 12345, {9, 90, 41}, 5},
        {EMixRule::Default, 777777, {0, 56, 50}, 2},
        {EMixRule::Default, 123456789, {11, 51, 70}, 4},
        {EMixRule::Default, 14, {4, 35, 50}, 4},
        {EMixRule::Default, 32, {2, 35, 50}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << int(c.eRule) << " seed " << c.uSeed);
        SeedRandom(c.uSeed);
        for (int i = 0; i < c.nDraws; ++i)
            RandomDraw();
        const std::uint32_t uAfter = RandomState();
        SeedRandom(c.uSeed);
        // Starting every field at -1 proves the rule writes all three fields, even when it draws
        // fewer than three values.
        CMixRecord mix{-1, -1, -1};
        ChooseMixForRule(c.eRule, mix);
        EXPECT_EQ(mix.iGeom, c.expected.iGeom);
        EXPECT_EQ(mix.iSharp, c.expected.iSharp);
        EXPECT_EQ(mix.iMargin, c.expected.iMargin);
        EXPECT_EQ(RandomState(), uAfter);
    }
    // Called on its own, the vignette draws its three values the same way.
    SeedRandom(12345);
    // The Vignette rule makes one draw before ChooseVignetteMix makes its three, which is why seed
    // 12345 gives 4 draws and the same record, {11, 82, 74}.
    RandomDraw(); // the sharpness draw ChooseMixForRule makes first
    CMixRecord mix;
    ChooseVignetteMix(mix);
    EXPECT_EQ(mix, (CMixRecord{11, 82, 74}));
}

} // namespace
