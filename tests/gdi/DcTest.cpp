// The device context's blits and fills: the fixed rules every picture rests on.
#include "gdi/Dc.h"
#include "gdi/BmpHeaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace gdi;

namespace {

struct CSurface {
    std::unique_ptr<CBitmap> pBm;
    CDC dc;
    CSurface(int w, int h, int iBpp = 24) : pBm(CBitmap::Create(w, h, iBpp)) {
        dc.SelectBitmap(pBm.get());
    }
};

// Colour of each pixel as a digit string per row, from a 1-to-9 palette of
// grey levels, so expectations read like pictures.
COLORREF Shade(int i) {
    return RGB(i * 20, i * 20, i * 20);
}

void Paint(CSurface& s, const std::vector<std::string>& vRows) {
    for (int y = 0; y < static_cast<int>(vRows.size()); ++y)
        for (int x = 0; x < static_cast<int>(vRows[y].size()); ++x)
            s.dc.SetPixel(x, y, Shade(vRows[y][x] - '0'));
}

std::vector<std::string> Read(const CSurface& s) {
    std::vector<std::string> v;
    for (int y = 0; y < s.pBm->Height(); ++y) {
        std::string row;
        for (int x = 0; x < s.pBm->Width(); ++x)
            row += char('0' + GetRValue(s.dc.GetPixel(x, y)) / 20);
        v.push_back(row);
    }
    return v;
}

} // namespace

TEST(Bitmap, RowsAreBottomUpAndPaddedToFourBytes) {
    auto p = CBitmap::Create(5, 2, 24);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Stride(), 16u);
    EXPECT_EQ(p->Row(1), p->Bits()); // the bottom row comes first in memory
    EXPECT_EQ(CBitmap::StrideFor(33, 1), 8u);
    EXPECT_FALSE(CBitmap::Create(0, 5, 24));
    EXPECT_FALSE(CBitmap::Create(5, -1, 24));
}

TEST(Dc, PixelsOutsideTheSurfaceOrClipAreInvalid) {
    CSurface s(4, 3);
    EXPECT_EQ(s.dc.SetPixel(1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(s.dc.GetPixel(1, 1), RGB(1, 2, 3));
    for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, 3}, {0, -1}, {10000000, -10000000}}) {
        EXPECT_EQ(s.dc.GetPixel(x, y), CLR_INVALID);
        EXPECT_EQ(s.dc.SetPixel(x, y, 0), CLR_INVALID);
    }
    s.dc.SetClipRect({1, 1, 3, 2});
    EXPECT_EQ(s.dc.GetPixel(0, 0), CLR_INVALID);
    EXPECT_EQ(s.dc.GetPixel(2, 1), RGB(0, 0, 0));
}

TEST(Dc, FillSolidRectCoversLeftTopButNotRightBottomAndClips) {
    CSurface s(5, 4);
    s.dc.FillSolidRect(1, 1, 3, 2, Shade(9));
    EXPECT_EQ(Read(s), (std::vector<std::string>{"00000", "09990", "09990", "00000"}));
    s.dc.FillSolidRect(-100000000, 3, 200000000, 50, Shade(1));
    EXPECT_EQ(Read(s)[3], "11111");
    s.dc.FillSolidRect(4, 0, -2, 1, Shade(5)); // negative extents are normalised
    EXPECT_EQ(Read(s)[0], "00550");
}

TEST(Dc, BlitRasterOperations) {
    struct {
        DWORD dwRop;
        BYTE s, d, expected;
    } aCases[] = {
        {SRCCOPY, 0x5A, 0x0F, 0x5A},    {SRCPAINT, 0x50, 0x0F, 0x5F},
        {SRCAND, 0x5A, 0x0F, 0x0A},     {SRCINVERT, 0x5A, 0x0F, 0x55},
        {SRCERASE, 0x5A, 0x0F, 0x50},   {NOTSRCCOPY, 0x5A, 0x0F, 0xA5},
        {DSTINVERT, 0x5A, 0x0F, 0xF0},  {BLACKNESS, 0x5A, 0x0F, 0x00},
        {WHITENESS, 0x5A, 0x0F, 0xFF},  {PATCOPY, 0x5A, 0x0F, 0x33},
        {MERGEPAINT, 0x5A, 0x0F, 0xAF}, {PATINVERT, 0x5A, 0x0F, 0x3C},
    };
    for (const auto& c : aCases) {
        CSurface src(2, 1), dst(2, 1);
        src.dc.FillSolidRect(0, 0, 2, 1, RGB(c.s, c.s, c.s));
        dst.dc.FillSolidRect(0, 0, 2, 1, RGB(c.d, c.d, c.d));
        dst.dc.SelectBrush({EBrushStyle::Solid, RGB(0x33, 0x33, 0x33)});
        ASSERT_TRUE(dst.dc.BitBlt(0, 0, 2, 1, &src.dc, 0, 0, c.dwRop));
        EXPECT_EQ(GetRValue(dst.dc.GetPixel(1, 0)), c.expected) << std::hex << c.dwRop;
    }
}

