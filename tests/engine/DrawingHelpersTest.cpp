// Masks, copies through masks, outlines, alpha blending, colour edges, curves
// and mirrors.
#include "engine/DrawingHelpers.h"

#include "TestSupport.h"
#include "base/Log.h"
#include "engine/ForceField.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each byte comes from one step of a linear congruential generator. Its top byte is reduced modulo
// iColours and scaled by 255 / (iColours - 1), so iColours = 2 gives only 0 or 255 per channel.
// iColours must be at least 2.
std::unique_ptr<CDADC> NoiseSurface(int w, int h, std::uint32_t s, int iColours = 256) {
    auto p = std::make_unique<CDADC>(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < 3 * w; ++i) {
            s = s * 1664525u + 1013904223u;
            p->Row(y)[i] = static_cast<std::uint8_t>((s >> 24) % iColours * (255 / (iColours - 1)));
        }
    return p;
}

// Every pixel of a surface, top row first.
std::vector<COLORREF> Pixels(const gdi::CDC* pDC, SIZE sz) {
    // Pixels reads through the context's GetPixel rather than the raw rows.
    std::vector<COLORREF> v;
    for (int y = 0; y < sz.cy; ++y)
        for (int x = 0; x < sz.cx; ++x)
            v.push_back(pDC->GetPixel(x, y));
    return v;
}

class DrawingHelpersTest : public ::testing::Test {
protected:
    // The logger is reset around each test so Pending() holds only that test's text. TearDown also
    // requires that no force-field buffer is left in use.
    void SetUp() override { TheLogger().Reset(); }
    void TearDown() override {
        EXPECT_EQ(ForceFieldPool().InUse(), 0);
        TheLogger().Reset();
    }
    std::string Pending() const { return TheLogger().PendingText(); }
    // m_Sink collects the texts that TakeTexts later returns.
    CScopedSink m_Sink;
};

// --- masks --------------------------------------------------------------------

TEST_F(DrawingHelpersTest, MaskedCopyTakesTheSourceWhereTheMaskIsBlack) {
    const SIZE sz{9, 7};
    auto pSrc = NoiseSurface(9, 7, 1);
    // Black mask pixels let the source through and white ones keep the destination. The three
    // masks give none, all, and the left four columns.
    enum { AllWhite, AllBlack, LeftBlack };
    for (int iMask : {AllWhite, AllBlack, LeftBlack}) {
        auto pDest = NoiseSurface(9, 7, 2);
        // The destination is noise too, so a pixel that was kept can be told apart from one that
        // was copied.
        const auto before = Pixels(pDest->GetDC(), sz);
        auto pMask = Create1bppDC(sz);
        ASSERT_TRUE(pMask);
        pMask->GetDC()->FillSolidRect(0, 0, 9, 7, iMask == AllBlack ? 0 : RGB(255, 255, 255));
        if (iMask == LeftBlack) pMask->GetDC()->FillSolidRect(0, 0, 4, 7, RGB(0, 0, 0));
        ASSERT_TRUE(MaskedCopy(pDest.get(), pSrc.get(), pMask->GetDC()));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool bSource = iMask == AllBlack || (iMask == LeftBlack && x < 4);
                EXPECT_EQ(pDest->GetDC()->GetPixel(x, y),
                          bSource ? pSrc->GetDC()->GetPixel(x, y) : before[y * 9 + x])
                    << iMask << " at " << x << "," << y;
            }
    }
}

TEST_F(DrawingHelpersTest, CopiesThroughMasksCheckTheirSurfaces) {
    // wide has one column too many and tall one row too few. Each mismatch is reported with the
    // destination size first, then the source size.
    CDADC a(SIZE{8, 6}), wide(SIZE{9, 6}), tall(SIZE{8, 5});
    auto pMask = Create1bppDC({8, 6});
    ASSERT_TRUE(pMask);
    EXPECT_FALSE(MaskedCopy(&a, &wide, pMask->GetDC()));
    EXPECT_EQ(Pending(), "x size mismatch (8 9) in TransparentBlit\nYou may be running out of "
                         "memory. Save the\nimage you want anc exit Zarfex.");
    EXPECT_FALSE(MaskedCopy(&a, &tall, pMask->GetDC()));
    EXPECT_EQ(Pending(), "y size mismatch (6 5) in TransparentBlit\n");
    // Each null argument is refused with its own message prefix. rfind(..., 0) == 0 tests that
    // prefix.
    EXPECT_FALSE(TransparentBlit(&a, &a, nullptr));
    EXPECT_EQ(Pending().rfind("Bad pMask(", 0), 0u);
    EXPECT_FALSE(TransparentBlit(nullptr, &a, pMask->GetDC()));
    EXPECT_EQ(Pending().rfind("Bad pDest(", 0), 0u);
    EXPECT_FALSE(TransparentBlit(&a, nullptr, pMask->GetDC()));
    EXPECT_EQ(Pending().rfind("Bad pSource(", 0), 0u);

    // A mask of zero width cannot be created and is logged with its size.
    EXPECT_EQ(Create1bppDC({0, 5}), nullptr);
    EXPECT_EQ(Pending(), "Create1bppDC: Could not create monochrome\nbitmap of size 0 5\n");
}

