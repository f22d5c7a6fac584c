// Text through the device context: sizes, alignment, background modes,
// escapement, masks, clipping and the byte rules of texts.
#include "gdi/Dc.h"
#include "gdi/Font.h"
#include "gdi/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace gdi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);

struct CFontRequest {
    // The defaults describe a 20-pixel Arial character height at normal weight, with no
    // escapement, decorations or width override.
    const char* pszFace = "Arial";
    int iHeight = -20;
    int iWeight = 0;
    int iEscapement = 0;
    bool bUnderline = false;
    bool bStrikeOut = false;
    int iWidth = 0;
};

CFont MakeFont(const CFontRequest& s) {
    LOGFONT lf;
    lf.lfHeight = s.iHeight;
    lf.lfWeight = s.iWeight;
    lf.lfEscapement = s.iEscapement;
    lf.lfUnderline = s.bUnderline;
    lf.lfStrikeOut = s.bStrikeOut;
    lf.lfWidth = s.iWidth;
    std::strncpy(lf.lfFaceName, s.pszFace, sizeof lf.lfFaceName - 1);
    return CFont::CreateFontIndirect(lf);
}

// A white surface with a font selected, black text on a transparent background.
struct CSurface {
    std::unique_ptr<CBitmap> pBm;
    CDC dc;
    // 24 bits per pixel unless iBpp says otherwise. Black ink on white with a transparent
    // background means only glyph pixels change.
    CSurface(int w, int h, int iBpp = 24, const CFontRequest& font = {})
        : pBm(CBitmap::Create(w, h, iBpp)) {
        dc.SelectBitmap(pBm.get());
        dc.FillSolidRect(0, 0, w, h, kWhite);
        dc.SelectFont(MakeFont(font));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kInk);
    }
    bool Text(int x, int y, const std::string& s) {
        return dc.TextOut(x, y, s.data(), static_cast<int>(s.size()));
    }
    SIZE Extent(const std::string& s) const {
        SIZE sz{-1, -1};
        // The extent starts at {-1,-1}, so a failed call also shows up as an impossible size.
        EXPECT_TRUE(dc.GetTextExtentPoint32(s.data(), static_cast<int>(s.size()), sz));
        return sz;
    }
    // Pixels of the colour, and their bounding box.
    int Count(COLORREF col, RECT* pBox = nullptr) const {
        int n = 0;
        RECT rc{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int y = 0; y < pBm->Height(); ++y)
            for (int x = 0; x < pBm->Width(); ++x)
                if (pBm->ReadPixel(x, y) == col) {
                    ++n;
                    rc = {std::min(rc.left, x), std::min(rc.top, y), std::max(rc.right, x + 1),
                          std::max(rc.bottom, y + 1)};
                }
        if (pBox) *pBox = n ? rc : RECT{};
        return n;
    }
    RECT InkBox() const {
        RECT rc;
        Count(kInk, &rc);
        return rc;
    }
    // The raw image bytes are used for exact equality between two drawings.
    std::vector<std::uint8_t> Bytes() const {
        return {pBm->Bits(), pBm->Bits() + pBm->ImageBytes()};
    }
};

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test here needs a usable font, so a machine without one skips them instead of
        // failing.
        if (!CFontImpl::Default()) GTEST_SKIP() << "no font installed";
    }
};

} // namespace

TEST_F(Text, ExtentGrowsWithHeightAndLength) {
    int iLastCy = 0, iLastCx = 0;
    // Positive heights set the cell. Doubling the text must exactly double the width, so advances
    // add with no adjustment where the two copies meet. The empty string has zero width but the
    // full line height.
    for (int iHeight : {8, 12, 20, 40, 80}) {
        CSurface s(10, 10, 24, {.iHeight = iHeight});
        const SIZE one = s.Extent("Zarfex"), two = s.Extent("ZarfexZarfex");
        EXPECT_GT(one.cy, iLastCy) << iHeight;
        EXPECT_GT(one.cx, iLastCx) << iHeight;
        EXPECT_EQ(two.cx, 2 * one.cx) << iHeight;
        EXPECT_EQ(two.cy, one.cy);
        EXPECT_EQ(s.Extent("").cx, 0);
        EXPECT_EQ(s.Extent("").cy, one.cy);
        iLastCy = one.cy, iLastCx = one.cx;
    }
}

