// AlphaBlend: premultiplied source-over with a constant alpha, exact at the
// ends, stretched like StretchBlt and clipped to the destination.
#include "gdi/AlphaBlend.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

using namespace gdi;

namespace {

// Pairs a bitmap of the given size and depth with its own DC. pBm is declared before dc, so dc is
// destroyed first and never outlives the bitmap selected into it.
struct CSurface {
    std::unique_ptr<CBitmap> pBm;
    CDC dc;
    CSurface(int w, int h, int iBpp) : pBm(CBitmap::Create(w, h, iBpp)) {
        dc.SelectBitmap(pBm.get());
    }
    // Fills every pixel with blue, green, red and (32 bits) alpha.
    void Fill(BYTE b, BYTE g, BYTE r, BYTE a = 0) {
        // The byte count per pixel picks the layout: blue, green, red, plus a fourth alpha byte
        // only when the depth is 32.
        const int n = pBm->Bpp() / 8;
        for (int y = 0; y < pBm->Height(); ++y)
            for (int x = 0; x < pBm->Width(); ++x) {
                BYTE* p = Px(x, y);
                p[0] = b, p[1] = g, p[2] = r;
                if (n == 4) p[3] = a;
            }
    }
    // The pixel's address is its row's start plus x times the bytes per pixel.
    BYTE* Px(int x, int y) const { return pBm->Row(y) + x * (pBm->Bpp() / 8); }
};

// The blend in real arithmetic, rounded.
int Expected(int c, int d, int a, int sca) {
    // The constant alpha scales the source, and a * sca / 65025 is the share of the destination it
    // covers. Example: a 128, sca 255, c 64, d 200 gives 64 + (1 - 128/255) * 200 = 163.6, which
    // rounds to 164.
    return static_cast<int>(std::lround(c * sca / 255.0 + (1.0 - a * sca / 65025.0) * d));
}

} // namespace

TEST(AlphaBlend, BlendsChannelByTheFormula) {
    struct CCase {
        int a, sca, c, d;
        bool bPerPixel;
    };
    const CCase cases[] = {
        {0, 255, 0, 77, true}, // transparent source: destination unchanged
        {0, 128, 0, 200, true},
        {255, 255, 13, 200, true}, // opaque source at full strength: a copy
        {128, 255, 64, 200, true}, // half alpha
        {128, 255, 128, 0, true},
        {255, 128, 255, 0, true}, // constant alpha alone
        {200, 100, 150, 90, true},
        {77, 255, 200, 90, false}, // alpha byte ignored: the source is opaque
        {0, 128, 40, 240, false},
        {255, 1, 255, 255, true},
    };
    // Each case runs once onto a 24-bit and once onto a 32-bit destination, and only the 32-bit
    // one has an alpha byte to check.
    for (int iDstBpp : {24, 32}) {
        for (const CCase& t : cases) {
            CSurface src(1, 1, 32), dst(1, 1, iDstBpp);
            // The three channels hold c, c/2 and c/3, so a swap of channels shows up as a wrong
            // value.
            src.Fill(BYTE(t.c), BYTE(t.c / 2), BYTE(t.c / 3), BYTE(t.a));
            dst.Fill(BYTE(t.d), BYTE(255 - t.d), BYTE(t.d / 2), BYTE(t.d));
            ASSERT_TRUE(
                AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, BYTE(t.sca), t.bPerPixel));
            // Without per-pixel alpha, the expected source alpha is 255. For {77, 255, 200, 90,
            // false} that makes the blue channel a straight copy of 200.
            const int a = t.bPerPixel ? t.a : 255;
            const BYTE* p = dst.Px(0, 0);
            const char* what = t.bPerPixel ? "per pixel" : "constant";
            EXPECT_EQ(p[0], Expected(t.c, t.d, a, t.sca)) << t.a << " " << t.sca << " " << what;
            EXPECT_EQ(p[1], Expected(t.c / 2, 255 - t.d, a, t.sca)) << t.a << " " << t.sca;
            EXPECT_EQ(p[2], Expected(t.c / 3, t.d / 2, a, t.sca)) << t.a << " " << t.sca;
            if (iDstBpp == 32) {
                // The destination's alpha byte is blended like a colour channel, with the source
                // alpha as the source value.
                EXPECT_EQ(p[3], Expected(t.a, t.d, a, t.sca)) << t.a << " " << t.sca;
            }
        }
    }
}

// Row 0 is fully transparent and row 1 fully opaque, at full constant alpha. For all 256 values,
// row 0 must keep the destination byte for byte and row 1 must copy the source, with no rounding
// drift.
TEST(AlphaBlend, ExactAtTheEndsForEveryValue) {
    CSurface src(256, 2, 32), dst(256, 2, 24);
    for (int x = 0; x < 256; ++x) {
        BYTE* s0 = src.Px(x, 0); // alpha 0
        s0[0] = s0[1] = s0[2] = 0, s0[3] = 0;
        BYTE* s1 = src.Px(x, 1); // alpha 255
        s1[0] = BYTE(x), s1[1] = BYTE(255 - x), s1[2] = BYTE(x / 2), s1[3] = 255;
        for (int y = 0; y < 2; ++y) {
            BYTE* d = dst.Px(x, y);
            d[0] = BYTE(255 - x), d[1] = BYTE(x), d[2] = 99;
        }
    }
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 256, 2, src.dc, 0, 0, 256, 2, 255, true));
    for (int x = 0; x < 256; ++x) {
        const BYTE* d0 = dst.Px(x, 0);
        EXPECT_EQ((std::array<int, 3>{d0[0], d0[1], d0[2]}), (std::array<int, 3>{255 - x, x, 99}));
        const BYTE* d1 = dst.Px(x, 1);
        EXPECT_EQ((std::array<int, 3>{d1[0], d1[1], d1[2]}),
                  (std::array<int, 3>{x, 255 - x, x / 2}));
    }
}

