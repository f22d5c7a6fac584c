// The colour helpers effects share.
#include "effects/EffectHelpers.h"
#include "base/ZrfMath.h"
#include "effects/Palettes.h"
#include "engine/HsvSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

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

// The wobble as the colour selection computes it, which the helper shortcuts.
TEST(EffectHelpers, WobbleGivesWhatTheColourSelectionGives) {
    auto Plain = [](COLORREF col, double dAmount) {
        const CHsvSelection hsv(col);
        const double dHueOffset = RandomReal(-179.0 * dAmount, 179.0 * dAmount);
        const double dSatOffset = RandomReal(-dAmount / 2.0, dAmount / 2.0);
        const double dValOffset = RandomReal(-dAmount / 2.0, dAmount / 2.0);
        double dHue = hsv.Hue() + dHueOffset;
        while (dHue < 0.0)
            dHue += 360.0;
        while (dHue >= 360.0)
            dHue -= 360.0;
        return CHsvSelection(dHue, std::clamp(hsv.Sat() + dSatOffset, 0.0, 1.0),
                             std::clamp(hsv.Val() + dValOffset, 0.0, 1.0))
            .Colour();
    };
    // Greys, pure and near-pure hues (the hue's ends), and random colours.
    std::vector<COLORREF> vColours = {RGB(0, 0, 0),   RGB(255, 255, 255), RGB(128, 128, 128),
                                      RGB(255, 0, 0), RGB(255, 0, 1),     RGB(0, 255, 0),
                                      RGB(0, 0, 255), RGB(255, 0, 255),   RGB(254, 255, 255)};
    SeedRandom(99);
    for (int i = 0; i < 2000; ++i)
        vColours.push_back(RandomColour());
    for (double dAmount : {0.0, 0.09, 0.5, 1.0})
        for (COLORREF c : vColours) {
            SeedRandom(c ^ 0x5A5A);
            const COLORREF uPlain = Plain(c, dAmount);
            SeedRandom(c ^ 0x5A5A);
            ASSERT_EQ(WobbleColor(c, dAmount), uPlain) << std::hex << c << " by " << dAmount;
        }
}

TEST(EffectHelpers, NearestPaletteColourCountsGreenDouble) {
    const COLORREF* pPal = REDUCTION_PALETTE;
    EXPECT_EQ(NearestPaletteColour(RGB(128, 128, 128), pPal, 2), RGB(255, 255, 255));
    EXPECT_EQ(NearestPaletteColour(RGB(0, 200, 0), pPal, 36), RGB(0, 255, 0));
    EXPECT_EQ(NearestPaletteColour(RGB(128, 64, 64), pPal, 36), RGB(128, 64, 64));
    const COLORREF aTie[2] = {RGB(10, 0, 0), RGB(0, 0, 10)};
    EXPECT_EQ(NearestPaletteColour(RGB(5, 0, 5), aTie, 2), aTie[0]); // the earlier wins
}