TEST_F(Text, PositiveHeightIsTheCellNegativeTheCharacter) {
    // A height of 40 gives a 40-pixel cell, while -40 asks for 40-pixel characters plus leading,
    // so the -40 cell lies between 40 and 60. The same "H" therefore inks fewer rows in the
    // 40-cell font.
    CSurface cell(200, 100, 24, {.iHeight = 40}), em(200, 100, 24, {.iHeight = -40});
    EXPECT_EQ(cell.Extent("H").cy, 40);
    // The cell holds the em and the internal leading above it.
    EXPECT_GT(em.Extent("H").cy, 40);
    EXPECT_LT(em.Extent("H").cy, 60);
    cell.Text(0, 0, "H");
    em.Text(0, 0, "H");
    const RECT a = cell.InkBox(), b = em.InkBox();
    EXPECT_LT(a.bottom - a.top, b.bottom - b.top);
    // A zero height is a usable default size.
    CSurface def(200, 100, 24, {.iHeight = 0});
    EXPECT_EQ(def.Extent("H").cy, 16);
}

TEST_F(Text, AlignmentPutsTheInkAtTheReferencePoint) {
    // "H" stands on the baseline and fills the advance nearly to both sides.
    struct CCase {
        int iAlign;
        const char* pszWhat;
    };
    const CCase cases[] = {{TA_LEFT | TA_TOP, "left top"},
                           {TA_RIGHT | TA_TOP, "right top"},
                           {TA_CENTER | TA_TOP, "centre top"},
                           {TA_LEFT | TA_BASELINE, "left baseline"},
                           {TA_LEFT | TA_BOTTOM, "left bottom"}};
    const int x = 100, y = 60;
    for (const CCase& c : cases) {
        CSurface s(200, 120);
        const auto& font = *s.dc.GetFont().Impl();
        const SIZE sz = s.Extent("HH");
        s.dc.SetTextAlign(c.iAlign);
        ASSERT_TRUE(s.Text(x, y, "HH"));
        const RECT ink = s.InkBox();
        // TA_BASELINE and TA_CENTER serve as masks over the vertical and horizontal choices. Top
        // alignment puts the baseline one ascent below y; bottom alignment puts it one descent
        // above y. For right alignment at x = 100 with an extent of 30, the text spans 70..100.
        // Side bearings are allowed up to 4 pixels.
        int iBaseline = y + font.Ascent();
        if ((c.iAlign & TA_BASELINE) == TA_BASELINE) iBaseline = y;
        if ((c.iAlign & TA_BASELINE) == TA_BOTTOM) iBaseline = y - font.Descent();
        EXPECT_NEAR(ink.bottom, iBaseline, 1) << c.pszWhat;
        int iLeft = x;
        if ((c.iAlign & TA_CENTER) == TA_RIGHT) iLeft = x - sz.cx;
        if ((c.iAlign & TA_CENTER) == TA_CENTER) iLeft = x - sz.cx / 2;
        EXPECT_GE(ink.left, iLeft) << c.pszWhat;
        EXPECT_LE(ink.left, iLeft + 4) << c.pszWhat;
        EXPECT_LE(ink.right, iLeft + sz.cx) << c.pszWhat;
        EXPECT_GE(ink.right, iLeft + sz.cx - 4) << c.pszWhat;
    }
}

TEST_F(Text, OpaqueFillsTheCellTransparentOnlyTheGlyphs) {
    const COLORREF kBk = RGB(10, 200, 30);
    for (int iMode : {OPAQUE, TRANSPARENT}) {
        CSurface s(200, 60);
        s.dc.SetBkMode(iMode);
        s.dc.SetBkColor(kBk);
        const SIZE sz = s.Extent("Box it");
        s.Text(20, 10, "Box it");
        RECT rcBk;
        const int nBk = s.Count(kBk, &rcBk), nInk = s.Count(kInk);
        EXPECT_GT(nInk, 0);
        // The counts add up only if the glyphs are drawn with no blended colours, because any
        // other shade would be counted neither as ink nor as background.
        if (iMode == OPAQUE) {
            // Every pixel of the cell is either ink or background, none outside.
            EXPECT_EQ(nBk + nInk, sz.cx * sz.cy);
            EXPECT_EQ(rcBk, (RECT{20, 10, 20 + sz.cx, 10 + sz.cy}));
            EXPECT_EQ(s.Count(kWhite), 200 * 60 - sz.cx * sz.cy);
        } else {
            EXPECT_EQ(nBk, 0);
            EXPECT_EQ(s.Count(kWhite), 200 * 60 - nInk);
        }
    }
}

