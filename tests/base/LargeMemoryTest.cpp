#include "base/LargeMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// Blocks on both sides of the huge-page path come back zeroed and writable to
// their last byte; freed blocks' memory is not seen again as stale data.
TEST(LargeMemory, BlocksAreZeroAndWholeOnBothPaths) {
    for (std::size_t n : {std::size_t(1), std::size_t(4095), (std::size_t(4) << 20) - 1,
                          std::size_t(4) << 20, (std::size_t(6) << 20) + 3}) {
        for (int iRound = 0; iRound < 2; ++iRound) {
            auto* p = static_cast<std::uint8_t*>(AllocateLargeZeroed(n));
            ASSERT_NE(p, nullptr) << n;
            EXPECT_TRUE(std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; })) << n;
            std::fill(p, p + n, std::uint8_t(0xA5)); // dirty it for the next round
            FreeLarge(p, n);
        }
    }
}

// The vector helpers keep what they promise whatever the vector held before.
TEST(LargeMemory, VectorHelpersKeepContents) {
    std::vector<unsigned char> v(10, 7);
    ResizeLarge(v, std::size_t(5) << 20);
    ASSERT_EQ(v.size(), std::size_t(5) << 20);
    EXPECT_EQ(v[9], 7);
    EXPECT_EQ(v[10], 0);
    EXPECT_EQ(v.back(), 0);
    AssignZeroed(v, 100);
    EXPECT_EQ(v, std::vector<unsigned char>(100, 0));
    AssignZeroed(v, std::size_t(9) << 20);
    EXPECT_EQ(std::count(v.begin(), v.end(), 0), std::ptrdiff_t(9) << 20);
}