TEST(Dc, SrcInvertTwiceRestoresTheDestination) {
    CSurface src(3, 3), dst(3, 3);
    Paint(src, {"123", "456", "789"});
    Paint(dst, {"918", "273", "645"});
    const auto before = Read(dst);
    dst.dc.BitBlt(0, 0, 3, 3, &src.dc, 0, 0, SRCINVERT);
    EXPECT_NE(Read(dst), before);
    dst.dc.BitBlt(0, 0, 3, 3, &src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(Read(dst), before);
}

TEST(Dc, StretchBltMapsPixelsByFixedRules) {
    struct {
        const char* pszWhat;
        int x, w, xs, ws;
        const char* pszExpected;
    } aCases[] = {
        {"copy", 0, 6, 0, 6, "123456"},
        {"reflect by negative source width", 0, 6, 6, -6, "654321"},
        {"reflect by negative destination width", 6, -6, 0, 6, "654321"},
        {"both negative: no reflection", 6, -6, 6, -6, "123456"},
        {"halve: pixel under each centre", 0, 3, 0, 6, "246000"},
        {"double", 0, 6, 0, 3, "112233"},
        {"source starts outside: those pixels stay", 0, 6, -2, 6, "001234"},
        {"destination partly outside", -2, 6, 0, 6, "345600"},
    };
    for (const auto& c : aCases) {
        CSurface src(6, 1), dst(6, 1);
        Paint(src, {"123456"});
        dst.dc.StretchBlt(c.x, 0, c.w, 1, &src.dc, c.xs, 0, c.ws, 1, SRCCOPY);
        EXPECT_EQ(Read(dst)[0], c.pszExpected) << c.pszWhat;
    }
}

TEST(Dc, MirrorInPlaceReadsTheSourceBeforeWriting) {
    // The left half, reflected, over the right half of the same surface, and the
    // same with an overlap that starts the source outside the surface.
    CSurface s(8, 2);
    Paint(s, {"12345678", "87654321"});
    s.dc.StretchBlt(4, 0, 4, 2, &s.dc, 4, 0, -4, 2, SRCCOPY);
    EXPECT_EQ(Read(s), (std::vector<std::string>{"12344321", "87655678"}));

    CSurface t(8, 1);
    Paint(t, {"12345678"});
    const int w = 8, a = 1;
    t.dc.StretchBlt(w / 2 - a, 0, w / 2 + 2 * a, 1, &t.dc, w / 2 - a, 0, -w / 2, 1, SRCCOPY);
    // Six destination pixels (3..8) over four source pixels (-1..2), reflected:
    // pixel 7 reads the column left of the surface and keeps its colour, pixel
    // 8 lies outside.
    EXPECT_EQ(Read(t)[0], "12332218");

    CSurface v(4, 4);
    Paint(v, {"1111", "2222", "3333", "4444"});
    v.dc.StretchBlt(0, 2, 4, 2, &v.dc, 0, 2, 4, -2, SRCCOPY); // top half reflected downwards
    EXPECT_EQ(Read(v), (std::vector<std::string>{"1111", "2222", "2222", "1111"}));
}

TEST(Dc, OverlappingBlitWithinOneSurface) {
    CSurface s(6, 1);
    Paint(s, {"123456"});
    s.dc.BitBlt(1, 0, 5, 1, &s.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(Read(s)[0], "112345");
}

TEST(Dc, ColourAndMonoConversions) {
    // Colour to mono: the source's background colour becomes white, the rest black.
    CSurface colour(4, 1), mono(4, 1, 1);
    colour.dc.SetPixel(0, 0, RGB(10, 20, 30));
    colour.dc.SetPixel(2, 0, RGB(10, 20, 30));
    colour.dc.SetPixel(3, 0, RGB(255, 255, 255));
    colour.dc.SetBkColor(RGB(10, 20, 30));
    mono.dc.BitBlt(0, 0, 4, 1, &colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.dc.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(mono.dc.GetPixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(mono.dc.GetPixel(2, 0), RGB(255, 255, 255));
    EXPECT_EQ(mono.dc.GetPixel(3, 0), RGB(0, 0, 0));

    // Mono to colour: black takes the text colour, white the background colour.
    CSurface out(4, 1);
    out.dc.SetTextColor(RGB(1, 2, 3));
    out.dc.SetBkColor(RGB(200, 100, 50));
    out.dc.BitBlt(0, 0, 4, 1, &mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(out.dc.GetPixel(0, 0), RGB(200, 100, 50));
    EXPECT_EQ(out.dc.GetPixel(1, 0), RGB(1, 2, 3));

    // Solid colours on a mono surface: the nearer of black and white.
    EXPECT_EQ(mono.dc.SetPixel(0, 0, RGB(150, 150, 82)), RGB(0, 0, 0));
    EXPECT_EQ(mono.dc.SetPixel(0, 0, RGB(150, 150, 83)), RGB(255, 255, 255));
}

TEST(Dc, MaskedCopyThroughThreeOperations) {
    // Source where the mask is black, destination where it is white.
    CSurface src(4, 1), dst(4, 1), mask(4, 1, 1);
    Paint(src, {"9999"});
    Paint(dst, {"1234"});
    mask.dc.FillSolidRect(0, 0, 4, 1, RGB(255, 255, 255));
    mask.dc.SetPixel(1, 0, 0);
    mask.dc.SetPixel(2, 0, 0);
    dst.dc.SetBkColor(RGB(255, 255, 255));
    dst.dc.SetTextColor(RGB(0, 0, 0));
    dst.dc.BitBlt(0, 0, 4, 1, &src.dc, 0, 0, SRCINVERT);
    dst.dc.BitBlt(0, 0, 4, 1, &mask.dc, 0, 0, SRCAND);
    dst.dc.BitBlt(0, 0, 4, 1, &src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(Read(dst)[0], "1994");
}

TEST(Dc, PaintsPackedDibsOfEveryDepthWithRowsCountedFromTheBottom) {
    // A 2 x 2 8-bit DIB with a four-colour table, bottom-up.
    CDibBytes dib(sizeof(BITMAPINFOHEADER) + 4 * 4 + 2 * 4);
    BITMAPINFOHEADER bih;
    bih.biWidth = 2;
    bih.biHeight = 2;
    bih.biBitCount = 8;
    bih.biClrUsed = 4;
    std::memcpy(dib.data(), &bih, sizeof bih);
    const BYTE aTable[16] = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
    std::memcpy(dib.data() + 40, aTable, 16);
    BYTE* pRows = dib.data() + 56;
    pRows[0] = 1, pRows[1] = 2; // bottom row: red, green
    pRows[4] = 3, pRows[5] = 0; // top row: blue, black

    CSurface s(2, 2);
    EXPECT_EQ(SetDIBitsToDevice(s.dc, 0, 0, 2, 2, 0, 0, dib), 2);
    EXPECT_EQ(s.dc.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(s.dc.GetPixel(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(s.dc.GetPixel(1, 1), RGB(0, 255, 0));

    // Only the bottom row: source y 0 counts from the bottom.
    CSurface t(2, 1);
    EXPECT_EQ(SetDIBitsToDevice(t.dc, 0, 0, 2, 1, 0, 0, dib), 1);
    EXPECT_EQ(t.dc.GetPixel(0, 0), RGB(255, 0, 0));

    // A damaged DIB paints nothing.
    CDibBytes bad(dib.begin(), dib.begin() + 50);
    EXPECT_EQ(SetDIBitsToDevice(t.dc, 0, 0, 2, 1, 0, 0, bad), 0);
    EXPECT_EQ(StretchDIBits(s.dc, 0, 0, 2, 2, 0, 0, 1, 1, CDibBytes{}, SRCCOPY), 0);
}
