// The random generator and the range and colour helpers: stored seeds and
// presets reproduce pictures only if these give exactly the same numbers.
#include "base/ZrfMath.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

// The first three draws after seed 1 are fixed numbers; any change to the generator's arithmetic
// shifts the picture of every stored seed, and this test fails first.
TEST(Random, SeedOneGivesTheKnownSequence) {
    SeedRandom(1);
    EXPECT_EQ(RandomDraw(), 41);
    EXPECT_EQ(RandomDraw(), 18467);
    EXPECT_EQ(RandomDraw(), 6334);
}

TEST(Random, GeneratorIsPerThreadAndStartsAtOne) {
    SeedRandom(12345);
    RandomDraw();
    int iOther = -1;
    // The other thread's first draw is 41, the same as after SeedRandom(1), so a new thread's
    // generator starts at seed 1 whatever this thread seeded.
    std::thread([&] { iOther = RandomDraw(); }).join();
    EXPECT_EQ(iOther, 41); // a fresh thread is not disturbed by this one's seed
}

// Finds a seed whose next draw is the wanted value.
static std::uint32_t SeedForDraw(int iDraw) {
    // Counts up from seed 0 until a first draw matches, so it returns only for values the
    // generator can give; every case below asks for one in 0..32767.
    for (std::uint32_t s = 0;; ++s) {
        SeedRandom(s);
        if (RandomDraw() == iDraw) return s;
    }
}

// The expected values fit a + round(draw × (b − a) / 32767): draw 16383 gives 0 and 16384 gives 1
// in 0..1, and draw 32766 in 0..2000000000 gives 2000000000 × 32766 / 32767 ≈ 1999938963.3, so
// 1999938963.
TEST(Random, IntRealAndBoolFromOneDraw) {
    struct {
        int iDraw;
        int a, b, iExpected;
    } aInts[] = {
        {0, 0, 1, 0},     {16383, 0, 1, 0},  {16384, 0, 1, 1}, {32767, 0, 1, 1},
        {12345, 5, 5, 5}, {32767, -3, 3, 3}, {0, -3, 3, -3},   {32766, 0, 2000000000, 1999938963}};
    for (const auto& c : aInts) {
        SeedRandom(SeedForDraw(c.iDraw));
        EXPECT_EQ(RandomInt(c.a, c.b), c.iExpected) << c.iDraw << " in " << c.a << ".." << c.b;
    }
    SeedRandom(SeedForDraw(32767));
    EXPECT_EQ(RandomReal(0, 1), 1.0);
    SeedRandom(SeedForDraw(0));
    EXPECT_EQ(RandomReal(0, 1), 0.0);
    SeedRandom(SeedForDraw(16384)); // RandomInt(1, 100) = 51
    EXPECT_TRUE(RandomBool());
}

TEST(Ranges, KeepWithinRange) {
    CScopedSink sink;
    EXPECT_EQ(KeepWithinRange(0, 1, 100), 1);
    EXPECT_EQ(KeepWithinRange(150, 1, 100), 100);
    EXPECT_EQ(KeepWithinRange(-0.5, 0.0, 1.0), 0.0);
    EXPECT_EQ(KeepWithinRange(7u, 1u, 5u), 5u);
    EXPECT_TRUE(sink.TakeTexts().empty());
    // Equal bounds count as an error: 5 comes back unchanged rather than moved to 10, and one
    // message is reported.
    EXPECT_EQ(KeepWithinRange(5, 10, 10), 5);
    EXPECT_EQ(sink.TakeTexts(),
              std::vector<std::string>{"KeepWithinRange(int) error: (min=10, max=10)\n"});
    EXPECT_EQ(KeepWithinRange(2.0, 3.0, 1.0), 2.0);
    EXPECT_EQ(sink.TakeTexts(), std::vector<std::string>{
                                    "KeepWithinRange(double) error: (min= 3.000, max= 1.000)\n"});
}

// 10% of the 300 × 400 diagonal of 500 is 50; -5 and 101 both give 3.
TEST(Ranges, SizesAndRounding) {
    EXPECT_EQ(BorderSizeFromPercent(0.01, {100, 100}), 1);
    EXPECT_EQ(BorderSizeFromPercent(-5, {100, 100}), 3);
    EXPECT_EQ(BorderSizeFromPercent(101, {100, 100}), 3);
    EXPECT_EQ(BorderSizeFromPercent(10, {300, 400}), 50);
    EXPECT_DOUBLE_EQ(PercentOfDiagonal(50, {3, 4}), 2.5);
    EXPECT_EQ(RoundToDecimals(2.5, 0), 3.0);
    EXPECT_EQ(RoundToDecimals(-2.5, 0), -3.0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(1.23456, 2), 1.23);
    // EXPECT_DOUBLE_EQ allows only 4 units in the last place, so this passes only if the
    // conversion uses this 11-decimal value of pi.
    EXPECT_DOUBLE_EQ(DegToRad(180), 3.14159265359);
}

TEST(Colours, HsvRoundTripsAndHelpers) {
    double r, g, b, h, s, v;
    HsvToRgb(90, 1, 1, r, g, b);
    EXPECT_DOUBLE_EQ(r, 0.5);
    EXPECT_DOUBLE_EQ(g, 1.0);
    EXPECT_DOUBLE_EQ(b, 0.0);
    RgbToHsv(0, 0, 1, h, s, v);
    EXPECT_DOUBLE_EQ(h, 240);
    EXPECT_DOUBLE_EQ(s, 1);
    EXPECT_DOUBLE_EQ(v, 1);
    HsvToRgb(0, 0, 0.25, r, g, b);
    EXPECT_EQ(r, 0.25);
    RgbToHsv(1, 0, 0.5, h, s, v); // magenta side: negative hue wraps
    EXPECT_DOUBLE_EQ(h, 330);

    char sz[7];
    ColourToHex(sz, RGB(255, 128, 0));
    EXPECT_STREQ(sz, "FF8000");
    // The weight belongs to the first colour: 200 × 0.25 + 0 × 0.75 = 50 and 0 × 0.25 + 200 × 0.75
    // = 150; a weight of 7 yields the first colour as it is.
    EXPECT_EQ(MixColours(0.25, RGB(200, 0, 100), RGB(0, 200, 100)), RGB(50, 150, 100));
    EXPECT_EQ(MixColours(7, RGB(200, 0, 100), RGB(0, 200, 100)), RGB(200, 0, 100));
    // Each channel is multiplied, and results past 255 stop there: 200 × 1.5 = 300 becomes 255.
    EXPECT_EQ(ScaleColour(RGB(100, 200, 50), 1.5), RGB(150, 255, 75));
}