// The table's cells and blocks give the plain search's answers, ties to the
// earliest included, for palettes of many kinds and every colour of a lattice
// that crosses each cell's sides; rows give the same whichever way their keys
// are made.
TEST(EffectHelpers, NearestColourCacheAgreesWithThePlainSearch) {
    std::vector<COLORREF> vRandom(70), vClose(36), vTies;
    SeedRandom(7);
    for (COLORREF& c : vRandom)
        c = RandomColour();
    for (COLORREF& c : vClose) // crowded into one corner: many cells have several entries
        c = RGB(RandomInt(100, 140), RandomInt(100, 120), RandomInt(100, 140));
    for (int i = 0; i < 8; ++i) // equal distances on each side, and repeated entries
        vTies.push_back(RGB(i * 36, 255 - i * 36, i % 2 ? 64 : 192)),
            vTies.push_back(RGB(i * 36 + 2, 255 - i * 36, i % 2 ? 64 : 192)),
            vTies.push_back(vTies[vTies.size() - 2]);
    struct {
        const COLORREF* pPal;
        int n;
    } const cases[] = {
        {REDUCTION_PALETTE, 36},
        {REDUCTION_PALETTE, 2},
        {REDUCTION_PALETTE, 1},
        {vRandom.data(), 64},
        {vRandom.data(), 70},
        {vClose.data(), 36},
        {vTies.data(), int(vTies.size())},
    };
    for (const auto& c : cases) {
        CNearestColourCache cache(c.pPal, c.n);
        std::vector<std::uint8_t> vRow(256 * 3), vIndices(256), vPortable(256);
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 5) {
                for (int r = 0; r < 256; ++r)
                    vRow[std::size_t(r) * 3] = std::uint8_t(b),
                                          vRow[std::size_t(r) * 3 + 1] = std::uint8_t(g),
                                          vRow[std::size_t(r) * 3 + 2] = std::uint8_t(r);
                cache.IndexRow(vRow.data(), 256, vIndices.data());
                cache.IndexRowPortable(vRow.data(), 256, vPortable.data());
                ASSERT_EQ(vPortable, vIndices) << c.n << " entries at " << g << "," << b;
                for (int r = 0; r < 256; ++r) {
                    const COLORREF want = NearestPaletteColour(RGB(r, g, b), c.pPal, c.n);
                    ASSERT_EQ(c.pPal[vIndices[std::size_t(r)]], want)
                        << c.n << " entries at " << r << "," << g << "," << b;
                    ASSERT_EQ(cache.Nearest(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)),
                              want);
                }
            }
    }
    // Threads sharing a fresh cache make its cells and blocks at the same
    // moments and still all get the plain answers.
    SeedRandom(1);
    std::vector<COLORREF> vColours;
    for (int i = 0; i < 2000; ++i) {
        const COLORREF c = RandomColour();
        vColours.push_back(c);
        // neighbours in the same cell of the cache, and the colour again
        vColours.push_back(c ^ 0x010203);
        vColours.push_back(c);
    }
    const COLORREF* pPal = REDUCTION_PALETTE;
    CNearestColourCache shared(pPal, 36);
    std::vector<int> vWrong(4, 0);
    std::vector<std::thread> vThreads;
    for (int t = 0; t < 4; ++t)
        vThreads.emplace_back([&, t] {
            for (std::size_t i = 0; i < vColours.size(); ++i) {
                const COLORREF c = vColours[(i * (t + 1)) % vColours.size()];
                if (shared.Nearest(GetRValue(c), GetGValue(c), GetBValue(c)) !=
                    NearestPaletteColour(c, pPal, 36))
                    ++vWrong[std::size_t(t)];
            }
        });
    for (std::thread& th : vThreads)
        th.join();
    EXPECT_EQ(vWrong, std::vector<int>(4, 0));
}

// The blur's columns run in blocks for speed; every float must still be what
// a running sum down one column at a time gives, edges repeating.
TEST(EffectHelpers, BoxBlurMatchesOneColumnAtATime) {
    auto plainLine = [](float* p, int n, std::ptrdiff_t step, int r) {
        std::vector<float> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            v[std::size_t(i)] = p[i * step];
        auto at = [&](int i) { return v[std::size_t(std::clamp(i, 0, n - 1))]; };
        const float fNorm = 1.0f / float(2 * r + 1);
        double sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += at(i);
        for (int i = 0; i < n; ++i) {
            p[i * step] = float(sum) * fNorm;
            sum += at(i + r + 1) - at(i - r);
        }
    };
    SeedRandom(9);
    for (int t = 0; t < 60; ++t) {
        const SIZE sz{RandomInt(1, 45), RandomInt(1, 45)};
        const int ch = RandomInt(1, 3), r = RandomInt(1, 12), nPasses = RandomInt(1, 3);
        std::vector<float> a(std::size_t(sz.cx) * sz.cy * ch);
        for (float& f : a)
            f = float(RandomReal(0, 255));
        std::vector<float> b = a;
        BoxBlur(a.data(), sz, ch, r, nPasses);
        const int rx = std::min(r, sz.cx), ry = std::min(r, sz.cy);
        for (int pass = 0; pass < nPasses; ++pass) {
            for (int y = 0; y < sz.cy; ++y)
                for (int c = 0; c < ch; ++c)
                    plainLine(b.data() + std::size_t(y) * sz.cx * ch + c, sz.cx, ch, rx);
            for (int x = 0; x < sz.cx * ch; ++x)
                plainLine(b.data() + x, sz.cy, std::ptrdiff_t(sz.cx) * ch, ry);
        }
        ASSERT_EQ(a, b) << sz.cx << "x" << sz.cy << " ch " << ch << " r " << r;
    }
}
