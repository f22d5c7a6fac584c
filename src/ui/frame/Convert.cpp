/*
 * Converts pictures between imaging surfaces, packed 24-bit DIB bytes and Qt images. A surface
 * becomes a QImage through ui::ImageFromDadc. A DIB is built row by row from a BGR888 copy of the
 * Qt image, and is read back by creating a surface from it. Running out of memory ends in an empty
 * DIB or a null image rather than an exception.
 */
#include "Convert.h"

#include "common/QtImage.h"
#include "imaging/DADC.h"

#include <QPainter>

#include <cstring>
#include <new>
#include <vector>

namespace frame {

QImage ImageFromDADC(const CDADC* pDADC) {
    return pDADC ? ui::ImageFromDadc(*pDADC) : QImage();
}

CDibBytes DibFromImage(const QImage& source) {
    if (source.isNull()) return {};
    QImage image = source;
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        image = flat;
    }
    image = image.convertToFormat(QImage::Format_BGR888);
    if (image.isNull()) return {};
    const int w = image.width(), h = image.height();
    // Each row is padded to a multiple of 4 bytes. A width of 5 needs 15 bytes, which rounds up to
    // 16.
    const std::uint32_t uStride = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
    try {
        std::vector<std::uint8_t> bits(std::size_t(uStride) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(bits.data() + std::size_t(h - 1 - y) * uStride, image.constScanLine(y),
                        std::size_t(w) * 3);
        return gdi::MakeDib24(w, h, bits.data(), uStride);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

QImage ImageFromDib(const CDibBytes& dib) {
    std::unique_ptr<CDADC> p;
    try {
        // If creation throws bad_alloc, p stays empty and the caller gets a null QImage.
        p = CDADC::CreateBitmapDADC(dib, 0.0, 0);
    } catch (const std::bad_alloc&) {}
    return ImageFromDADC(p.get());
}

} // namespace frame
