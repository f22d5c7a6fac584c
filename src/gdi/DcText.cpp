// Text output of the device context: the selected font's glyphs placed along
// the (possibly turned) baseline, filled as runs through FillSpan so the clip
// rectangle, the clip region and 1-bit masks apply as to every other shape.
#include "Dc.h"
#include "Font.h"
#include "TextCodec.h"

#include "base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace gdi {

namespace {

struct CPointD {
    double x;
    double y;
};

std::shared_ptr<CFontImpl> FontOf(const CFont& font) {
    return font.Impl() ? font.Impl() : CFontImpl::Default();
}

// Glyphs of a text, kept per thread so that many short texts allocate nothing.
struct CShaped {
    std::u32string sText;
    std::vector<const CGlyph*> vGlyphs;
    std::int64_t iWidth = 0;
};

CShaped& Shape(CFontImpl& font, const char* pszText, int nBytes) {
    thread_local CShaped s;
    s.sText.clear();
    s.iWidth = 0;
    DecodeText(pszText, static_cast<std::size_t>(nBytes), s.sText);
    font.GetGlyphs(s.sText.data(), s.sText.size(), s.vGlyphs);
    for (const CGlyph* g : s.vGlyphs)
        if (g) s.iWidth += g->iAdvance;
    return s;
}

int RoundClamped(double d) {
    return static_cast<int>(std::lround(std::clamp(d, -1e9, 1e9)));
}

// Fills the convex quadrilateral: the pixels whose centres lie inside it. An
// axis-aligned quadrilateral with whole-pixel corners covers exactly
// [left, right) x [top, bottom).
void FillQuad(CDC& dc, const CPointD (&p)[4], COLORREF col, const RECT& rcClip) {
    double yMin = p[0].y, yMax = p[0].y;
    for (const CPointD& q : p)
        yMin = std::min(yMin, q.y), yMax = std::max(yMax, q.y);
    const int y0 = static_cast<int>(std::max<double>(std::floor(yMin), rcClip.top));
    const int y1 = static_cast<int>(std::min<double>(std::ceil(yMax), rcClip.bottom));
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        double xl = 1e300, xr = -1e300;
        for (int i = 0; i < 4; ++i) {
            const CPointD& a = p[i];
            const CPointD& b = p[(i + 1) & 3];
            if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y)) {
                const double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
                xl = std::min(xl, x), xr = std::max(xr, x);
            }
        }
        if (xl > xr) continue;
        const double x0 = std::max<double>(std::ceil(xl - 0.5), rcClip.left);
        const double x1 = std::min<double>(std::ceil(xr - 0.5), rcClip.right);
        if (x0 < x1) dc.FillSpan(y, static_cast<int>(x0), static_cast<int>(x1), col);
    }
}

} // namespace

bool CDC::TextOut(int x, int y, const char* pszText, int nBytes) {
    if (!m_pBitmap || nBytes < 0 || (nBytes > 0 && !pszText)) return false;
    try {
        const std::shared_ptr<CFontImpl> pFont = FontOf(GetFont());
        if (!pFont) return false;
        if (nBytes == 0) return true;
        CFontImpl& font = *pFont;
        const CShaped& shaped = Shape(font, pszText, nBytes);
        const double cx = static_cast<double>(shaped.iWidth);

        const int iAlign = GetTextAlign();
        const bool bUpdateCP = (iAlign & TA_UPDATECP) != 0;
        const POINT ptRef = bUpdateCP ? GetCurrentPosition() : POINT{x, y};
        // Upright coordinates: u along the baseline, v down across it; the
        // escapement turns them counter-clockwise on the surface.
        const double dCos = font.Cos(), dSin = font.Sin();
        auto toSurface = [&](double u, double v) {
            return CPointD{ptRef.x + u * dCos + v * dSin, ptRef.y - u * dSin + v * dCos};
        };
        double u0 = 0;
        switch (iAlign & TA_CENTER) {
        case TA_RIGHT:
            u0 = -cx;
            break;
        case TA_CENTER:
            u0 = -std::floor(cx / 2);
            break;
        default:
            break;
        }
        double v0 = 0; // from the reference point down to the baseline
        switch (iAlign & TA_BASELINE) {
        case TA_BASELINE:
            break;
        case TA_BOTTOM:
            v0 = -font.Descent();
            break;
        default:
            v0 = font.Ascent();
            break;
        }

        const RECT rcClip = GetClipBox();
        // Text ignores the mix mode.
        const int iOldRop = SetROP2(R2_COPYPEN);
        auto fillBand = [&](double vTop, double vBottom, COLORREF col) {
            const CPointD q[4] = {toSurface(u0, vTop), toSurface(u0 + cx, vTop),
                                  toSurface(u0 + cx, vBottom), toSurface(u0, vBottom)};
            FillQuad(*this, q, col, rcClip);
        };
        if (GetBkMode() == OPAQUE && cx > 0)
            fillBand(v0 - font.Ascent(), v0 + font.Descent(), GetBkColor());

        const COLORREF colText = GetTextColor();
        std::int64_t iPen = 0;
        for (const CGlyph* g : shaped.vGlyphs) {
            if (!g) continue;
            const CPointD pt = toSurface(u0 + double(iPen), v0);
            iPen += g->iAdvance;
            if (g->vRuns.empty()) continue;
            const int gx = RoundClamped(pt.x), gy = RoundClamped(pt.y);
            if (std::int64_t(gx) + g->rcInk.right <= rcClip.left ||
                std::int64_t(gx) + g->rcInk.left >= rcClip.right ||
                std::int64_t(gy) + g->rcInk.bottom <= rcClip.top ||
                std::int64_t(gy) + g->rcInk.top >= rcClip.bottom)
                continue;
            for (const CGlyphRun& r : g->vRuns)
                FillClippedSpan(rcClip, gy + r.dy, gx + r.x0, gx + r.x1, colText);
        }
        if (cx > 0 && font.Underline())
            fillBand(v0 + font.UnderlineTop(), v0 + font.UnderlineTop() + font.UnderlineHeight(),
                     colText);
        if (cx > 0 && font.StrikeOut())
            fillBand(v0 + font.StrikeOutTop(), v0 + font.StrikeOutTop() + font.StrikeOutHeight(),
                     colText);
        SetROP2(iOldRop);

        if (bUpdateCP) {
            // Left-aligned text moves the position to its end, right-aligned text
            // to its start; centred text leaves it.
            double du = 0;
            if ((iAlign & TA_CENTER) == TA_LEFT) du = cx;
            if ((iAlign & TA_CENTER) == TA_RIGHT) du = -cx;
            const CPointD pt = toSurface(du, 0);
            MoveTo(RoundClamped(pt.x), RoundClamped(pt.y));
        }
        return true;
    } catch (const std::bad_alloc&) {
        ZLog(LOG_TRACE, "Out of memory drawing text");
        return false;
    }
}

bool CDC::GetTextExtentPoint32(const char* pszText, int nBytes, SIZE& sz) const {
    sz = {};
    if (nBytes < 0 || (nBytes > 0 && !pszText)) return false;
    try {
        const std::shared_ptr<CFontImpl> pFont = FontOf(GetFont());
        if (!pFont) return false;
        sz.cy = pFont->CellHeight();
        if (nBytes == 0) return true;
        const CShaped& shaped = Shape(*pFont, pszText, nBytes);
        sz.cx = static_cast<std::int32_t>(std::min<std::int64_t>(shaped.iWidth, INT32_MAX));
        return true;
    } catch (const std::bad_alloc&) {
        ZLog(LOG_TRACE, "Out of memory measuring text");
        return false;
    }
}

} // namespace gdi