TEST_F(Text, EscapementTurnsTheBaseline) {
    struct CCase {
        int iEscapement;
        int dx, dy; // where the ink lies from the reference point
    };
    // dx and dy give the direction the ink runs from the reference point. 1800 runs left. 2700 and
    // -900 both run downwards.
    const CCase cases[] = {{0, 1, 0}, {900, 0, -1}, {1800, -1, 0}, {2700, 0, 1}, {-900, 0, 1}};
    const std::string szText = "Upwards text";
    const int x = 150, y = 150;
    int iFlatWidth = 0;
    for (const CCase& c : cases) {
        CSurface s(300, 300, 24, {.iEscapement = c.iEscapement});
        s.dc.SetTextAlign(TA_LEFT | TA_BASELINE);
        const SIZE sz = s.Extent(szText);
        if (c.iEscapement == 0) iFlatWidth = sz.cx;
        EXPECT_EQ(sz.cx, iFlatWidth) << "the extent is measured along the baseline";
        s.Text(x, y, szText);
        const RECT ink = s.InkBox();
        const int w = ink.right - ink.left, h = ink.bottom - ink.top;
        // For horizontal runs the ink must be wider than tall, about one extent long, and must
        // begin at x (rightwards) or end at x (leftwards). Vertical runs are checked the same way
        // on the y axis.
        if (c.dx != 0) {
            EXPECT_GT(w, h) << c.iEscapement;
            EXPECT_NEAR(w, sz.cx, 4) << c.iEscapement;
            EXPECT_EQ(c.dx > 0 ? ink.left >= x - 1 : ink.right <= x + 1, true) << c.iEscapement;
        } else {
            EXPECT_GT(h, w) << c.iEscapement;
            EXPECT_NEAR(h, sz.cx, 4) << c.iEscapement;
            EXPECT_EQ(c.dy < 0 ? ink.bottom <= y + 1 : ink.top >= y - 1, true) << c.iEscapement;
        }
    }
    // 45 degrees: up and to the right, about as tall as wide.
    CSurface s(300, 300, 24, {.iEscapement = 450});
    s.dc.SetTextAlign(TA_LEFT | TA_BASELINE);
    s.Text(x, y, szText);
    const RECT ink = s.InkBox();
    EXPECT_LT(ink.top, y - 40);
    EXPECT_GT(ink.right, x + 40);
    EXPECT_NEAR(ink.right - ink.left, ink.bottom - ink.top, 12);
}

TEST_F(Text, OpaqueBoxTurnsWithTheText) {
    const COLORREF kBk = RGB(200, 0, 0);
    CSurface flat(300, 300), up(300, 300, 24, {.iEscapement = 900});
    for (CSurface* p : {&flat, &up}) {
        p->dc.SetBkMode(OPAQUE);
        p->dc.SetBkColor(kBk);
        p->Text(100, 150, "Boxed");
    }
    RECT a, b;
    // Turning the opaque cell by 90 degrees keeps its pixel count and swaps its width and height.
    EXPECT_EQ(flat.Count(kBk, &a) + flat.Count(kInk), up.Count(kBk, &b) + up.Count(kInk));
    EXPECT_EQ(a.right - a.left, b.bottom - b.top);
    EXPECT_EQ(a.bottom - a.top, b.right - b.left);
    // Top alignment: the turned cell's top edge runs up from the reference point.
    EXPECT_EQ(b.left, 100);
    EXPECT_EQ(b.bottom, 150);
}

TEST_F(Text, MaskTakesTheSameGlyphs) {
    // The one-bit mask must pick exactly the same glyph pixels as the colour surface.
    CSurface colour(200, 50), mask(200, 50, 1);
    colour.Text(5, 5, "Mask me");
    mask.Text(5, 5, "Mask me");
    EXPECT_GT(mask.Count(kInk), 0);
    EXPECT_EQ(mask.Count(kInk), colour.Count(kInk));
    EXPECT_EQ(mask.InkBox(), colour.InkBox());
    // White text on a black mask sets bits.
    mask.dc.FillSolidRect(0, 0, 200, 50, kInk);
    mask.dc.SetTextColor(RGB(250, 250, 250));
    mask.Text(5, 5, "Mask me");
    EXPECT_EQ(mask.Count(kWhite), colour.Count(kInk));
}

