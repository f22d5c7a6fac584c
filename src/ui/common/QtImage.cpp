/*
 * Copies a surface's rows into a Qt image and paints small captions over a picture; the two are
 * plain functions that share no state.
 */
#include "QtImage.h"

#include "imaging/DADC.h"

#include <QPainter>

#include <cstring>

namespace ui {

QImage ImageFromDadc(const CDADC& dadc) {
    if (!dadc.IsValid() || dadc.Width() <= 0 || dadc.Height() <= 0) return {};
    // Each row is Width × 3 bytes, which matches Format_BGR888 byte for byte; if the image cannot
    // be allocated, the null image is returned as it is.
    QImage image(dadc.Width(), dadc.Height(), QImage::Format_BGR888);
    if (image.isNull()) return image;
    for (int y = 0; y < dadc.Height(); ++y)
        std::memcpy(image.scanLine(y), dadc.Row(y), std::size_t(dadc.Width()) * 3);
    return image;
}

void DrawCornerCaption(QPainter& p, const QRect& rc, const QString& szText, Qt::Alignment eSide) {
    p.save();
    const QFontMetrics fm = p.fontMetrics();
    // The box is the text plus 10 pixels wide and a line plus 4 pixels high, 4 pixels in from the
    // top and the chosen side.
    const int w = fm.horizontalAdvance(szText) + 10, h = fm.height() + 4;
    const int x = (eSide & Qt::AlignRight) ? rc.right() - 4 - w : rc.left() + 4;
    const QRect box(x, rc.top() + 4, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 160));
    p.drawRoundedRect(box, 3, 3);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, szText);
    p.restore();
}

} // namespace ui
