// The render of a dialog preview, run on the preview's own worker thread:
// the effect at the anti-alias level on a small copy of the original, mixed
// back, as a Qt image.
#pragma once

#include <QImage>

class CDADC;
class CFilSpec;
class CRenderContext;

namespace ui {

// The picture, or a null image when the effect failed, ran out of memory or
// was aborted through the context; bApplied tells a failure from an abort.
QImage RenderPreview(CFilSpec& spec, const CDADC& in, int iAA, CRenderContext& context,
                     bool& bApplied);

} // namespace ui
