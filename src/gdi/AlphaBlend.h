// Source-over blending of a 32-bit premultiplied picture (fourth byte alpha)
// onto a 24- or 32-bit surface, with a constant alpha on top of the per-pixel one.
#pragma once

#include "Dc.h"

namespace gdi {

// Blends the source rectangle (xs, ys, ws, hs) onto the destination rectangle
// (x, y, w, h), stretched when the sizes differ with the same pixel mapping as
// StretchBlt, clipped to the destination. With constant alpha SCA and source
// alpha A (255 when bPerPixelAlpha is false) each destination channel becomes
// src * SCA / 255 + (1 - A * SCA / 255^2) * dst, rounded; a 32-bit destination's
// alpha byte is blended the same way. Colour channels above their alpha are
// not premultiplied data and are taken as equal to it.
// False when a size is not positive, the source rectangle leaves the source
// surface, per-pixel alpha is asked of a source without it, or either
// surface has a depth the blend does not take.
bool AlphaBlend(CDC& dst, int x, int y, int w, int h, const CDC& src, int xs, int ys, int ws,
                int hs, BYTE uConstAlpha, bool bPerPixelAlpha);

} // namespace gdi