TEST_F(Text, ClippingIsRespected) {
    CSurface full(200, 50);
    full.Text(5, 5, "Clipped text here");
    // A clip rectangle, and a region of two stripes its bounding box cannot describe.
    CRgn stripes;
    // Between 30 and 60 the union has a gap that its bounding box [0,90) would include.
    CRgn::Combine(stripes, CRgn::FromRect(0, 0, 30, 50), CRgn::FromRect(60, 0, 90, 50), RGN_OR);
    for (int iKind : {0, 1}) {
        CSurface s(200, 50);
        if (iKind == 0)
            s.dc.SetClipRect({0, 0, 60, 50});
        else
            s.dc.SelectClipRgn(&stripes);
        auto inside = [&](int x) { return iKind == 0 ? x < 60 : (x < 30 || (x >= 60 && x < 90)); };
        s.dc.SetBkMode(OPAQUE);
        s.dc.SetBkColor(RGB(0, 0, 255));
        s.Text(5, 5, "Clipped text here");
        int nInside = 0;
        // Outside the clip nothing may change, not even the opaque blue background. Inside it,
        // every ink pixel of the unclipped reference must be ink here too. ASSERT stops at the
        // first bad pixel instead of reporting thousands.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 200; ++x) {
                const COLORREF c = s.pBm->ReadPixel(x, y);
                if (!inside(x)) {
                    ASSERT_EQ(c, kWhite) << iKind << ": " << x << "," << y;
                } else if (full.pBm->ReadPixel(x, y) == kInk) {
                    ASSERT_EQ(c, kInk) << iKind << ": " << x << "," << y;
                    ++nInside;
                }
            }
        EXPECT_GT(nInside, 0);
    }
}

