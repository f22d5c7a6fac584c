// A surface as a Qt image: surfaces keep 24-bit BGR rows from the bottom up,
// Qt images run from the top.
#pragma once

#include <QImage>

class CDADC;

namespace ui {

// A deep copy of the surface; a null image for an empty one.
QImage ImageFromDadc(const CDADC& dadc);

} // namespace ui
