/*
 * Paints every dialog picture at run time with QPainter: the program icon, the splash image and
 * the hint pictures DialogPicture picks by number. Most hint pictures come from KeyAndDrawing,
 * which lays keycaps down the left of a canvas measured in units scaled by SCALE and hands the
 * remaining area to a lambda built from the small helpers. Each helper that changes pen, brush,
 * font or clip saves and restores the painter, so helpers combine freely. CPicturePane shows one
 * pixmap centred on white, shrunk when too large.
 */
#include "Pictures.h"

#include "imaging/DADC.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstring>

namespace ui {

namespace {

// Outline and text colour shared by all the drawings.
constexpr QColor INK(40, 40, 48);
// The pictures are drawn on a grid of this many pixels a unit, large enough
// to read in the dialogs' picture frames.
constexpr double SCALE = 1.5;

// A keyboard key with its label.
void KeyCap(QPainter& p, const QRectF& rc, const QString& szText) {
    p.save();
    p.setPen(QPen(INK, 1.5));
    p.setBrush(QColor(150, 150, 160));
    p.drawRoundedRect(rc, 6, 6);
    QLinearGradient g(rc.topLeft(), rc.bottomLeft());
    g.setColorAt(0, QColor(252, 252, 252));
    g.setColorAt(1, QColor(214, 214, 222));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    // The face is inset 4 at the sides, 3 at the top and 7 at the bottom, so the grey body shows
    // as a deeper lower edge.
    p.drawRoundedRect(rc.adjusted(4, 3, -4, -7), 4, 4);
    QFont font = p.font();
    font.setBold(true);
    // Text size follows key height: on a 52-unit key "F7" gets int(52 × 0.38) = 19 units, and
    // "Ctrl", being over three characters, gets int(52 × 0.26) = 13.
    font.setPixelSize(int(rc.height() * (szText.size() > 3 ? 0.26 : 0.38)));
    p.setFont(font);
    p.setPen(INK);
    p.drawText(rc.adjusted(4, 3, -4, -7), Qt::AlignCenter, szText);
    p.restore();
}

// A button of the toolbar, raised, with whatever fn draws on it.
template <typename F> void ToolButton(QPainter& p, const QRectF& rc, F fn) {
    p.save();
    p.setPen(QPen(QColor(120, 120, 130), 1));
    p.setBrush(QColor(236, 236, 240));
    p.drawRoundedRect(rc, 3, 3);
    // A white line just under the top edge gives the raised look.
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(rc.topLeft() + QPointF(2, 1.5), rc.topRight() + QPointF(-2, 1.5));
    // fn draws inside the save/restore, so any pen or font it sets ends with the button; it
    // receives the face inset 4 on each side.
    fn(rc.adjusted(4, 4, -4, -4));
    p.restore();
}

// The lightning bolt that stands for "make an image".
void Bolt(QPainter& p, const QRectF& rc) {
    const double x = rc.left(), y = rc.top(), w = rc.width(), h = rc.height();
    QPolygonF poly;
    // Seven points given as fractions of rc, so the bolt stretches to any rectangle; in a 40-wide
    // rect the top edge runs from 0.62 × 40 = 24.8 to 29.6 units across.
    poly << QPointF(x + 0.62 * w, y) << QPointF(x + 0.18 * w, y + 0.56 * h)
         << QPointF(x + 0.46 * w, y + 0.56 * h) << QPointF(x + 0.30 * w, y + h)
         << QPointF(x + 0.84 * w, y + 0.40 * h) << QPointF(x + 0.54 * w, y + 0.40 * h)
         << QPointF(x + 0.74 * w, y);
    p.save();
    p.setPen(QPen(QColor(150, 90, 0), 1.2));
    p.setBrush(QColor(255, 206, 30));
    p.drawPolygon(poly);
    p.restore();
}

// A small landscape photograph: sky, sun, hills.
void Photo(QPainter& p, const QRectF& rc, int iTint = 0) {
    p.save();
    // Clipped so that the sun and the hill never spill past the photo's rectangle.
    p.setClipRect(rc);
    QLinearGradient sky(rc.topLeft(), rc.bottomLeft());
    // iTint turns every hue by the same amount, wrapped into 0–359: a tint of 150 makes the sky's
    // top hue (210 + 150) % 360 = 0.
    sky.setColorAt(0, QColor::fromHsv((210 + iTint) % 360, 150, 240));
    sky.setColorAt(1, QColor::fromHsv((200 + iTint) % 360, 60, 255));
    p.fillRect(rc, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((45 + iTint) % 360, 200, 255));
    // The sun's radius is 16 % of the height, and it is centred 72 % across and 30 % down.
    const double r = rc.height() * 0.16;
    p.drawEllipse(QPointF(rc.left() + rc.width() * 0.72, rc.top() + rc.height() * 0.3), r, r);
    QPainterPath hill;
    hill.moveTo(rc.left(), rc.bottom());
    hill.lineTo(rc.left(), rc.top() + rc.height() * 0.7);
    hill.cubicTo(rc.left() + rc.width() * 0.3, rc.top() + rc.height() * 0.45,
                 rc.left() + rc.width() * 0.6, rc.top() + rc.height() * 0.85, rc.right(),
                 rc.top() + rc.height() * 0.6);
    hill.lineTo(rc.right(), rc.bottom());
    p.setBrush(QColor::fromHsv((110 + iTint) % 360, 170, 170));
    p.drawPath(hill);
    // Clipping goes off before the frame so that the outline's stroke, which straddles rc's edge,
    // is drawn in full.
    p.setClipping(false);
    p.setPen(QPen(INK, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rc);
    p.restore();
}

void Arrow(QPainter& p, const QRectF& rc, bool bRight, bool bBar = false, bool bDouble = false) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 200));
    // h is half the rectangle's height, so each head fills rc from top to bottom.
    const double cy = rc.center().y(), h = rc.height() * 0.5;
    auto head = [&](double xTip, double xBase) {
        QPolygonF t;
        t << QPointF(xTip, cy) << QPointF(xBase, cy - h) << QPointF(xBase, cy + h);
        p.drawPolygon(t);
    };
    // A double arrow splits the width into two heads side by side: an 18-wide rect gives two
    // 9-wide heads.
    const double w = rc.width() / (bDouble ? 2.0 : 1.0);
    for (int i = 0; i < (bDouble ? 2 : 1); ++i) {
        const double x0 = rc.left() + i * w;
        // Pointing right puts the tip at the slot's right end; pointing left puts it at the left
        // end.
        if (bRight)
            head(x0 + w, x0);
        else
            head(x0, x0 + w);
    }
    if (bBar) {
        // The 3-wide bar stands just outside the tip, starting at the right edge for a right arrow
        // and ending at the left edge for a left one.
        const double xBar = bRight ? rc.right() : rc.left() - 3;
        p.drawRect(QRectF(xBar, cy - h, 3, 2 * h));
    }
    p.restore();
}

