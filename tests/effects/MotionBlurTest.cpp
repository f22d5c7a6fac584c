// Motion Blur: running sums give the same bytes as sampling every pixel's line.
#include "effects/MotionBlur.h"
#include "TestSupport.h"
#include "base/ZrfMath.h"
#include "effects/Effects.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

CDADC Noise(int w, int h, unsigned uSeed) {
    CDADC d(SIZE{w, h});
    SeedRandom(uSeed);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * 3; ++i)
            d.Row(y)[i] = static_cast<std::uint8_t>(RandomInt(0, 255));
    return d;
}

} // namespace

TEST(MotionBlur, RunningSumsEqualPlainSampling) {
    const CDADC src = Noise(37, 23, 3);
    for (int iDir = 0; iDir <= 9; ++iDir)
        for (int n : {1, 3, 4, 5, 8, 9, 13, 40, 100}) {
            static const int aSteps[10][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                              {1, 1}, {0, 1},   {-1, 1}, {-1, 0}, {0, 0}};
            const int dx = aSteps[iDir][0], dy = aSteps[iDir][1];
            std::vector<std::uint8_t> vPlain, vRunning;
            MotionBlurPlain(src, dx, dy, n, vPlain);
            ASSERT_TRUE(MotionBlurRunning(src, dx, dy, n, vRunning, nullptr));
            ASSERT_EQ(vPlain, vRunning) << "direction " << iDir << ", length " << n;
        }
}

// Samples lie four pixels apart, so a smear under five pixels would give the
// photo back: short smears (5% or 1% of a 50-pixel diagonal) draw as the
// shortest that shows, two samples four pixels apart. An abort still succeeds.
TEST(MotionBlur, ShortSmearsTakeTwoSamplesAndAbortStillSucceeds) {
    InstallEffects();
    const CDADC src = Noise(40, 30, 9);
    std::vector<std::uint8_t> vTwo;
    ASSERT_TRUE(MotionBlurRunning(src, 1, -1, 5, vTwo, nullptr)); // direction 3: up and right
    for (double dSpeed : {5.0, 1.0}) {
        CDADC out(SIZE{40, 30}), drw(SIZE{40, 30}), in(src);
        CFilSpec spec;
        spec.SetFilter(54, true);
        auto& blur = static_cast<CMotionBlur&>(*spec.Filter());
        blur.m_Speed = dSpeed, blur.m_eDir = 3;
        ASSERT_TRUE(spec.SetDCs(&drw, &out, &in, nullptr));
        ASSERT_TRUE(spec.Apply());
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::uint8_t* p = vTwo.data() + (std::size_t(y) * 40 + x) * 3;
                ASSERT_EQ(out.GetDC()->GetPixel(x, y), RGB(p[2], p[1], p[0])) << dSpeed;
            }
    }
    CDADC out(SIZE{40, 30}), drw(SIZE{40, 30}), in(src);
    CRenderContext progress;
    progress.RequestAbort();
    CFilSpec spec;
    spec.SetFilter(54, true);
    spec.SetProgress(&progress);
    ASSERT_TRUE(spec.SetDCs(&drw, &out, &in, nullptr));
    EXPECT_TRUE(spec.Apply());
}
