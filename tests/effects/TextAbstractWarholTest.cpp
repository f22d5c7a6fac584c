// Text Print, Abstract and Warhol: repeatable renders, prompt aborts, and the
// behaviour each effect's own rules fix.
#include "base/ZrfMath.h"
#include "effects/Abstract.h"
#include "effects/Effects.h"
#include "effects/TextPrint.h"
#include "effects/Warhol.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

constexpr int TEXT_PRINT = 97, ABSTRACT = 0, WARHOL = 108;

// A smooth colour ramp with some noise, so that force fields have a range.
CDADC Photo(int w, int h, unsigned uSeed) {
    CDADC d(SIZE{w, h});
    SeedRandom(uSeed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = d.Row(y) + std::size_t(x) * 3;
            p[0] = static_cast<std::uint8_t>((x * 255 / w + RandomInt(0, 40)) % 256);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = static_cast<std::uint8_t>(((x + y) * 128 / (w + h) + RandomInt(0, 60)) % 256);
        }
    return d;
}

std::vector<std::uint8_t> Bytes(const CDADC& d) {
    std::vector<std::uint8_t> v;
    for (int y = 0; y < d.Height(); ++y)
        v.insert(v.end(), d.Row(y), d.Row(y) + d.Width() * 3);
    return v;
}

struct CRender {
    bool bOk = false;
    std::vector<std::uint8_t> vOut;
    int iWidth = 0;
    COLORREF Pixel(int x, int y) const {
        const std::uint8_t* p = vOut.data() + (std::size_t(y) * iWidth + x) * 3;
        return RGB(p[2], p[1], p[0]);
    }
};

// One render through CFilSpec, as a generation runs it. The output
// starts filled with a marker colour so that untouched pixels show.
CRender Render(int iType, const CDADC& src, int aa, unsigned uSeed,
               const std::function<void(CFilter&)>& configure = {}, bool bAbort = false) {
    CDADC in(src), drw(src.Size()), out(SIZE{src.Width() * aa, src.Height() * aa});
    out.GetDC()->FillSolidRect(0, 0, out.Width(), out.Height(), RGB(1, 2, 3));
    CRenderContext progress;
    if (bAbort) progress.RequestAbort();
    CFilSpec spec;
    spec.SetFilter(iType, false);
    if (configure) configure(*spec.Filter());
    spec.m_uSeed = uSeed;
    spec.SetProgress(&progress);
    EXPECT_TRUE(spec.SetDCs(&drw, &out, &in, nullptr));
    CRender r;
    r.bOk = spec.Apply();
    r.vOut = Bytes(out);
    r.iWidth = out.Width();
    return r;
}

class TextAbstractWarhol : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallEffects(); }
};

} // namespace

// The same parameters and seed give the same bytes at every level, with the
// defaults and with parameters the random choice drew.
TEST_F(TextAbstractWarhol, SameSeedSameBytesAtEveryLevel) {
    const CDADC src = Photo(61, 47, 5);
    for (int iType : {TEXT_PRINT, ABSTRACT, WARHOL})
        for (bool bRandom : {false, true})
            for (int aa : {1, 2, 4}) {
                auto configure = [&](CFilter& f) {
                    if (!bRandom) return;
                    SeedRandom(100 + iType);
                    CHsvSelection hsv;
                    f.AutoChoose(hsv, src.Size());
                };
                const CRender a = Render(iType, src, aa, 17, configure);
                const CRender b = Render(iType, src, aa, 17, configure);
                EXPECT_TRUE(a.bOk) << iType << " at level " << aa;
                EXPECT_EQ(a.vOut, b.vOut) << iType << " at level " << aa;
                const CRender c = Render(iType, src, aa, 18, configure);
                if (iType != TEXT_PRINT) { // draws nothing at random
                    EXPECT_NE(a.vOut, c.vOut) << iType << " ignores the seed";
                }
            }
}

// An abort requested before Apply ends it with false: Text Print and Warhol
// before anything is drawn, Abstract after its background.
TEST_F(TextAbstractWarhol, AbortBeforeApplyStopsAtOnce) {
    const CDADC src = Photo(80, 60, 2);
    for (int iType : {TEXT_PRINT, ABSTRACT, WARHOL}) {
        const CRender r = Render(iType, src, 2, 1, {}, true);
        EXPECT_FALSE(r.bOk) << iType;
        const COLORREF colExpected = iType == ABSTRACT ? RGB(0, 0, 0) : RGB(1, 2, 3);
        for (std::size_t i = 0; i < r.vOut.size() / 3; ++i)
            ASSERT_EQ(r.Pixel(int(i) % r.iWidth, int(i) / r.iWidth), colExpected) << iType;
    }
}