TEST_F(DrawingHelpersTest, MaskedStretchCopyStretchesTheSourceThroughTheMask) {
    CDADC src(2, 2, RGB(200, 10, 10));
    CDADC dest(8, 8, RGB(0, 0, 255));
    auto pMask = Create1bppDC({8, 8});
    pMask->GetDC()->FillSolidRect(0, 0, 8, 8, RGB(255, 255, 255));
    pMask->GetDC()->FillSolidRect(0, 0, 2, 2, RGB(0, 0, 0));
    ASSERT_TRUE(
        MaskedStretchCopy(dest.GetDC(), 2, 2, 4, 4, src.GetDC(), 0, 0, 2, 2, pMask->GetDC()));
    // The mask is read from (0, 0): its black 2 x 2 corner lets the source in
    // at (2..3, 2..3) only.
    EXPECT_EQ(dest.GetDC()->GetPixel(2, 2), RGB(200, 10, 10));
    EXPECT_EQ(dest.GetDC()->GetPixel(3, 3), RGB(200, 10, 10));
    // (4, 4) keeps the destination's blue because its mask pixel, two steps from the mask's origin
    // at (2, 2), is white.
    EXPECT_EQ(dest.GetDC()->GetPixel(4, 4), RGB(0, 0, 255));
    EXPECT_EQ(dest.GetDC()->GetPixel(1, 1), RGB(0, 0, 255));
}

TEST_F(DrawingHelpersTest, SetMaskForRangeBlackensTheScaledInRangePixels) {
    const SIZE sz{5, 3};
    // The 5 x 3 force field runs from 0 to 140 in steps of 10, top row first.
    std::vector<std::uint8_t> ff = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140};
    struct Case {
        int lo, hi, c;
    };
    // The cases are the full range, 20..60 at scales 1 and 2, a range no value reaches, and a
    // single value 140 that tests the inclusive bounds.
    for (const Case k : {Case{0, 255, 1}, Case{20, 60, 1}, Case{20, 60, 2}, Case{200, 255, 3},
                         Case{140, 140, 3}}) {
        // Wider than c * 5 and an odd width, so the white fill's end falls
        // inside a byte; what lies beyond stays black.
        auto pMask = Create1bppDC({17, 10});
        ASSERT_TRUE(SetMaskForRange(pMask->GetDC(), k.lo, k.hi, ff.data(), sz, k.c));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 17; ++x) {
                bool bBlack = true;
                if (x < k.c * 5 && y < k.c * 3) {
                    // Each field value fills a c x c block of the mask. For c = 2, pixel (5, 3)
                    // reads ff[1 * 5 + 2] = 70, which is outside 20..60, so it is white.
                    const int v = ff[(y / k.c) * 5 + x / k.c];
                    bBlack = k.lo <= v && v <= k.hi;
                }
                EXPECT_EQ(pMask->GetDC()->GetPixel(x, y),
                          bBlack ? RGB(0, 0, 0) : RGB(255, 255, 255))
                    << k.lo << ".." << k.hi << " x" << k.c << " at " << x << "," << y;
            }
    }
    // A null mask and a null field both fail, and each leaves one message.
    EXPECT_FALSE(SetMaskForRange(nullptr, 0, 1, ff.data(), sz, 1));
    EXPECT_FALSE(SetMaskForRange(Create1bppDC({5, 3})->GetDC(), 0, 1, nullptr, sz, 1));
    const auto texts = m_Sink.TakeTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Bad pMask in SetMaskFor Range: ", 0), 0u);
    EXPECT_EQ(texts[1].rfind("Bad pFF in SetMaskFor Range: ", 0), 0u);
}

TEST_F(DrawingHelpersTest, OutlineOfASinglePixelIsItsThreeByThreeSquare) {
    const SIZE sz{7, 6};
    // The field is all 10 except 100 at (3, 3), so within 50..150 only that pixel is in range, and
    // its 3 x 3 neighbourhood is marked 255.
    std::vector<std::uint8_t> ff(42, 10);
    ff[3 * 7 + 3] = 100;
    std::uint8_t* pOut = TraceOutlineForRange(50, 150, ff.data(), sz);
    ASSERT_NE(pOut, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool bMarked = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1;
            EXPECT_EQ(GetFFValue(pOut, x, y, sz), bMarked ? 255 : 0) << x << "," << y;
        }
    ReleaseForceFieldRam(pOut);
    // Border pixels are never marked, even where they differ.
    ff.assign(42, 10);
    // The in-range pixel is now the corner (0, 0). The corner stays 0 while its inner neighbour
    // (1, 1) is marked.
    ff[0] = 100;
    pOut = TraceOutlineForRange(50, 150, ff.data(), sz);
    EXPECT_EQ(GetFFValue(pOut, 0, 0, sz), 0);
    EXPECT_EQ(GetFFValue(pOut, 1, 1, sz), 255);
    ReleaseForceFieldRam(pOut);
    EXPECT_EQ(TraceOutlineForRange(0, 1, nullptr, sz), nullptr);
    EXPECT_EQ(Pending(), "Bad pFF in TraceOutlineForRange");
}