TEST_F(Text, BytesAreUtf8OrWindows1252) {
    struct CCase {
        std::string a, b;
        bool bSame;
    };
    const CCase cases[] = {
        {"caf\xC3\xA9", "caf\xE9", true},                 // é both ways
        {"\x80", "\xE2\x82\xAC", true},                   // the euro sign
        {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D", true}, // curly quotes
        {"caf\xE9", "cafe", false},
    };
    // Each pair is the same text encoded two ways, except the last, whose texts differ. Equal
    // bytes in the drawn image mean both spellings decode to the same characters.
    for (const CCase& c : cases) {
        CSurface a(100, 40), b(100, 40);
        a.Text(2, 2, c.a);
        b.Text(2, 2, c.b);
        EXPECT_GT(a.Count(kInk), 0);
        EXPECT_EQ(a.Bytes() == b.Bytes(), c.bSame) << c.b;
    }
}

TEST_F(Text, AwkwardInputDrawsSafely) {
    CSurface s(200, 40);
    // An empty text succeeds. A null pointer or a negative count fails and draws nothing.
    EXPECT_TRUE(s.Text(5, 5, ""));
    EXPECT_FALSE(s.dc.TextOut(5, 5, nullptr, 3));
    EXPECT_FALSE(s.dc.TextOut(5, 5, "abc", -1));
    EXPECT_EQ(s.Count(kInk), 0);
    // Control characters neither break the line nor stop the text; characters
    // the face lacks still take room.
    const SIZE plain = s.Extent("ab");
    // The seven bytes include an embedded NUL, so std::string is built with an explicit length.
    // The ink may be no taller than one line.
    EXPECT_TRUE(s.Text(5, 5, std::string("a\r\n\tb\0c", 7)));
    RECT ink = s.InkBox();
    EXPECT_LE(ink.bottom - ink.top, plain.cy);
    EXPECT_GT(s.Extent("a\xF0\x9F\x82\xA1"
                       "b")
                  .cx,
              plain.cx);
    // Far off the surface, huge and tiny sizes.
    EXPECT_TRUE(s.Text(INT32_MAX - 5, INT32_MIN + 5, "overflow"));
    for (int iHeight : {1, -1, 3000, -100000}) {
        CSurface t(50, 50, 24, {.iHeight = iHeight});
        EXPECT_TRUE(t.Text(0, 0, "Wg"));
    }
}

TEST_F(Text, MissingFaceFallsBackToAnInstalledOne) {
    CSurface s(200, 40, 24, {.pszFace = "No Such Face Zq"});
    // Fallback gives a real font whose family name is not empty.
    ASSERT_TRUE(s.dc.GetFont().Impl());
    EXPECT_FALSE(s.dc.GetFont().Impl()->Family().empty());
    EXPECT_TRUE(s.Text(5, 5, "fallback"));
    EXPECT_GT(s.Count(kInk), 0);
    // A context without a font uses the default one.
    CSurface none(200, 40);
    // Selecting a default-constructed CFont gives the 16-pixel default, the same cell as a zero
    // height.
    none.dc.SelectFont(CFont());
    EXPECT_TRUE(none.Text(5, 5, "default"));
    EXPECT_GT(none.Count(kInk), 0);
    EXPECT_EQ(none.Extent("x").cy, 16);
}

TEST_F(Text, BoldIsWiderAndInkier) {
    for (const char* pszFace : {"Arial", "DejaVu Sans Mono", "DejaVu Math TeX Gyre"}) {
        CSurface normal(400, 50, 24, {.pszFace = pszFace, .iWeight = FW_NORMAL});
        CSurface bold(400, 50, 24, {.pszFace = pszFace, .iWeight = FW_BOLD});
        normal.Text(2, 2, "Heavy words");
        bold.Text(2, 2, "Heavy words");
        EXPECT_GE(bold.Extent("Heavy words").cx, normal.Extent("Heavy words").cx) << pszFace;
        // Bold must be at least as wide and ink more than 5/4 as many pixels. For a normal count
        // of 400, that means over 500.
        EXPECT_GT(bold.Count(kInk), normal.Count(kInk) * 5 / 4) << pszFace;
    }
}

TEST_F(Text, WidthScalesTheCharacters) {
    // lfWidth 4 narrows and 20 widens the characters compared with the font's own width, while the
    // line height stays the same.
    CSurface own(400, 50), narrow(400, 50, 24, {.iWidth = 4}), wide(400, 50, 24, {.iWidth = 20});
    const int cx = own.Extent("Width").cx;
    EXPECT_LT(narrow.Extent("Width").cx, cx);
    EXPECT_GT(wide.Extent("Width").cx, cx);
    EXPECT_EQ(wide.Extent("Width").cy, own.Extent("Width").cy);
}

TEST_F(Text, UpdateCpContinuesWhereTheTextEnded) {
    CSurface once(300, 50), twice(300, 50);
    once.Text(10, 10, "abcdef");
    // With TA_UPDATECP the x and y passed to TextOut are ignored and the text starts at the
    // current position, which then moves along by the text's extent. Drawing "abc" and then "def"
    // must give the same bytes as "abcdef" in one call.
    twice.dc.SetTextAlign(TA_UPDATECP);
    twice.dc.MoveTo(10, 10);
    twice.Text(999, 999, "abc");
    EXPECT_EQ(twice.dc.GetCurrentPosition(), (POINT{10 + twice.Extent("abc").cx, 10}));
    twice.Text(999, 999, "def");
    EXPECT_EQ(once.Bytes(), twice.Bytes());
    // Right-aligned text moves the position back to its start.
    twice.dc.SetTextAlign(TA_UPDATECP | TA_RIGHT);
    twice.dc.MoveTo(200, 10);
    twice.Text(0, 0, "xy");
    EXPECT_EQ(twice.dc.GetCurrentPosition(), (POINT{200 - twice.Extent("xy").cx, 10}));
}

TEST_F(Text, IgnoresTheMixModeAndRestoresIt) {
    CSurface plain(200, 40), xored(200, 40);
    plain.Text(5, 5, "Mixed");
    // Text must draw the same bytes under XORPEN as with the default mode and leave the mode set
    // afterwards.
    xored.dc.SetROP2(R2_XORPEN);
    xored.Text(5, 5, "Mixed");
    EXPECT_EQ(xored.dc.GetROP2(), R2_XORPEN);
    EXPECT_EQ(plain.Bytes(), xored.Bytes());
}

TEST_F(Text, UnderlineAndStrikeOutAreBars) {
    // Where a row is inked across the whole advance of a text with a gap in it.
    struct CCase {
        CFontRequest font;
        int y0, y1; // rows searched, around the baseline at 30
    };
    // The two spaces in "a  b" leave a gap, so plain text never inks a full row. Underlines are
    // searched below the baseline at 30 and strike-outs above it.
    const CCase cases[] = {{{.bUnderline = true}, 30, 60}, {{.bStrikeOut = true}, 0, 30}};
    for (const CCase& c : cases) {
        CSurface plain(300, 60), barred(300, 60, 24, c.font);
        for (CSurface* p : {&plain, &barred}) {
            p->dc.SetTextAlign(TA_BASELINE);
            p->Text(10, 30, "a  b");
        }
        const int cx = barred.Extent("a  b").cx;
        auto fullRow = [&](const CSurface& s) {
            for (int y = c.y0; y < c.y1; ++y) {
                int n = 0;
                for (int x = 10; x < 10 + cx; ++x)
                    n += s.pBm->ReadPixel(x, y) == kInk;
                if (n == cx) return true;
            }
            return false;
        };
        EXPECT_FALSE(fullRow(plain));
        EXPECT_TRUE(fullRow(barred)) << c.y0;
        // The bar covers exactly the advance, 10 to 10 + cx, and the glyphs stay within it.
        EXPECT_EQ(barred.InkBox().left, 10);
        EXPECT_EQ(barred.InkBox().right, 10 + cx);
    }
}

TEST_F(Text, OneFontDrawsFromTwoThreads) {
    const CFont font = MakeFont({.iHeight = -14});
    // Each call has its own surface and shares only the font. The two threaded results must match
    // a later single-threaded run byte for byte.
    auto draw = [&font](std::vector<std::uint8_t>& vOut) {
        CSurface s(300, 30);
        s.dc.SelectFont(font);
        for (int i = 0; i < 200; ++i) {
            const std::string sz = "Thread " + std::to_string(i) + " \xC3\xA0\xC3\xBF\xE2\x82\xAC";
            s.Text(i % 50, 2, sz);
        }
        vOut = s.Bytes();
    };
    std::vector<std::uint8_t> a, b, c;
    std::thread t1(draw, std::ref(a)), t2(draw, std::ref(b));
    t1.join();
    t2.join();
    draw(c);
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, c);
}