// A strip of small photographs with one of them marked.
void ThumbStrip(QPainter& p, const QRectF& rc, int n, int iMarked) {
    // n equal cells with 2 units of gap on each side; callers pass 3 or 4.
    const double w = rc.width() / n;
    for (int i = 0; i < n; ++i) {
        const QRectF cell(rc.left() + i * w + 2, rc.top(), w - 4, rc.height());
        // The marked cell gets a light green frame and the rest dark green, and each photo is
        // tinted 40 more than the one before.
        p.fillRect(cell, i == iMarked ? QColor(200, 240, 200) : QColor(10, 100, 10));
        Photo(p, cell.adjusted(3, 3, -3, -3), i * 40);
    }
}

QPixmap Canvas(int w, int h) {
    // Sizes are in drawing units; the pixmap holds SCALE pixels per unit, so 220 × 90 becomes 330
    // × 135.
    QPixmap pm(int(w * SCALE), int(h * SCALE));
    // Transparent, so any unpainted part shows the pane's white.
    pm.fill(Qt::transparent);
    return pm;
}

void Label(QPainter& p, const QRectF& rc, const QString& sz, int iPixels = 12) {
    p.save();
    QFont font = p.font();
    font.setPixelSize(iPixels);
    p.setFont(font);
    p.setPen(INK);
    // Centred both ways and wrapped at word breaks to rc's width.
    p.drawText(rc, Qt::AlignCenter | Qt::TextWordWrap, sz);
    p.restore();
}