// Text Print on a 100 x 100 picture with 5 characters across: 5 x 5 cells of
// 20 pixels. A white picture gives every cell one character, a black one 11
// printed over each other; the phrase runs on across cells and rows. A cell
// shows ink when its middle holds a pixel of the text colour.
TEST_F(TextAbstractWarhol, TextPrintCountsAndCyclesThePhrase) {
    struct CCase {
        bool bWhite;
        const char* pszPhrase;
        std::function<bool(int)> inked; // by cell number j * 5 + k
    };
    const CCase aCases[] = {
        {true, "X ", [](int c) { return c % 2 == 0; }},
        {false, "X          ", [](int) { return true; }}, // 11 characters: all in every cell
        {false, "X           ", [](int c) { return c % 12 != 11; }}, // 12: cell c misses 11c-1
        {true, "", [](int) { return false; }},
    };
    for (const CCase& tc : aCases) {
        // One pixel away from every cell centre keeps the field's range.
        CDADC src(100, 100, tc.bWhite ? RGB(255, 255, 255) : RGB(0, 0, 0));
        src.GetDC()->SetPixel(0, 0, tc.bWhite ? RGB(0, 0, 0) : RGB(255, 255, 255));
        const CRender r = Render(TEXT_PRINT, src, 1, 3, [&](CFilter& f) {
            auto& tp = static_cast<CTextPrint&>(f);
            tp.m_iNumXTiles = 5;
            tp.m_colFore = RGB(255, 0, 0);
            std::strcpy(tp.m_szPhrase, tc.pszPhrase);
        });
        ASSERT_TRUE(r.bOk);
        for (int c = 0; c < 25; ++c) {
            const int x0 = (c % 5) * 20, y0 = (c / 5) * 20;
            bool bInk = false;
            for (int y = y0 + 5; y < y0 + 15; ++y)
                for (int x = x0 + 5; x < x0 + 15; ++x)
                    bInk |= r.Pixel(x, y) == RGB(255, 0, 0);
            EXPECT_EQ(bInk, tc.inked(c)) << "phrase \"" << tc.pszPhrase << "\", cell " << c;
        }
    }
}

