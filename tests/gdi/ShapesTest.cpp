// The pixel conventions of lines and shapes, pinned by small pictures: '#' is
// the pen, 'o' the brush, '.' the untouched background.
#include "gdi/Dc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace gdi;

namespace {

constexpr COLORREF PEN = RGB(0, 0, 0);
constexpr COLORREF BRUSH = RGB(128, 128, 128);
constexpr COLORREF PAPER = RGB(255, 255, 255);

using Picture = std::vector<std::string>;

// Renders fnDraw on a fresh 24-bit surface and turns each pixel into a character. Any colour other
// than the three constants becomes '?', so blended or mixed pixels make a picture fail to match.
Picture Draw(int w, int h, int iPenWidth, bool bNullPen, const std::function<void(CDC&)>& fnDraw) {
    auto pBm = CBitmap::Create(w, h, 24);
    CDC dc;
    dc.SelectBitmap(pBm.get());
    dc.FillSolidRect(0, 0, w, h, PAPER);
    dc.SelectPen(bNullPen ? StockPen(NULL_PEN) : CPen{PS_SOLID, iPenWidth, PEN});
    dc.SelectBrush({EBrushStyle::Solid, BRUSH});
    fnDraw(dc);
    Picture v;
    for (int y = 0; y < h; ++y) {
        std::string s;
        for (int x = 0; x < w; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            s += c == PEN ? '#' : c == BRUSH ? 'o' : c == PAPER ? '.' : '?';
        }
        v.push_back(s);
    }
    return v;
}

// Starting and ending each row with a newline makes a failed EXPECT_EQ print the pictures as
// grids.
std::string Show(const Picture& p) {
    std::string s = "\n";
    for (const auto& row : p)
        s += row + "\n";
    return s;
}

} // namespace