// A channel of 255 over an alpha of 10 would give 255 + 240 = 495. The expectation treats the
// channel as 10, so 10 + (1 - 10/255) * 250 rounds to 250.
TEST(AlphaBlend, ChannelsAboveAlphaCannotOverflow) {
    CSurface src(1, 1, 32), dst(1, 1, 24);
    src.Fill(255, 255, 255, 10); // not premultiplied
    dst.Fill(250, 250, 250);
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, 255, true));
    EXPECT_EQ(dst.Px(0, 0)[0], Expected(10, 250, 10, 255));
}

TEST(AlphaBlend, StretchesLikeStretchBlt) {
    // Three source columns onto seven destination columns, and back down.
    CSurface src(3, 1, 32), wide(7, 2, 24), narrow(2, 1, 24);
    for (int x = 0; x < 3; ++x) {
        BYTE* p = src.Px(x, 0);
        p[0] = p[1] = p[2] = BYTE(10 * (x + 1)), p[3] = 255;
    }
    // One source row covers both destination rows, so both rows take it.
    ASSERT_TRUE(AlphaBlend(wide.dc, 0, 0, 7, 2, src.dc, 0, 0, 3, 1, 255, true));
    const int expectWide[7] = {10, 10, 20, 20, 20, 30, 30}; // floor((2i + 1) * 3 / 14)
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(wide.Px(x, y)[0], expectWide[x]) << x;
    ASSERT_TRUE(AlphaBlend(narrow.dc, 0, 0, 2, 1, src.dc, 0, 0, 3, 1, 255, true));
    // Going down to two columns samples source x = (2i + 1) * 3 / 4: 0.75 for i = 0 gives column 0
    // (10), and 2.25 for i = 1 gives column 2 (30).
    EXPECT_EQ(narrow.Px(0, 0)[0], 10);
    EXPECT_EQ(narrow.Px(1, 0)[0], 30);
}

TEST(AlphaBlend, ClipsToTheDestination) {
    CSurface src(4, 4, 32), dst(6, 6, 24);
    src.Fill(200, 200, 200, 255);
    // The blend covers x -2 to 1 and y 3 to 6. The clip keeps x 0 and 1 on rows 3 and 4, since the
    // clip's bottom of 5 is excluded, and every other pixel must still read 0.
    dst.dc.SetClipRect({0, 0, 6, 5});
    // Hangs over the left, top and the clip's bottom.
    ASSERT_TRUE(AlphaBlend(dst.dc, -2, 3, 4, 4, src.dc, 0, 0, 4, 4, 255, true));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst.Px(x, y)[0], (x < 2 && y >= 3 && y < 5) ? 200 : 0) << x << "," << y;
}

TEST(AlphaBlend, RefusesWhatItCannotDo) {
    CSurface src(4, 4, 32), src24(4, 4, 24), mono(4, 4, 1), dst(4, 4, 24);
    struct CCase {
        CSurface* pSrc;
        CSurface* pDst;
        int w, h, xs, ys, ws, hs;
        bool bPerPixel;
    };
    const CCase cases[] = {
        {&src, &dst, 0, 4, 0, 0, 4, 4, true},  // empty destination
        {&src, &dst, 4, -4, 0, 0, 4, 4, true}, // negative height
        {&src, &dst, 4, 4, 1, 0, 4, 4, true},  // source rectangle leaves the source
        {&src, &dst, 4, 4, -1, 0, 2, 2, true},
        {&src24, &dst, 4, 4, 0, 0, 4, 4, true}, // no alpha to use
        {&src, &mono, 4, 4, 0, 0, 4, 4, true},  // 1-bit destination
        {&mono, &dst, 4, 4, 0, 0, 4, 4, false},
    };
    // Each case must return false.
    for (const CCase& c : cases)
        EXPECT_FALSE(AlphaBlend(c.pDst->dc, 0, 0, c.w, c.h, c.pSrc->dc, c.xs, c.ys, c.ws, c.hs, 255,
                                c.bPerPixel));
    // A 24-bit source with a constant alpha is fine.
    src24.Fill(100, 100, 100);
    // At full constant alpha with per-pixel alpha off, a 24-bit source is a plain copy, so the
    // corner reads 100.
    EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 4, 4, src24.dc, 0, 0, 4, 4, 255, false));
    EXPECT_EQ(dst.Px(3, 3)[0], 100);
}

TEST(AlphaBlend, OntoItselfReadsBeforeWriting) {
    CSurface s(4, 1, 32);
    for (int x = 0; x < 4; ++x) {
        BYTE* p = s.Px(x, 0);
        p[0] = p[1] = p[2] = BYTE(50 * (x + 1)), p[3] = 255;
    }
    // Source 0..2 is blended onto destination 1..3 of the same row. Writing before reading would
    // spread 50 along the row. Reading first gives 50, 50, 100, 150.
    ASSERT_TRUE(AlphaBlend(s.dc, 1, 0, 3, 1, s.dc, 0, 0, 3, 1, 255, true));
    const int expect[4] = {50, 50, 100, 150};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(s.Px(x, 0)[0], expect[x]) << x;
}