// A key (or two) on the left and a drawing on the right: most pictures.
template <typename F> QPixmap KeyAndDrawing(const QStringList& keys, F fn) {
    // Every picture built this way is 220 × 90 units.
    QPixmap pm = Canvas(220, 90);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the painter works in units, so all the numbers below are units, not pixels.
    p.scale(SCALE, SCALE);
    double x = 4;
    for (const QString& k : keys) {
        // Labels over two characters get a wider key, 62 instead of 52, with 6 between keys.
        const double w = k.size() > 2 ? 62 : 52;
        KeyCap(p, QRectF(x, 19, w, 52), k);
        x += w + 6;
    }
    // The drawing starts 8 past the keys and ends at 216. One key "F7" leaves x = 62, so the rect
    // sits at 70 and is 146 wide; "F11" and "V" leave x = 130, giving a rect 78 wide at 138.
    fn(p, QRectF(x + 8, 5, 216 - x - 8, 80));
    return pm;
}

QPixmap Splash() {
    // Drawn straight in pixels at 440 × 270, without SCALE, and fully covered by the gradient.
    QPixmap pm(440, 270);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 440, 270);
    bg.setColorAt(0, QColor(20, 24, 70));
    bg.setColorAt(0.6, QColor(70, 20, 90));
    bg.setColorAt(1, QColor(150, 40, 60));
    p.fillRect(pm.rect(), bg);
    // Brush strokes in many colours: what the program does to a photo.
    for (int i = 0; i < 14; ++i) {
        QPainterPath stroke;
        // Fourteen strokes 12 pixels apart; the hue steps by 26, alpha 110 lets them show through
        // one another, and widths cycle through 6, 9, 12 and 15.
        const double y = 40 + i * 12.0;
        stroke.moveTo(-20, y + 60);
        stroke.cubicTo(120, y - 40 + i * 3, 300, y + 90 - i * 4, 460, y - 10);
        p.setPen(QPen(QColor::fromHsv((i * 26) % 360, 200, 255, 110), 6 + (i % 4) * 3,
                      Qt::SolidLine, Qt::RoundCap));
        p.drawPath(stroke);
    }
    // Three bolts side by side, with the middle one 10 lower.
    for (int i = 0; i < 3; ++i)
        Bolt(p, QRectF(330 + i * 26, 26 + (i % 2) * 10, 26, 44));
    QFont font("Liberation Sans");
    font.setPixelSize(64);
    font.setBold(true);
    font.setItalic(true);
    QPainterPath title;
    // The title is a path so it can be outlined first and filled afterwards; the fill covers the
    // inner half of the 5-wide outline.
    title.addText(34, 112, font, "Zarfex");
    p.setPen(QPen(QColor(20, 10, 30), 5));
    p.drawPath(title);
    // The gradient spans y 60 down to the baseline at 112, roughly the height of the letters.
    QLinearGradient tg(0, 60, 0, 112);
    tg.setColorAt(0, QColor(255, 240, 160));
    tg.setColorAt(1, QColor(255, 150, 40));
    p.fillPath(title, tg);
    font.setPixelSize(18);
    font.setItalic(false);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(QRectF(38, 120, 380, 24), Qt::AlignLeft, "a graphic idea generator");
    return pm;
}

} // namespace