// --- blending and colour edges ---------------------------------------------------

TEST_F(DrawingHelpersTest, AlphaBlitBlendsThroughTheRedOfTheAlphaMap) {
    auto pSrc = NoiseSurface(6, 5, 3);
    struct Case {
        int alpha;
    };
    for (const Case c : {Case{0}, Case{255}, Case{128}}) {
        auto pDest = NoiseSurface(10, 8, 4);
        const auto before = Pixels(pDest->GetDC(), {10, 8});
        // The alpha surface is placed at (3, 2), so it covers x 3..8 and y 2..6 of the 10 x 8
        // destination.
        CDADC alpha(6, 5, RGB(c.alpha, 0, 0)); // only red counts
        CRenderContext progress;
        ASSERT_TRUE(AlphaBlit(pDest.get(), pSrc.get(), &alpha, 3, 2, &progress, 10, 30));
        // Progress must end inside the 10..30 band passed to AlphaBlit.
        EXPECT_GE(progress.Percent(), 10);
        EXPECT_LE(progress.Percent(), 30);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const COLORREF old = before[y * 10 + x];
                const COLORREF now = pDest->GetDC()->GetPixel(x, y);
                const bool bInside = x >= 3 && x < 9 && y >= 2 && y < 7;
                if (!bInside || c.alpha == 0) {
                    EXPECT_EQ(now, old);
                } else if (c.alpha == 255) {
                    EXPECT_EQ(now, pSrc->GetDC()->GetPixel(x - 3, y - 2));
                } else {
                    const COLORREF s = pSrc->GetDC()->GetPixel(x - 3, y - 2);
                    const int want = (GetRValue(s) + GetRValue(old)) / 2;
                    // At 128 the red channel is close to the mean of source and old destination,
                    // within 2 for rounding.
                    EXPECT_NEAR(GetRValue(now), want, 2);
                }
            }
    }
}

// A slow statement of the rule: white where the colour differs from the pixel
// above or the pixel to the left.
std::vector<COLORREF> RefColourEdges(const CDADC& src) {
    std::vector<COLORREF> v;
    const gdi::CDC* dc = src.GetDC();
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) {
            const bool b = (y > 0 && dc->GetPixel(x, y) != dc->GetPixel(x, y - 1)) ||
                           (x > 0 && dc->GetPixel(x, y) != dc->GetPixel(x - 1, y));
            v.push_back(b ? RGB(255, 255, 255) : RGB(0, 0, 0));
        }
    return v;
}

TEST_F(DrawingHelpersTest, ColourEdgesMarkChangesFromAboveAndLeft) {
    // With two levels per channel the noise has eight colours and runs of equal pixels, so both
    // edge and non-edge pixels occur.
    auto pSrc = NoiseSurface(23, 17, 5, 2); // few colours, so runs of equal pixels
    const SIZE sz{23, 17};
    CDADC single(23, 17, RGB(12, 34, 56));
    const auto black = std::vector<COLORREF>(23 * 17, RGB(0, 0, 0));
    for (bool bClipped : {false, true}) {
        // A clip region sends the work through the contexts, pixel by pixel.
        CDADC dest(23, 17, RGB(9, 9, 9));
        gdi::CRgn rgn = gdi::CRgn::FromRect(0, 0, 23, 17);
        if (bClipped) dest.GetDC()->SelectClipRgn(&rgn);
        ASSERT_TRUE(TraceColourEdges(dest.GetDC(), sz, pSrc->GetDC(), 0, 100, nullptr));
        EXPECT_EQ(Pixels(dest.GetDC(), sz), RefColourEdges(*pSrc)) << bClipped;
        // A single-colour source has no changes, so every pixel must turn black, overwriting the
        // edges drawn just before.
        ASSERT_TRUE(TraceColourEdges(dest.GetDC(), sz, single.GetDC(), 0, 100, nullptr));
        EXPECT_EQ(Pixels(dest.GetDC(), sz), black);
    }
}

// --- pens, curves and mirrors ----------------------------------------------------