// Most cases use a 1-pixel pen. The null-pen cases show that the filled area without an outline
// loses the right column and bottom row. Rectangle(1,1,5,4) inks columns 1–4 and rows 1–3. In the
// shallow line from (0,0) to (6,2), column x gets row round(x/3): columns 0–1 row 0, 2–4 row 1, 5
// row 2.
TEST(Shapes, PixelConventions) {
    struct {
        const char* pszWhat;
        int w, h, iPen;
        bool bNullPen;
        std::function<void(CDC&)> fn;
        Picture expected;
    } aCases[] = {
        {"Rectangle(1,1,5,4): the pen inside the rectangle, right and bottom left out",
         7,
         5,
         1,
         false,
         [](CDC& dc) { dc.Rectangle(1, 1, 5, 4); },
         {".......", ".####..", ".#oo#..", ".####..", "......."}},
        {"the same with the null pen is one pixel smaller",
         7,
         5,
         1,
         true,
         [](CDC& dc) { dc.Rectangle(1, 1, 5, 4); },
         {".......", ".ooo...", ".ooo...", ".......", "......."}},
        {"a reversed rectangle is the same rectangle",
         7,
         5,
         1,
         false,
         [](CDC& dc) { dc.Rectangle(5, 4, 1, 1); },
         {".......", ".####..", ".#oo#..", ".####..", "......."}},
        {"LineTo leaves out its end point",
         6,
         3,
         0,
         false,
         [](CDC& dc) { dc.MoveTo(1, 1), dc.LineTo(5, 1); },
         {"......", ".####.", "......"}},
        {"a shallow line: one pixel per column, halves rounding down",
         6,
         3,
         1,
         false,
         [](CDC& dc) { dc.MoveTo(0, 0), dc.LineTo(6, 2); },
         {"##....", "..###.", ".....#"}},
        {"a steep line: one pixel per row",
         3,
         5,
         1,
         false,
         [](CDC& dc) { dc.MoveTo(0, 0), dc.LineTo(2, 5); },
         {"#..", "#..", ".#.", ".#.", "..#"}},
        {"Polygon: the pen closes the outline and covers the last row and column",
         6,
         6,
         1,
         false,
         [](CDC& dc) {
             const POINT p[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
             dc.Polygon(p, 4);
         },
         {"......", ".####.", ".#oo#.", ".#oo#.", ".####.", "......"}},
        {"Ellipse in an odd box",
         7,
         7,
         1,
         false,
         [](CDC& dc) { dc.Ellipse(1, 1, 6, 6); },
         {".......", "..###..", ".#ooo#.", ".#ooo#.", ".#ooo#.", "..###..", "......."}},
        {"Ellipse in an even box",
         6,
         6,
         1,
         false,
         [](CDC& dc) { dc.Ellipse(1, 1, 5, 5); },
         {"......", "..##..", ".#oo#.", ".#oo#.", "..##..", "......"}},
        {"Ellipse with the null pen: one pixel smaller",
         7,
         7,
         1,
         true,
         [](CDC& dc) { dc.Ellipse(1, 1, 6, 6); },
         {".......", "..oo...", ".oooo..", ".oooo..", "..oo...", ".......", "......."}},
        {"a wide pen is centred on the outline; even widths add the extra pixel up and left",
         7,
         6,
         2,
         false,
         [](CDC& dc) { dc.MoveTo(1, 3), dc.LineTo(5, 3); },
         {".......", ".......", ".####..", "######.", ".......", "......."}},
        {"a wide-pen Bezier with all points equal is a round dot",
         7,
         7,
         5,
         false,
         [](CDC& dc) {
             const POINT p[] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
             dc.PolyBezier(p, 4);
         },
         {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."}},
        {"a thin-pen Bezier with all points equal draws nothing",
         3,
         3,
         1,
         false,
         [](CDC& dc) {
             const POINT p[] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
             dc.PolyBezier(p, 4);
         },
         {"...", "...", "..."}},
        {"FrameRect and FillRect cover [left, right) x [top, bottom)",
         6,
         4,
         1,
         false,
         [](CDC& dc) {
             dc.FillRect({2, 1, 4, 3}, {EBrushStyle::Solid, BRUSH});
             dc.FrameRect({0, 0, 6, 4}, {EBrushStyle::Solid, PEN});
         },
         {"######", "#.oo.#", "#.oo.#", "######"}},
    };
    // pszWhat names the failing case, since all cases share one loop.
    for (const auto& c : aCases)
        EXPECT_EQ(Show(Draw(c.w, c.h, c.iPen, c.bNullPen, c.fn)), Show(c.expected)) << c.pszWhat;
}

// Point [11][10] is row 11, column 10, inside the inner pentagon that the two fill modes treat
// differently. The null pen keeps outline pixels away from it.
TEST(Shapes, AlternateAndWindingFillOfASelfIntersectingStar) {
    const POINT star[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
    auto centre = [&](int iMode) {
        return Draw(21, 21, 1, true, [&](CDC& dc) {
            dc.SetPolyFillMode(iMode);
            dc.Polygon(star, 5);
        })[11][10];
    };
    EXPECT_EQ(centre(ALTERNATE), '.'); // the pentagon in the middle is crossed twice
    EXPECT_EQ(centre(WINDING), 'o');
}

// The box is 0..11 with its centre near (5,5). Start (10,5) is to the right and end (0,5) to the
// left, so counter-clockwise travel passes through row 0 and never reaches row 10.
TEST(Shapes, ArcRunsCounterClockwiseFromStartToEnd) {
    // From the right point to the left point counter-clockwise: the top half.
    const Picture p = Draw(11, 11, 1, false, [](CDC& dc) { dc.Arc(0, 0, 11, 11, 10, 5, 0, 5); });
    EXPECT_NE(p[0].find('#'), std::string::npos);
    EXPECT_EQ(p[10].find('#'), std::string::npos);
}

TEST(Shapes, FarCoordinatesAndDegenerateShapesStayInside) {
    // Nothing here may write outside the 8 x 8 surface or take long.
    const auto t0 = std::chrono::steady_clock::now();
    // The wide-pen shapes include a zero-width rectangle and a three-point polygon collapsed to
    // one point. Only row 4 is checked: it must be fully inked by the thin horizontal line that
    // spans far beyond both edges.
    const Picture p = Draw(8, 8, 3, false, [](CDC& dc) {
        dc.MoveTo(-10000000, -10000000);
        dc.LineTo(10000000, 10000000);
        dc.Ellipse(-10000000, -10000000, 10000000, 10000000);
        dc.Rectangle(3, 3, 3, 7);
        const POINT same[] = {{2, 2}, {2, 2}, {2, 2}};
        dc.Polygon(same, 3);
        dc.SelectPen({PS_SOLID, 1, PEN});
        dc.MoveTo(-10000000, 4);
        dc.LineTo(10000000, 4);
    });
    EXPECT_EQ(p[4], "########");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

TEST(Shapes, ClipRegionAndMonoMask) {
    // On a one-bit surface GetPixel returns 0 for a black pixel. The rectangle runs past both
    // sides of the surface, but the clip [2,7) limits it to columns 2–6.
    auto pMask = CBitmap::Create(9, 5, 1);
    CDC dc;
    dc.SelectBitmap(pMask.get());
    dc.FillSolidRect(0, 0, 9, 5, RGB(255, 255, 255));
    const CRgn clip = CreateRectRgn(2, 0, 7, 5);
    dc.SelectClipRgn(&clip);
    dc.SelectPen(StockPen(NULL_PEN));
    dc.SelectBrush({EBrushStyle::Solid, RGB(0, 0, 0)});
    dc.Rectangle(0, 1, 10, 4);
    dc.SelectClipRgn(nullptr);
    std::string row;
    for (int x = 0; x < 9; ++x)
        row += dc.GetPixel(x, 2) == 0 ? '#' : '.';
    EXPECT_EQ(row, "..#####..");

    // Save and restore bring back the clip, pen and colours.
    const int iLevel = dc.SaveDC();
    dc.SelectClipRgn(&clip);
    dc.SetTextColor(RGB(1, 2, 3));
    EXPECT_TRUE(dc.RestoreDC(iLevel));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_NE(dc.GetPixel(0, 0), CLR_INVALID);
    EXPECT_FALSE(dc.RestoreDC(5));
}

TEST(Shapes, XorPenDrawsEachPixelOnce) {
    // A polyline with a mix mode: shared vertices must not cancel out.
    const Picture p = Draw(6, 6, 1, false, [](CDC& dc) {
        // With a black pen on white, NOTXORPEN gives black, but drawing the same pixel twice turns
        // it back to white. The corner (4,1) shared by both segments must therefore stay '#'. Row
        // 3 shows only column 4 because the final end point (4,4) is left out.
        dc.SetROP2(R2_NOTXORPEN);
        const POINT pts[] = {{1, 1}, {4, 1}, {4, 4}};
        dc.Polyline(pts, 3);
    });
    EXPECT_EQ(p[1], ".####.");
    EXPECT_EQ(p[3], "....#.");
}

TEST(Shapes, EllipseRingsMatchEllipsesDrawnInOrder) {
    // Concentric and scattered rings, wide and thin pens, with and without a
    // clip region: the row-by-row drawing equals the ellipses one by one.
    std::uint32_t uState = 12345;
    // A fixed-seed linear congruential generator makes every run produce the same cases. next(n)
    // takes the bits above the lowest eight, modulo n.
    auto next = [&uState](int n) {
        uState = uState * 1103515245u + 12345u;
        return static_cast<int>((uState >> 8) % std::uint32_t(n));
    };
    for (int iCase = 0; iCase < 12; ++iCase) {
        // Odd cases use circles, every third ring's box is one pixel wider to mix odd and even
        // widths, and every third case adds an elliptical clip. A zero radius gives degenerate
        // boxes.
        const int w = 20 + next(60), h = 20 + next(60), iPen = 1 + next(5);
        std::vector<CEllipseRing> vRings;
        const int nRings = 1 + next(30);
        for (int i = 0; i < nRings; ++i) {
            const int cx = next(w), cy = next(h), rx = next(40), ry = iCase % 2 ? rx : next(40);
            vRings.push_back({{cx - rx, cy - ry, cx + rx + (i % 3 == 0), cy + ry},
                              RGB(next(256), next(256), next(256))});
        }
        // Both branches read the same vRings, so the comparison depends only on the generated
        // rings. The reference draws outlines only with a null brush, one ellipse after another,
        // and the two results are compared byte for byte.
        auto draw = [&](bool bRows) {
            auto pBm = CBitmap::Create(w, h, 24);
            CDC dc;
            dc.SelectBitmap(pBm.get());
            dc.FillSolidRect(0, 0, w, h, RGB(1, 2, 3));
            const CRgn clip = CreateEllipticRgn(2, 3, w - 1, h - 4);
            if (iCase % 3 == 0) dc.SelectClipRgn(&clip);
            if (bRows) {
                DrawEllipseRings(dc, vRings, iPen);
            } else {
                dc.SelectBrush(StockBrush(NULL_BRUSH));
                for (const CEllipseRing& r : vRings) {
                    dc.SelectPen({PS_SOLID, iPen, r.col});
                    dc.Ellipse(r.rc.left, r.rc.top, r.rc.right, r.rc.bottom);
                }
            }
            return std::vector<std::uint8_t>(pBm->Bits(), pBm->Bits() + pBm->ImageBytes());
        };
        EXPECT_EQ(draw(true), draw(false)) << "case " << iCase;
    }
}
