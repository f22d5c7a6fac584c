// Draws a sheet of every kind of shape, pen and text the raster layer knows
// into a PNG, for a person to look at: drawing-sheet OUT.png
#include "imaging/DADC.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace gdi;

// Exits with 2 on a wrong argument count; otherwise it draws everything onto one sheet and returns
// 0 if writing argv[1] succeeds, 1 if it fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawing-sheet OUT.png\n");
        return 2;
    }
    // All drawing goes through this one CDC, so pen, brush, font, mode and clip selections carry
    // over from row to row until they are replaced.
    CDADC sheet(900, 640, RGB(250, 248, 240));
    CDC& dc = *sheet.GetDC();

    // Row 1: rectangles, rounded rectangles, ellipses with thin, wide and null pens.
    int x = 20;
    // Each pen width gets a group of three shapes 250 pixels wide. x grows by 290, so the groups
    // start at 20, 310 and 600.
    for (int w : {1, 4, 9}) {
        dc.SelectPen({PS_SOLID, w, RGB(20, 40, 120)});
        dc.SelectBrush({EBrushStyle::Solid, RGB(250, 200, 80)});
        dc.Rectangle(x, 20, x + 70, 80);
        dc.RoundRect(x + 80, 20, x + 150, 80, 30, 20);
        dc.Ellipse(x + 160, 20, x + 250, 80);
        x += 290;
    }
    // With the null pen only the brush paints, which shows the bare interior. The ellipses below
    // have boxes 40, 1 and 0 pixels wide.
    dc.SelectPen(StockPen(NULL_PEN));
    dc.SelectBrush({EBrushStyle::Solid, RGB(60, 160, 90)});
    dc.Ellipse(20, 100, 60, 140);
    dc.Ellipse(70, 100, 71, 140); // one pixel wide
    dc.Ellipse(80, 100, 80, 140); // empty

    // Row 2: wide strokes of every direction with round caps and joins, thin lines.
    for (int i = 0; i < 12; ++i) {
        // a runs from 0 to 11π/12 in steps of π/12, so the twelve spokes fan over the upper half.
        // y is subtracted because it grows downwards. The pen widens from 1 to 12 while the colour
        // goes from (200,30,0) to (35,30,165).
        const double a = i * 3.14159265359 / 12;
        const int cx = 200, cy = 200;
        dc.SelectPen({PS_SOLID, 1 + i, RGB(200 - 15 * i, 30, 15 * i)});
        dc.MoveTo(cx, cy);
        dc.LineTo(cx + int(90 * std::cos(a)), cy - int(90 * std::sin(a)));
    }
    // A zero width draws a one-pixel line, as the LineTo case in the shapes test pins. 24 steps of
    // 0.2618 radians cover about a full turn (24 × 0.2618 ≈ 6.28).
    dc.SelectPen({PS_SOLID, 0, RGB(0, 0, 0)});
    for (int i = 0; i < 24; ++i) {
        dc.MoveTo(420, 200);
        dc.LineTo(420 + int(90 * std::cos(i * 0.2618)), 200 - int(90 * std::sin(i * 0.2618)));
    }
    const POINT zig[] = {{540, 260}, {580, 130}, {620, 260}, {660, 130}, {700, 260}};
    dc.SelectPen({PS_SOLID, 12, RGB(120, 40, 160)});
    dc.Polyline(zig, 5);

    // Row 3: a star filled both ways, Béziers, arcs.
    const POINT star[] = {{100, 300}, {130, 420}, {40, 340}, {160, 340}, {70, 420}};
    // The same pentagram is filled twice. With ALTERNATE the inner pentagon is crossed twice and
    // stays empty; with WINDING it is filled. star2 is the copy shifted 150 pixels right.
    dc.SelectPen({PS_SOLID, 2, RGB(0, 0, 0)});
    dc.SelectBrush({EBrushStyle::Solid, RGB(230, 80, 80)});
    dc.SetPolyFillMode(ALTERNATE);
    dc.Polygon(star, 5);
    POINT star2[5];
    for (int i = 0; i < 5; ++i)
        star2[i] = {star[i].x + 150, star[i].y};
    dc.SetPolyFillMode(WINDING);
    dc.Polygon(star2, 5);
    // Seven points make two cubic segments: the start point, then three points per segment (1 + 2
    // × 3).
    const POINT bez[] = {{360, 420}, {380, 280}, {480, 480}, {520, 300},
                         {540, 240}, {600, 460}, {640, 320}};
    dc.SelectPen({PS_SOLID, 6, RGB(30, 120, 200)});
    dc.PolyBezier(bez, 7);
    // Four equal points with a wide pen give a round dot rather than nothing.
    const POINT dot[] = {{680, 330}, {680, 330}, {680, 330}, {680, 330}};
    dc.SelectPen({PS_SOLID, 20, RGB(200, 30, 30)});
    dc.PolyBezier(dot, 4);
    dc.SelectPen({PS_SOLID, 5, RGB(0, 130, 0)});
    // Arcs run counter-clockwise from the start radial to the end radial. From the top-right
    // corner to the bottom-left one this is the upper-left half. The thin arc below goes from the
    // left to the right point of a box centred at (790,355), so it draws the lower half.
    dc.Arc(720, 290, 860, 420, 860, 290, 720, 420);
    dc.SelectPen({PS_SOLID, 1, RGB(0, 0, 0)});
    dc.Arc(740, 310, 840, 400, 740, 355, 840, 355);

    // Row 4: a mask with shapes, used to copy a colour pattern onto the sheet.
    auto pMask = CBitmap::Create(300, 150, 1);
    // The one-bit mask is white background with every shape and the text in black. The transparent
    // mode keeps the text from painting its cell.
    CDC mask;
    mask.SelectBitmap(pMask.get());
    mask.FillSolidRect(0, 0, 300, 150, RGB(255, 255, 255));
    mask.SelectPen(StockPen(NULL_PEN));
    mask.SelectBrush({EBrushStyle::Solid, RGB(0, 0, 0)});
    mask.Ellipse(10, 10, 140, 140);
    mask.SelectPen({PS_SOLID, 10, RGB(0, 0, 0)});
    mask.MoveTo(160, 20);
    mask.LineTo(290, 130);
    LOGFONT lf;
    lf.lfHeight = -40;
    std::strcpy(lf.lfFaceName, "Arial");
    mask.SelectFont(CFont::CreateFontIndirect(lf));
    mask.SetBkMode(TRANSPARENT);
    mask.SetTextColor(RGB(0, 0, 0));
    mask.TextOut(150, 60, "Mask", 4);
    CDADC stripes(300, 150, RGB(0, 0, 0));
    for (int i = 0; i < 300; i += 10)
        stripes.GetDC()->FillSolidRect(i, 0, 5, 150, RGB(255, 140, 0));
    // The background and text colours set how the one-bit mask's white and black map onto the
    // colour sheet. XOR-ing the stripes in, AND-ing with the mask and XOR-ing them out again
    // cancels wherever the mask is white. Where the mask is black, the AND clears the pixel and
    // the second XOR leaves the stripe colour, so the stripes show only through the mask's shapes.
    dc.SetBkColor(RGB(255, 255, 255));
    dc.SetTextColor(RGB(0, 0, 0));
    dc.BitBlt(20, 470, 300, 150, stripes.GetDC(), 0, 0, SRCINVERT);
    dc.BitBlt(20, 470, 300, 150, &mask, 0, 0, SRCAND);
    dc.BitBlt(20, 470, 300, 150, stripes.GetDC(), 0, 0, SRCINVERT);

    // Text: sizes, weights, rotation, opaque boxes, clipping to an ellipse.
    const struct {
        int iHeight, iEscapement, iWeight;
        bool bItalic, bUnderline;
        const char* pszFace;
        const char* pszText;
    } aTexts[] = {{-14, 0, 0, false, false, "Arial", "Arial 14, normal"},
                  {-22, 0, 700, false, false, "Times New Roman", "Times 22 bold"},
                  {-22, 0, 0, true, true, "Courier New", "Courier italic underlined"},
                  {30, 0, 0, false, false, "NoSuchFace", "Missing face falls back"},
                  {-20, 300, 0, false, false, "Arial", "Turned 30 degrees"},
                  {-18, 900, 0, false, false, "Arial", "Upwards"},
                  {-18, 0, 0, false, false, "Arial", "UTF-8: caf\xc3\xa9 \xe2\x82\xac 5"},
                  {-18, 0, 0, false, false, "Arial", "Windows-1252: caf\xe9 \x80 5"}};
    // Unrotated texts stack 30 pixels apart from y = 440 in opaque boxes. Escapement is in tenths
    // of a degree. The turned texts are transparent, are placed at fixed points near the bottom so
    // they rise into free space, and do not advance y.
    int y = 440;
    for (const auto& t : aTexts) {
        LOGFONT f;
        f.lfHeight = t.iHeight;
        f.lfEscapement = t.iEscapement;
        f.lfWeight = t.iWeight;
        f.lfItalic = t.bItalic;
        f.lfUnderline = t.bUnderline;
        std::strcpy(f.lfFaceName, t.pszFace);
        dc.SelectFont(CFont::CreateFontIndirect(f));
        dc.SetBkMode(t.iEscapement ? TRANSPARENT : OPAQUE);
        dc.SetBkColor(RGB(220, 230, 255));
        dc.SetTextColor(RGB(10, 10, 10));
        int xt = 360, yt = y;
        if (t.iEscapement == 900) xt = 860, yt = 630;
        if (t.iEscapement == 300) xt = 560, yt = 625;
        dc.TextOut(xt, yt, t.pszText, static_cast<int>(std::strlen(t.pszText)));
        if (!t.iEscapement) y += 30;
    }
    // The rectangle covers the whole elliptical clip, so only an ellipse gets painted. Selecting
    // nullptr afterwards lifts the clip.
    const CRgn clip = CreateEllipticRgn(700, 440, 880, 520);
    dc.SelectClipRgn(&clip);
    dc.SelectBrush({EBrushStyle::Solid, RGB(90, 90, 200)});
    dc.SelectPen(StockPen(NULL_PEN));
    dc.Rectangle(600, 400, 900, 600);
    dc.SelectClipRgn(nullptr);

    return sheet.WriteImageFile(argv[1]) ? 0 : 1;
}
