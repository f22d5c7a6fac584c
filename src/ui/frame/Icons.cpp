/*
 * Draws every icon in code with QPainter. Each icon is a drawing routine picked by command id and
 * rendered by MakeIcon onto transparent 24, 48 and 72 pixel pixmaps, all gathered into one QIcon.
 * DrawingOf maps an id to its routine, and the routines share small helpers for a lightning bolt,
 * arrows, a small landscape picture and a magnifier. All coordinates are written on a 24 x 24
 * grid; MakeIcon scales the painter to each size. ProgramIcon goes through the same MakeIcon with
 * a drawing of its own.
 */
#include "Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>
#include <functional>

namespace frame {

namespace {

using Draw = std::function<void(QPainter&)>;

// Shared colours: INK outlines most shapes, and the others fill parts of several icons.
const QColor INK(40, 44, 52);
const QColor ACCENT(230, 140, 20);
const QColor BLUE(40, 110, 200);
const QColor RED(200, 40, 40);
const QColor GREEN(40, 150, 70);

// Draws on a 24 x 24 grid at 1x, 2x and 3x so the icon stays sharp.
QIcon MakeIcon(const Draw& draw) {
    QIcon icon;
    // Each pixmap is added to the same QIcon, which picks the size matching the screen's pixel
    // ratio when it is shown.
    for (int scale : {1, 2, 3}) {
        QPixmap pm(24 * scale, 24 * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The painter is scaled instead of the coordinates, so each drawing is written once for
        // the 24 grid. At scale 3, a point at 12 lands on pixel 36.
        p.scale(scale, scale);
        draw(p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// Round caps and joins keep line ends soft. The default width of 1.6 grid units is 4.8 pixels at
// 3x.
QPen Pen(const QColor& c, double w = 1.6) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws the bolt polygon shifted by dx and scaled by s about the grid centre (12, 12): move to the
// centre, scale, move back. So s = 0.85 shrinks it toward the middle, not toward the top-left
// corner. The save and restore keep these transforms out of later drawing.
void Bolt(QPainter& p, double dx, double s, const QColor& c) {
    QPolygonF bolt;
    bolt << QPointF(13, 2) << QPointF(5, 13) << QPointF(11, 13) << QPointF(9, 22) << QPointF(18, 9)
         << QPointF(12, 9) << QPointF(15, 2);
    p.save();
    p.translate(dx, 0);
    p.translate(12, 12);
    p.scale(s, s);
    p.translate(-12, -12);
    p.setPen(Pen(INK, 1.0));
    p.setBrush(c);
    p.drawPolygon(bolt);
    p.restore();
}

// Draws a horizontal shaft between x 6 and 18 with a two-stroke head at x1. For bLeft the head is
// at 6 and d = +5 sends its strokes back to the right; otherwise the head is at 18 and they go
// left. bBar adds an upright bar just past the head, at x 4 or 20.
void Arrow(QPainter& p, bool bLeft, bool bBar) {
    p.setPen(Pen(INK, 2.2));
    const double x0 = bLeft ? 18 : 6, x1 = bLeft ? 6 : 18;
    p.drawLine(QPointF(x0, 12), QPointF(x1, 12));
    const double d = bLeft ? 5 : -5;
    p.drawLine(QPointF(x1, 12), QPointF(x1 + d, 7));
    p.drawLine(QPointF(x1, 12), QPointF(x1 + d, 17));
    if (bBar) p.drawLine(QPointF(bLeft ? 4 : 20, 5), QPointF(bLeft ? 4 : 20, 19));
}

// Draws a sky rectangle, a green hill and a sun dot, all placed by fractions of r so the same
// scene fits any rectangle. The hill runs from the bottom-left through three points to the
// bottom-right, and the pen is off while it is filled, so it has no outline.
void Picture(QPainter& p, const QRectF& r) {
    p.setPen(Pen(INK, 1.2));
    p.setBrush(QColor(170, 210, 240));
    p.drawRect(r);
    QPolygonF hill;
    hill << QPointF(r.left(), r.bottom())
         << QPointF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45)
         << QPointF(r.left() + r.width() * 0.65, r.top() + r.height() * 0.7)
         << QPointF(r.right(), r.top() + r.height() * 0.35) << QPointF(r.right(), r.bottom());
    // The pen stays off for the sun dot as well. The next helper call sets its own pen.
    p.setPen(Qt::NoPen);
    p.setBrush(GREEN);
    p.drawPolygon(hill);
    p.setBrush(ACCENT);
    p.drawEllipse(QPointF(r.left() + r.width() * 0.25, r.top() + r.height() * 0.3), 1.8, 1.8);
}

// Draws a lens with a handle. iSign 0 adds no sign, a negative iSign adds only the bar (minus),
// and a positive iSign adds the bar and the upright (plus).
void Magnifier(QPainter& p, int iSign) {
    p.setPen(Pen(INK, 2.0));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(Pen(INK, 1.8));
    if (iSign != 0) p.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (iSign > 0) p.drawLine(QPointF(10, 7), QPointF(10, 13));
}

// Returns a drawing routine for a command id. An id not listed falls to the plain square at the
// end. None of the routines capture anything, so MakeIcon can call the returned function as often
// as it likes.
Draw DrawingOf(int iId) {
    switch (iId) {
    case 32782: // open
        return [](QPainter& p) {
            p.setPen(Pen(INK, 1.2));
            p.setBrush(QColor(240, 200, 90));
            p.drawPolygon(QPolygonF() << QPointF(2, 7) << QPointF(9, 7) << QPointF(11, 9)
                                      << QPointF(21, 9) << QPointF(21, 20) << QPointF(2, 20));
            p.setBrush(QColor(250, 220, 120));
            p.drawPolygon(QPolygonF() << QPointF(4, 12) << QPointF(23, 12) << QPointF(20, 20)
                                      << QPointF(2, 20));
        };
    case 57603: // save
        return [](QPainter& p) {
            p.setPen(Pen(INK, 1.2));
            p.setBrush(BLUE);
            p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 3, 10, 7));
            p.setBrush(QColor(220, 220, 220));
            p.drawRect(QRectF(6, 14, 12, 7));
        };
    case 57607: // print
        return [](QPainter& p) {
            p.setPen(Pen(INK, 1.2));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 3, 10, 7));
            p.setBrush(QColor(150, 155, 165));
            p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 15, 10, 7));
        };
    case 57634: // copy
        return [](QPainter& p) {
            p.setPen(Pen(INK, 1.2));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 3, 11, 13));
            Picture(p, QRectF(9, 8, 12, 13));
        };
    case 57637: // paste
        return [](QPainter& p) {
            p.setPen(Pen(INK, 1.2));
            p.setBrush(QColor(190, 140, 80));
            p.drawRoundedRect(QRectF(3, 4, 14, 17), 2, 2);
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(7, 2, 6, 4));
            Picture(p, QRectF(10, 10, 12, 11));
        };
    case 32788: // choose effect: a palette
        return [](QPainter& p) {
            p.setPen(Pen(INK, 1.2));
            p.setBrush(QColor(235, 205, 160));
            QPainterPath path;
            path.addEllipse(QRectF(2, 4, 20, 16));
            QPainterPath hole;
            hole.addEllipse(QRectF(13, 13, 4, 4));
            // Taking the small ellipse out of the palette path leaves a real hole, which shows
            // through as transparency rather than being painted over.
            p.drawPath(path.subtracted(hole));
            const QColor colours[] = {RED, BLUE, GREEN, ACCENT};
            const QPointF at[] = {{7, 9}, {12, 7}, {17, 9}, {7, 14}};
            for (int i = 0; i < 4; ++i) {
                p.setBrush(colours[i]);
                p.drawEllipse(at[i], 2, 2);
            }
        };
    case 32769:
        return [](QPainter& p) { Bolt(p, 0, 1.0, ACCENT); }; // wizard
    case 32853:                                              // multiple images
        return [](QPainter& p) {
            // Two bolts, 4 units left and right of centre at 0.85 size, overlap as a pair.
            Bolt(p, -4, 0.85, ACCENT);
            Bolt(p, 4, 0.85, QColor(250, 200, 60));
        };
    case 32857: // magic framer
        return [](QPainter& p) {
            p.setPen(Pen(INK, 1.0));
            p.setBrush(QColor(180, 120, 60));
            p.drawRect(QRectF(2, 3, 20, 18));
            Picture(p, QRectF(6, 7, 12, 10));
        };
    case 32780: // variations: one picture, three tones
        return [](QPainter& p) {
            const QColor tones[] = {QColor(230, 120, 120), QColor(120, 200, 130),
                                    QColor(120, 150, 230)};
            for (int i = 0; i < 3; ++i) {
                p.setPen(Pen(INK, 1.0));
                p.setBrush(tones[i]);
                // Each square sits 5 units further down and right than the one before, so the
                // three overlap like a stack, the last one on top.
                p.drawRect(QRectF(2 + i * 5, 2 + i * 5, 12, 12));
            }
        };
    case 32781: // effect settings: sliders
        return [](QPainter& p) {
            p.setPen(Pen(INK, 1.6));
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(3, 6 + i * 6), QPointF(21, 6 + i * 6));
            p.setBrush(BLUE);
            const double knobs[] = {8, 16, 11};
            for (int i = 0; i < 3; ++i)
                p.drawRoundedRect(QRectF(knobs[i] - 2.5, 3.5 + i * 6, 5, 5), 1, 1);
        };
    case 32843: // vignette
        return [](QPainter& p) {
            // The gradient runs from a light centre to a dark edge at radius 11, which darkens the
            // corners of the frame.
            QRadialGradient g(QPointF(12, 12), 11);
            g.setColorAt(0.0, QColor(255, 240, 200));
            g.setColorAt(0.6, QColor(240, 170, 90));
            g.setColorAt(1.0, QColor(60, 40, 30));
            p.setPen(Pen(INK, 1.0));
            p.setBrush(g);
            p.drawRect(QRectF(2, 3, 20, 18));
        };
    case 32770: // internal copy-paste: two pictures and an arrow
        return [](QPainter& p) {
            Picture(p, QRectF(2, 2, 11, 9));
            Picture(p, QRectF(11, 13, 11, 9));
            p.setPen(Pen(INK, 1.6));
            p.drawLine(QPointF(7, 13), QPointF(7, 18));
            p.drawLine(QPointF(7, 18), QPointF(10, 18));
        };
    case 32792: // stop
        return [](QPainter& p) {
            QPolygonF oct;
            for (int i = 0; i < 8; ++i) {
                // Corners at 22.5 + 45 * i degrees give flat edges at the top, bottom and sides,
                // on a radius of 10 around (12, 12).
                const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
                oct << QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a));
            }
            p.setPen(Pen(QColor(120, 0, 0), 1.0));
            p.setBrush(RED);
            p.drawPolygon(oct);
            p.setPen(Pen(Qt::white, 2.4));
            p.drawLine(QPointF(8, 12), QPointF(16, 12));
        };
    case 32803: // original
        return [](QPainter& p) {
            Picture(p, QRectF(3, 4, 18, 16));
            p.setPen(Pen(Qt::white, 2.6));
            p.drawText(QRectF(3, 4, 18, 16), Qt::AlignCenter, "O");
        };
    case 32773:
        return [](QPainter& p) { Arrow(p, true, false); };
    case 32774:
        return [](QPainter& p) { Arrow(p, false, false); };
    case 32801:
        return [](QPainter& p) { Arrow(p, false, true); };
    case 32771: // overview: a strip of cells
        return [](QPainter& p) {
            for (int i = 0; i < 3; ++i)
                Picture(p, QRectF(1.5 + i * 7.5, 7, 6, 10));
        };
    case 32806:
        return [](QPainter& p) { Magnifier(p, 1); };
    case 32807:
        return [](QPainter& p) { Magnifier(p, -1); };
    case 32811: // normal size
        return [](QPainter& p) {
            Magnifier(p, 0);
            QFont f = p.font();
            f.setPixelSize(7);
            f.setBold(true);
            p.setFont(f);
            p.setPen(INK);
            p.drawText(QRectF(4, 4, 12, 12), Qt::AlignCenter, "1:1");
        };
    case 32786: // quality: a star
        return [](QPainter& p) {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                // The ten points alternate between radius 10 (tips) and 4.5 (notches), 36 degrees
                // apart. Starting at -90 degrees, with y growing downward, puts the first tip
                // straight up; the centre at y 12.5 nudges the star down half a unit.
                const double r = i % 2 ? 4.5 : 10.0, a = (-90.0 + 36.0 * i) * M_PI / 180.0;
                star << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
            }
            p.setPen(Pen(INK, 1.0));
            p.setBrush(QColor(250, 210, 60));
            p.drawPolygon(star);
        };
    default:
        return [](QPainter& p) {
            p.setPen(Pen(INK, 1.2));
            p.drawRect(QRectF(4, 4, 16, 16));
        };
    }
}

} // namespace

// Builds a new icon on every call, drawing all three sizes each time.
QIcon CommandIcon(int iId) {
    return MakeIcon(DrawingOf(iId));
}

QIcon ProgramIcon() {
    return MakeIcon([](QPainter& p) {
        // The gradient runs corner to corner across the 24 grid, under a bolt at 0.9 size.
        QLinearGradient g(0, 0, 24, 24);
        g.setColorAt(0, QColor(90, 60, 200));
        g.setColorAt(1, QColor(230, 80, 120));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(1, 1, 22, 22), 5, 5);
        Bolt(p, 0, 0.9, QColor(255, 220, 80));
    });
}

} // namespace frame
