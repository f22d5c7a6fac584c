// A surface as a Qt image: surfaces keep 24-bit BGR rows from the bottom up,
// Qt images run from the top.
#pragma once

#include <QImage>
#include <QString>

class CDADC;
class QPainter;
class QRect;

namespace ui {

// A deep copy of the surface; a null image for an empty one.
QImage ImageFromDadc(const CDADC& dadc);

// A short caption in a dark box at the top left or right of rc, where a
// comparison says which side is which.
void DrawCornerCaption(QPainter& p, const QRect& rc, const QString& szText, Qt::Alignment eSide);

} // namespace ui