QPixmap ProgramIcon(int iSide) {
    QPixmap pm(iSide, iSide);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 32-unit grid and scaled to iSide: a size of 64 doubles every coordinate.
    p.scale(iSide / 32.0, iSide / 32.0);
    QLinearGradient g(0, 0, 32, 32);
    g.setColorAt(0, QColor(40, 60, 190));
    g.setColorAt(1, QColor(170, 40, 120));
    p.setPen(QPen(QColor(20, 20, 60), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // A yellow Z with round caps and joins over the gradient tile.
    QPainterPath z;
    z.moveTo(8, 9);
    z.lineTo(24, 9);
    z.lineTo(8, 23);
    z.lineTo(24, 23);
    p.setPen(QPen(QColor(255, 210, 40), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(z);
    return pm;
}

QPixmap DialogPicture(int iPicture) {
    // Each number selects one fixed drawing; a number not listed returns a null pixmap, which the
    // guidance dialog logs and shows as an empty frame.
    switch (iPicture) {
    case 237:
        return KeyAndDrawing({"F7"}, [](QPainter& p, const QRectF& rc) {
            Photo(p, QRectF(rc.left(), rc.top() + 10, 80, 60));
            Bolt(p, QRectF(rc.left() + 88, rc.top() + 8, 40, 64));
        });
    case 264:
        return KeyAndDrawing({"F12"}, [](QPainter& p, const QRectF& rc) {
            for (int i = 0; i < 3; ++i)
                Photo(p, QRectF(rc.left() + i * 14, rc.top() + 6 + i * 10, 64, 48), i * 60);
            for (int i = 0; i < 3; ++i)
                Bolt(p, QRectF(rc.left() + 96 + i * 10, rc.top() + 4 + i * 14, 24, 40));
        });
    case 266:
        return KeyAndDrawing({"F1"}, [](QPainter& p, const QRectF& rc) {
            const QRectF c(rc.left() + 30, rc.top() + 8, 64, 64);
            p.setPen(QPen(QColor(20, 70, 160), 3));
            p.setBrush(QColor(220, 235, 255));
            p.drawEllipse(c);
            QFont font = p.font();
            font.setPixelSize(44);
            font.setBold(true);
            p.setFont(font);
            p.drawText(c, Qt::AlignCenter, "?");
        });
    case 267:
        // The radial gradient is clear near the centre and turns purple towards the rim and
        // corners of the photo.
        return KeyAndDrawing({"F11", "V"}, [](QPainter& p, const QRectF& rc) {
            const QRectF r(rc.left(), rc.top() + 10, 80, 60);
            Photo(p, r);
            QRadialGradient g(r.center(), r.width() * 0.55);
            g.setColorAt(0.55, QColor(255, 255, 255, 0));
            g.setColorAt(1, QColor(90, 40, 120, 230));
            p.fillRect(r, g);
        });
    case 246:
        return KeyAndDrawing({"F8"}, [](QPainter& p, const QRectF& rc) {
            Photo(p, QRectF(rc.left() + 50, rc.top() + 14, 74, 56), 90);
            QPainterPath feather;
            // a and b are the feather's two ends; the two curves between them form its outline and
            // the straight line its shaft.
            const QPointF a(rc.left() + 4, rc.top() + 74), b(rc.left() + 64, rc.top() + 6);
            feather.moveTo(a);
            feather.cubicTo(rc.left() + 6, rc.top() + 30, rc.left() + 40, rc.top() + 8, b.x(),
                            b.y());
            feather.cubicTo(rc.left() + 58, rc.top() + 40, rc.left() + 30, rc.top() + 60, a.x(),
                            a.y());
            p.setPen(QPen(QColor(120, 90, 60), 1));
            p.setBrush(QColor(250, 245, 230));
            p.drawPath(feather);
            p.drawLine(a, b);
        });
    case 263:
        return KeyAndDrawing({"F10"}, [](QPainter& p, const QRectF& rc) {
            Photo(p, QRectF(rc.left(), rc.top() + 16, 54, 42));
            Arrow(p, QRectF(rc.left() + 60, rc.top() + 30, 18, 14), true);
            Photo(p, QRectF(rc.left() + 84, rc.top() + 16, 54, 42));
            Label(p, QRectF(rc.left(), rc.top() + 60, 140, 18), "a new sequence", 11);
        });
    case 249:
        return KeyAndDrawing({"+", "-"}, [](QPainter& p, const QRectF& rc) {
            Photo(p, QRectF(rc.left(), rc.top() + 16, 60, 46));
            p.setPen(QPen(INK, 4, Qt::SolidLine, Qt::RoundCap));
            const QPointF c(rc.left() + 46, rc.top() + 40);
            // A translucent lens over the photo, with a handle at 45°.
            p.setBrush(QColor(255, 255, 255, 90));
            p.drawEllipse(c, 16, 16);
            p.drawLine(c + QPointF(12, 12), c + QPointF(26, 26));
        });
    case 250:
        return KeyAndDrawing({"Ctrl", "W"}, [](QPainter& p, const QRectF& rc) {
            ToolButton(p, QRectF(rc.left() + 10, rc.top() + 20, 40, 40), [&](const QRectF& r) {
                QFont font = p.font();
                font.setPixelSize(24);
                font.setBold(true);
                p.setFont(font);
                p.setPen(QColor(30, 90, 200));
                p.drawText(r, Qt::AlignCenter, "N");
            });
        });
    case 251:
        return KeyAndDrawing({"F"}, [](QPainter& p, const QRectF& rc) {
            const QRectF r(rc.left() + 10, rc.top() + 6, 100, 70);
            // A brown frame, a white mat 6 units inside it, and the photo 12 units inside.
            p.fillRect(r, QColor(170, 120, 60));
            p.fillRect(r.adjusted(6, 6, -6, -6), Qt::white);
            Photo(p, r.adjusted(12, 12, -12, -12), 30);
        });
    case 269:
        return KeyAndDrawing({"O"}, [](QPainter& p, const QRectF& rc) {
            Photo(p, QRectF(rc.left() + 4, rc.top() + 6, 84, 58));
            Label(p, QRectF(rc.left(), rc.top() + 64, 92, 16), "the original", 11);
        });
    case 270:
        return KeyAndDrawing({"L"}, [](QPainter& p, const QRectF& rc) {
            // Four cells, with the last one marked.
            ThumbStrip(p, QRectF(rc.left(), rc.top() + 20, 150, 40), 4, 3);
        });
    case 271:
        return KeyAndDrawing(
            {QString(QChar(0x2190)), QString(QChar(0x2192))}, [](QPainter& p, const QRectF& rc) {
                // Three cells across the whole drawing area, with the middle one marked.
                ThumbStrip(p, QRectF(rc.left(), rc.top() + 22, rc.width(), 36), 3, 1);
            });
    case 1668:
        return KeyAndDrawing({"F9"}, [](QPainter& p, const QRectF& rc) {
            const QRectF r(rc.left(), rc.top() + 6, 120, 70);
            p.setPen(QPen(INK, 1));
            p.setBrush(QColor(236, 236, 240));
            p.drawRect(r);
            // Three slider tracks 20 apart, each knob 30 further right than the one above it.
            for (int i = 0; i < 3; ++i) {
                const double y = r.top() + 16 + i * 20;
                p.setPen(QPen(QColor(120, 120, 130), 3));
                p.drawLine(QPointF(r.left() + 12, y), QPointF(r.right() - 12, y));
                p.setPen(QPen(INK, 1));
                p.setBrush(QColor(30, 90, 200));
                p.drawRect(QRectF(r.left() + 20 + i * 30, y - 6, 8, 12));
            }
        });
    case 1669:
        return KeyAndDrawing({"E"}, [](QPainter& p, const QRectF& rc) {
            const QRectF r(rc.left(), rc.top() + 4, 110, 74);
            p.setPen(QPen(INK, 1));
            p.setBrush(Qt::white);
            p.drawRect(r);
            const char* apszNames[] = {"Mosaic", "Pop Art", "Sepia", "Wood"};
            for (int i = 0; i < 4; ++i) {
                const QRectF line(r.left() + 2, r.top() + 3 + i * 17, r.width() - 4, 17);
                // The third entry is highlighted as selected.
                if (i == 2) p.fillRect(line, QColor(30, 90, 200));
                p.setPen(i == 2 ? Qt::white : INK);
                p.drawText(line.adjusted(4, 0, 0, 0), Qt::AlignVCenter, apszNames[i]);
            }
        });
    case 1671:
        return KeyAndDrawing({"O", "L"}, [](QPainter& p, const QRectF& rc) {
            Photo(p, QRectF(rc.left(), rc.top() + 18, 40, 32));
            Photo(p, QRectF(rc.left() + 46, rc.top() + 18, 40, 32), 150);
        });
    case 240: {
        // This picture has no keys, so it sets up its own canvas, antialiasing and scale.
        QPixmap pm = Canvas(220, 90);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(SCALE, SCALE);
        const QRectF body(40, 8, 48, 74);
        p.setPen(QPen(INK, 1.5));
        p.setBrush(QColor(235, 235, 240));
        p.drawRoundedRect(body, 22, 22);
        p.setBrush(QColor(30, 90, 200));
        QPainterPath right;
        right.moveTo(64, 10);
        // From the top centre (64, 8) the arc sweeps clockwise a quarter turn to (88, 32); with
        // the line back to (64, 32) it fills the upper right quarter of the body.
        right.arcTo(QRectF(40, 8, 48, 48), 90, -90);
        right.lineTo(64, 32);
        right.closeSubpath();
        p.drawPath(right);
        p.drawLine(QPointF(64, 8), QPointF(64, 32));
        const QRectF menu(104, 10, 100, 70);
        p.setBrush(Qt::white);
        p.drawRect(menu);
        const char* apszItems[] = {"Choose Effect", "Wizard", "Settings", "Copy"};
        for (int i = 0; i < 4; ++i)
            Label(p, QRectF(menu.left(), menu.top() + 2 + i * 16, menu.width(), 16), apszItems[i],
                  11);
        return pm;
    }
    case 275: {
        QPixmap pm = Canvas(220, 60);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(SCALE, SCALE);
        const struct {
            bool bRight, bBar, bDouble;
        } aButtons[] = {
            {false, true, false}, {false, false, true}, {true, false, true}, {true, true, false}};
        // Four buttons 48 apart; their flags give left with bar, double left, double right, and
        // right with bar.
        for (int i = 0; i < 4; ++i)
            ToolButton(p, QRectF(20 + i * 48, 8, 42, 42), [&](const QRectF& r) {
                Arrow(p, r.adjusted(6, 8, -6, -8), aButtons[i].bRight, aButtons[i].bBar,
                      aButtons[i].bDouble);
            });
        return pm;
    }
    case 277: {
        QPixmap pm = Canvas(220, 70);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(SCALE, SCALE);
        // One wide button holding a three-photo strip, with the middle photo marked.
        ToolButton(p, QRectF(50, 4, 120, 62),
                   [&](const QRectF& r) { ThumbStrip(p, r.adjusted(0, 8, 0, -8), 3, 1); });
        return pm;
    }
    case 262:
        // The splash is measured in pixels, not units, and is larger than a 440 × 170 pane, which
        // shrinks it to 270 × 166.
        return Splash();
    case 265:
        return ProgramIcon(32);
    default:
        return QPixmap();
    }
}

CPicturePane::CPicturePane(QWidget* pParent, const QSize& size) : QWidget(pParent) {
    // The pane keeps this size and never resizes with its layout.
    setFixedSize(size);
}

void CPicturePane::SetPicture(const QPixmap& pixmap) {
    m_Pixmap = pixmap;
    // update() only schedules a repaint; the new picture appears on the next paint.
    update();
}

void CPicturePane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_Pixmap.isNull()) {
        QSize sz = m_Pixmap.size();
        // Only shrinks, keeping 2 pixels free on each side: a 330 × 135 canvas in a 440 × 170 pane
        // keeps its size and is placed at (55, 17).
        if (sz.width() > width() - 4 || sz.height() > height() - 4)
            sz.scale(width() - 4, height() - 4, Qt::KeepAspectRatio);
        const QRect rc((width() - sz.width()) / 2, (height() - sz.height()) / 2, sz.width(),
                       sz.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rc, m_Pixmap);
    }
    p.setPen(QColor(128, 128, 128));
    // The grey border is drawn last, over the picture; the -1 keeps its right and bottom lines
    // inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace ui