TEST(FontList, FamiliesAreSortedOnceWithTheirCharacterSets) {
    const std::vector<CFaceInfo> v = EnumFontFaces();
    if (v.empty()) GTEST_SKIP() << "no font installed";
    auto lower = [](std::string s) {
        for (char& ch : s)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    for (std::size_t i = 1; i < v.size(); ++i)
        EXPECT_LT(lower(v[i - 1].szName), lower(v[i].szName));
    for (const CFaceInfo& f : v)
        EXPECT_FALSE(f.vCharSets.empty()) << f.szName;
    auto it = std::find_if(v.begin(), v.end(),
                           [](const CFaceInfo& f) { return f.szName == "DejaVu Sans"; });
    // This face is checked only when it is installed: ANSI first, with Russian among its sets.
    if (it != v.end()) {
        EXPECT_EQ(it->vCharSets.front(), ANSI_CHARSET);
        EXPECT_NE(std::find(it->vCharSets.begin(), it->vCharSets.end(), RUSSIAN_CHARSET),
                  it->vCharSets.end());
    }
}

TEST(TextCodec, Utf8ValidityAndWindows1252) {
    struct CCase {
        std::string s;
        bool bUtf8;
    };
    const CCase cases[] = {
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\x80", false},         // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xC3", false},             // cut short
        {"\xE9t\xE9", false},        // Windows-1252
    };
    for (const CCase& c : cases)
        EXPECT_EQ(IsValidUtf8(c.s.data(), c.s.size()), c.bUtf8) << c.s;
    // Bytes that are not valid UTF-8 are read as Windows-1252, while valid UTF-8 is decoded as
    // UTF-8. Both spellings here give the same three code points.
    EXPECT_EQ(DecodeText("\xE9t\xE9", 3), U"\u00E9t\u00E9");
    EXPECT_EQ(DecodeText("\xC3\xA9t\xC3\xA9", 5), U"\u00E9t\u00E9");
    EXPECT_EQ(DecodeText("a\x80\x81\x9F", 4), U"a\u20AC\u0081\u0178");
    EXPECT_EQ(TextToUtf8("\x80\xE9", 2), "\xE2\x82\xAC\xC3\xA9");
    // All 256 bytes map, each to its own code point; Latin-1 outside 0x80-0x9F.
    std::set<char32_t> seen;
    // Every byte outside 0x80–0x9F maps to the equal code point. 256 distinct results mean no two
    // bytes share one.
    for (int b = 0; b < 256; ++b) {
        const char32_t c = Cp1252ToUnicode(static_cast<unsigned char>(b));
        seen.insert(c);
        if (b < 0x80 || b >= 0xA0) {
            EXPECT_EQ(c, char32_t(b));
        }
    }
    EXPECT_EQ(seen.size(), 256u);
}