// Phrases outside ASCII and faces that are not installed still print letters.
TEST_F(TextAbstractWarhol, TextPrintAnyPhraseAnyFace) {
    struct CCase {
        const char* pszPhrase;
        const char* pszFace;
    };
    const CCase aCases[] = {
        {"\xC3\xA9\xE2\x82\xAC\xC3\xBC", "Arial"}, // UTF-8
        {"\xE9\x80\xFC", "Arial"},                 // Windows-1252
        {"Zarfex", "No Such Face At All"},
        {"Zarfex", "A face name far longer than any font request can hold, cut short"},
    };
    CDADC src(100, 100, RGB(0, 0, 0));
    src.GetDC()->SetPixel(0, 0, RGB(255, 255, 255));
    for (const CCase& tc : aCases) {
        const CRender r = Render(TEXT_PRINT, src, 2, 3, [&](CFilter& f) {
            auto& tp = static_cast<CTextPrint&>(f);
            tp.m_iNumXTiles = 5;
            std::strcpy(tp.m_szPhrase, tc.pszPhrase);
            std::strcpy(tp.m_FaceName, tc.pszFace);
        });
        ASSERT_TRUE(r.bOk) << tc.pszPhrase;
        int iInk = 0;
        for (std::size_t i = 0; i < r.vOut.size(); i += 3)
            iInk += r.vOut[i] == 255;
        EXPECT_GT(iInk, 200) << tc.pszPhrase << " in " << tc.pszFace;
    }
    // One character a code point in UTF-8, a byte otherwise.
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(SplitPhrase("a\xC3\xA9\xE2\x82\xAC"), (V{{0, 1}, {1, 2}, {3, 3}}));
    EXPECT_EQ(SplitPhrase("a\xE9\x80"), (V{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_TRUE(SplitPhrase("").empty());
}

// The letters keep their size against the cells at every level: a letter
// printed at level 2 or 4 is as tall as level 1's scaled, so the level
// changes the smoothness of the print and not its weight.
TEST_F(TextAbstractWarhol, TextPrintLettersScaleWithTheLevel) {
    CDADC src(120, 120, RGB(255, 255, 255));
    src.GetDC()->SetPixel(0, 0, RGB(0, 0, 0));
    int aiRows[3] = {};
    int k = 0;
    for (int aa : {1, 2, 4}) {
        const CRender r = Render(TEXT_PRINT, src, aa, 3, [&](CFilter& f) {
            auto& tp = static_cast<CTextPrint&>(f);
            tp.m_iNumXTiles = 5; // cells of 24 pixels
            tp.m_colFore = RGB(255, 0, 0);
            std::strcpy(tp.m_szPhrase, "I         ");
        });
        ASSERT_TRUE(r.bOk);
        // Rows of the first column that hold ink below the first row of
        // cells: the letter of the third row, whole (letters overlap cells).
        int iTop = -1, iBottom = -1;
        for (int y = 24 * aa; y < 96 * aa; ++y)
            for (int x = 0; x < 24 * aa; ++x)
                if (r.Pixel(x, y) == RGB(255, 0, 0)) {
                    if (iTop < 0) iTop = y;
                    iBottom = y;
                }
        ASSERT_GE(iTop, 0) << aa;
        aiRows[k++] = iBottom - iTop + 1;
    }
    EXPECT_NEAR(aiRows[1], 2 * aiRows[0], 2);
    EXPECT_NEAR(aiRows[2], 4 * aiRows[0], 4);
}

TEST_F(TextAbstractWarhol, TextPrintNarrowImagesGetTenOrElevenColumns) {
    CTextPrint tp;
    CHsvSelection hsv;
    for (unsigned uSeed = 1; uSeed < 60; ++uSeed) {
        SeedRandom(uSeed);
        tp.AutoChoose(hsv, SIZE{449, 900});
        EXPECT_TRUE(tp.m_iNumXTiles == 10 || tp.m_iNumXTiles == 11) << tp.m_iNumXTiles;
        EXPECT_NE(tp.m_szPhrase[0], '\0');
    }
}

// Drawing each disk once per pixel gives exactly the pixels of drawing every
// circle over the last, clipped or not.
TEST_F(TextAbstractWarhol, AbstractShellDiskEqualsCircleByCircle) {
    struct CCase {
        int cx, cy, r;
    };
    const CCase aCases[] = {{40, 30, 2},  {40, 30, 3}, {40, 30, 17}, {0, 0, 12},
                            {79, 59, 25}, {5, 55, 40}, {40, 30, 70}};
    CDiskScratch scratch;
    for (const CCase& tc : aCases) {
        CDADC a(80, 60, RGB(9, 9, 9)), b(80, 60, RGB(9, 9, 9));
        const int ri = tc.r * 50 / 100;
        DrawShadedDiskPlain(*a.GetDC(), tc.cx, tc.cy, tc.r, ri, RGB(250, 20, 0), RGB(0, 40, 230));
        DrawShadedDisk(*b.GetDC(), tc.cx, tc.cy, tc.r, ri, RGB(250, 20, 0), RGB(0, 40, 230),
                       scratch);
        EXPECT_EQ(Bytes(a), Bytes(b)) << "radius " << tc.r << " at " << tc.cx << "," << tc.cy;
    }
}

// Only the background remains without disks and polygons, or when the
// picture is too small for a disk's inner radius; a frame paints its colour.
TEST_F(TextAbstractWarhol, AbstractLeavesOnlyWhatItIsAskedFor) {
    struct CCase {
        int w, h, iFrame, iDisks, iPolys;
        bool bOnlyBackground;
    };
    const CCase aCases[] = {
        {80, 60, 0, 0, 0, true},
        {20, 20, 0, 40, 0, true}, // (W + H) / 30 = 1: inner radius 0
        {20, 20, 0, 0, 40, false},
        {80, 60, 20, 0, 0, false},
    };
    for (const CCase& tc : aCases) {
        const CRender r = Render(ABSTRACT, Photo(tc.w, tc.h, 4), 1, 7, [&](CFilter& f) {
            auto& ab = static_cast<CAbstract&>(f);
            ab.m_iFramePcent = tc.iFrame, ab.m_iNumDisks = tc.iDisks, ab.m_iNumPolys = tc.iPolys;
            ab.m_colFrame = RGB(200, 100, 50);
        });
        ASSERT_TRUE(r.bOk);
        int iOther = 0, iFrame = 0;
        for (std::size_t i = 0; i < r.vOut.size() / 3; ++i) {
            const COLORREF c = r.Pixel(int(i) % r.iWidth, int(i) / r.iWidth);
            iOther += c != RGB(0, 0, 0);
            iFrame += c == RGB(200, 100, 50);
        }
        EXPECT_EQ(iOther == 0, tc.bOnlyBackground) << tc.w << " " << tc.iDisks << " " << tc.iPolys;
        if (tc.iFrame) {
            EXPECT_GT(iFrame, tc.w * tc.h / 10);
        }
    }
}

TEST_F(TextAbstractWarhol, WarholBlurRunningEqualsPlain) {
    std::vector<std::uint8_t> vIn(23 * 17);
    SeedRandom(8);
    for (auto& v : vIn)
        v = static_cast<std::uint8_t>(RandomInt(0, 255));
    for (int s : {0, 1, 2, 6, 11, 16, 40}) {
        std::vector<std::uint8_t> vPlain(vIn.size()), vRunning(vIn.size());
        WarholBlurPlain(vIn.data(), 23, 17, s, vPlain.data());
        ASSERT_TRUE(WarholBlurRunning(vIn.data(), 23, 17, s, vRunning.data(), nullptr));
        EXPECT_EQ(vPlain, vRunning) << "radius " << s;
    }
}

// A flat picture gives no picture; otherwise every tile holds the whole
// image, here black on the left and white on the right in two colours.
TEST_F(TextAbstractWarhol, WarholTilesRepeatTheImage) {
    EXPECT_FALSE(Render(WARHOL, CDADC(30, 20, RGB(90, 90, 90)), 1, 1).bOk);

    CDADC src(40, 20, RGB(255, 255, 255));
    src.GetDC()->FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0));
    for (int aa : {1, 2}) {
        const CRender r = Render(WARHOL, src, aa, 4, [](CFilter& f) {
            auto& wh = static_cast<CWarhol&>(f);
            wh.m_ixTiles = 2, wh.m_iyTiles = 2, wh.m_inColors = 2, wh.m_iSplodge = 0;
            wh.m_iHandStr = 24; // no wobble: one colour a tone over the tile
        });
        ASSERT_TRUE(r.bOk);
        const int tw = 20 * aa, th = 10 * aa; // tiles of half the output each way
        for (int ty = 0; ty < 2; ++ty)
            for (int tx = 0; tx < 2; ++tx) {
                const COLORREF colLeft = r.Pixel(tx * tw, ty * th);
                const COLORREF colRight = r.Pixel(tx * tw + tw - 1, ty * th);
                for (int y = ty * th; y < (ty + 1) * th; ++y)
                    for (int x = tx * tw; x < (tx + 1) * tw; ++x)
                        ASSERT_EQ(r.Pixel(x, y), x - tx * tw < tw / 2 ? colLeft : colRight)
                            << "tile " << tx << "," << ty << " at level " << aa;
            }
    }
}

// A night picture: a dark ramp with a few bright lights. The levels span the
// picture's own tones, so the tile shows the ramp in every colour of its
// palette instead of one flat colour with the lights.
TEST_F(TextAbstractWarhol, WarholLevelsFollowALowKeyPicture) {
    CDADC src(SIZE{60, 40});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const int v = x; // 0 to 59
            src.GetDC()->SetPixel(x, y, RGB(v, v, v));
        }
    for (int i = 0; i < 2; ++i) // blurred, a little under a hundredth of the picture
        src.GetDC()->SetPixel(15 + 30 * i, 20, RGB(255, 255, 255));
    const CRender r = Render(WARHOL, src, 1, 4, [](CFilter& f) {
        auto& wh = static_cast<CWarhol&>(f);
        wh.m_ixTiles = 1, wh.m_iyTiles = 1, wh.m_inColors = 4, wh.m_iSplodge = 1;
        wh.m_iHandStr = 24;
    });
    ASSERT_TRUE(r.bOk);
    std::set<COLORREF> cols;
    for (int x = 0; x < 60; ++x)
        cols.insert(r.Pixel(x, 5));
    EXPECT_EQ(cols.size(), 4u);
}
