#include "QtImage.h"

#include "imaging/DADC.h"

#include <cstring>

namespace ui {

QImage ImageFromDadc(const CDADC& dadc) {
    if (!dadc.IsValid() || dadc.Width() <= 0 || dadc.Height() <= 0) return {};
    QImage image(dadc.Width(), dadc.Height(), QImage::Format_BGR888);
    if (image.isNull()) return image;
    for (int y = 0; y < dadc.Height(); ++y)
        std::memcpy(image.scanLine(y), dadc.Row(y), std::size_t(dadc.Width()) * 3);
    return image;
}

} // namespace ui
