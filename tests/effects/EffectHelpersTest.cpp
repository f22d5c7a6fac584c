// The colour helpers effects share.
#include "effects/EffectHelpers.h"
#include "base/ZrfMath.h"
#include "effects/Palettes.h"

#include <gtest/gtest.h>

TEST(EffectHelpers, ColourFromRamp) {
    const COLORREF aRamp[5] = {RGB(30, 12, 0), RGB(123, 91, 43), RGB(146, 123, 75),
                               RGB(190, 175, 142), RGB(250, 235, 205)};
    EXPECT_EQ(ColourFromRamp(0, aRamp, 5), aRamp[0]);
    EXPECT_EQ(ColourFromRamp(255, aRamp, 5), aRamp[4]);
    // 191 / 63.75 = 2.996: almost all of entry 3 with a trace of entry 2.
    const COLORREF c = ColourFromRamp(191, aRamp, 5);
    EXPECT_EQ(c, RGB(189, 174, 141));
    EXPECT_EQ(ColourFromRamp(64, aRamp, 5), RGB(123, 91, 43)); // just past entry 1
}

TEST(EffectHelpers, WobbleDrawsThreeNumbersOrNone) {
    SeedRandom(5);
    EXPECT_EQ(WobbleColor(RGB(10, 20, 30), 1.5), RGB(10, 20, 30));
    EXPECT_EQ(WobbleColor(RGB(10, 20, 30), -0.1), RGB(10, 20, 30));
    EXPECT_EQ(RandomState(), 5u); // nothing drawn
    SeedRandom(5);
    const COLORREF c = WobbleColor(RGB(200, 100, 50), 0.1);
    SeedRandom(5);
    RandomDraw(), RandomDraw(), RandomDraw();
    const std::uint32_t uAfterThree = RandomState();
    SeedRandom(5);
    EXPECT_EQ(WobbleColor(RGB(200, 100, 50), 0.1), c);
    EXPECT_EQ(RandomState(), uAfterThree);
    EXPECT_NE(c, RGB(200, 100, 50));
    EXPECT_EQ(WobbleColor(RGB(200, 100, 50), 0.0), RGB(200, 100, 50));
}

TEST(EffectHelpers, NearestPaletteColourCountsGreenDouble) {
    const COLORREF* pPal = REDUCTION_PALETTE;
    EXPECT_EQ(NearestPaletteColour(RGB(128, 128, 128), pPal, 2), RGB(255, 255, 255));
    EXPECT_EQ(NearestPaletteColour(RGB(0, 200, 0), pPal, 36), RGB(0, 255, 0));
    EXPECT_EQ(NearestPaletteColour(RGB(128, 64, 64), pPal, 36), RGB(128, 64, 64));
    const COLORREF aTie[2] = {RGB(10, 0, 0), RGB(0, 0, 10)};
    EXPECT_EQ(NearestPaletteColour(RGB(5, 0, 5), aTie, 2), aTie[0]); // the earlier wins
    CNearestColourCache cache(pPal, 36);
    SeedRandom(1);
    for (int i = 0; i < 2000; ++i) {
        const COLORREF c = RandomColour();
        ASSERT_EQ(cache.Nearest(GetRValue(c), GetGValue(c), GetBValue(c)),
                  NearestPaletteColour(c, pPal, 36));
    }
}