TEST_F(DrawingHelpersTest, SetPenAndBrushSelectsAndKeepsTheNewOnes) {
    CDADC img(4, 4, RGB(0, 0, 0));
    gdi::CPen pen;
    gdi::CBrush brush;
    // The new pen and brush are stored into the objects passed by reference and selected into the
    // context.
    SetPenAndBrush(pen, gdi::PS_DASH, 3, RGB(1, 2, 3), brush, RGB(4, 5, 6), img.GetDC());
    EXPECT_EQ(pen, (gdi::CPen{gdi::PS_DASH, 3, RGB(1, 2, 3)}));
    EXPECT_EQ(brush, (gdi::CBrush{gdi::EBrushStyle::Solid, RGB(4, 5, 6)}));
    EXPECT_EQ(img.GetDC()->GetPen(), pen);
    EXPECT_EQ(img.GetDC()->GetBrush(), brush);
}

TEST_F(DrawingHelpersTest, GammaContrastAndTintFollowTheirCurves) {
    struct Case {
        const char* pszName;
        void (*fn)(CDADC*);
        COLORREF colIn, colOut;
    };
    // Tint 3 goes past the target and is clamped. Grey 100 on white is (100, 100, 100), green is
    // 50 + 3 * 50 = 200, and blue is 200 - 3 * 100 = -100, which becomes 0.
    const Case cases[] = {
        // 256 * (64 / 256)^(1/2) = 128; 256 * (255 / 256)^(1/2) = 255.5
        {"gamma 2", [](CDADC* p) { ApplyGamma(p, 2.0); }, RGB(64, 255, 0), RGB(128, 255, 0)},
        {"gamma 0", [](CDADC* p) { ApplyGamma(p, 0.0); }, RGB(64, 255, 0), RGB(64, 255, 0)},
        // 127 * (64 / 127)^2 = 32.25; t[191] = 255 - t[127 - 63] = 223
        {"contrast 2", [](CDADC* p) { ApplyContrast(p, 2.0); }, RGB(64, 191, 0), RGB(32, 223, 0)},
        {"contrast -1", [](CDADC* p) { ApplyContrast(p, -1.0); }, RGB(0, 255, 64),
         RGB(127, 128, 127)},
        // grey (100 + 2 * 50 + 200) / 4 = 100, coloured by (255, 0, 128): (100, 0, 50)
        {"tint 1", [](CDADC* p) { TintTowardsColour(p, RGB(255, 0, 128), 1.0); }, RGB(100, 50, 200),
         RGB(100, 0, 50)},
        {"tint 0", [](CDADC* p) { TintTowardsColour(p, RGB(255, 0, 128), 0.0); }, RGB(100, 50, 200),
         RGB(100, 50, 200)},
        // 0.5 * 100 + 0.5 * 100, 0.5 * 0 + 0.5 * 50, 0.5 * 50 + 0.5 * 200
        {"tint half", [](CDADC* p) { TintTowardsColour(p, RGB(255, 0, 128), 0.5); },
         RGB(100, 50, 200), RGB(100, 25, 125)},
        {"tint 3", [](CDADC* p) { TintTowardsColour(p, RGB(255, 255, 255), 3.0); },
         RGB(100, 50, 200), RGB(100, 200, 0)},
    };
    for (const Case& c : cases) {
        CDADC img(3, 2, c.colIn);
        c.fn(&img);
        // The image is one colour, so any pixel serves. (2, 1) is the last one.
        EXPECT_EQ(img.GetDC()->GetPixel(2, 1), c.colOut) << c.pszName;
    }
}

TEST_F(DrawingHelpersTest, MirrorsReflectHalvesAndQuarters) {
    const SIZE sz{8, 6};
    auto pOrig = NoiseSurface(8, 6, 9);
    // At reads the unchanged original, so the expected values do not depend on the mirrored copy.
    auto At = [&](int x, int y) { return pOrig->GetDC()->GetPixel(x, y); };
    struct Case {
        const char* pszName;
        bool (*fn)(gdi::CDC*, SIZE, int);
        COLORREF (*want)(decltype(At)&, int, int);
    };
    const Case cases[] = {
        {"left to right", MirrorLeftToRight,
         [](decltype(At)& f, int x, int y) { return x < 4 ? f(x, y) : f(7 - x, y); }},
        {"right to left", MirrorRightToLeft,
         [](decltype(At)& f, int x, int y) { return x >= 4 ? f(x, y) : f(7 - x, y); }},
        {"three quarters", MirrorToThreeQuarters,
         [](decltype(At)& f, int x, int y) { return f(x < 4 ? x : 7 - x, y < 3 ? y : 5 - y); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the same noise.
        CDADC img(*pOrig);
        ASSERT_TRUE(c.fn(img.GetDC(), sz, 0));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(img.GetDC()->GetPixel(x, y), c.want(At, x, y))
                    << c.pszName << " at " << x << "," << y;
    }
}

} // namespace
