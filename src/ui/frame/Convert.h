// Pictures between the imaging layer and Qt: surfaces are 24-bit BGR rows from
// the bottom up, Qt images run from the top.
#pragma once

#include "gdi/Dib.h"

#include <QImage>

class CDADC;

namespace frame {

// A deep copy of the surface (a null image for none).
QImage ImageFromDADC(const CDADC* pDADC);
// A packed 24-bit DIB of a Qt image; alpha is laid over white. Empty for a
// null image.
CDibBytes DibFromImage(const QImage& image);
// The Qt image of a packed DIB (null when it cannot be read).
QImage ImageFromDib(const CDibBytes& dib);

} // namespace frame
