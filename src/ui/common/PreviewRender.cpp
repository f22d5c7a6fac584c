#include "PreviewRender.h"

#include "QtImage.h"
#include "base/Log.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <new>

namespace ui {

QImage RenderPreview(CFilSpec& spec, const CDADC& in, int iAA, CRenderContext& context,
                     bool& bApplied) {
    bApplied = false;
    QImage image;
    // A failing preview says so in its dialog; it must not become the error
    // shown after the next generation.
    CPendingCapture capture;
    try {
        const SIZE sz = in.Size();
        CDADC drw(sz);
        CDADC fil(SIZE{sz.cx * iAA, sz.cy * iAA});
        spec.SetProgress(&context);
        if (drw.IsValid() && fil.IsValid() &&
            spec.SetDCs(&drw, &fil, const_cast<CDADC*>(&in), nullptr)) {
            // Apply seeds this thread's generator from the preview seed.
            bApplied = spec.Apply();
            if (bApplied && !context.AbortRequested()) bApplied = spec.MixResult();
            if (bApplied && !context.AbortRequested()) image = ImageFromDadc(drw);
        }
    } catch (const std::bad_alloc&) {
        bApplied = false;
    }
    return image;
}

} // namespace ui
