#include "AlphaBlend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gdi {

namespace {

// The source pixel under the centre of destination pixel i of n, for m source
// pixels: the mapping StretchBlt uses.
int MapIndex(std::int64_t i, std::int64_t n, std::int64_t m) {
    return n == m ? static_cast<int>(i) : static_cast<int>(((2 * i + 1) * m) / (2 * n));
}

constexpr std::uint32_t k255Sq = 255 * 255;

// (c * SCA * 255 + (255^2 - A * SCA) * d) / 255^2, rounded: the exact value
// of the blend never falls on a half, so rounding is unambiguous.
inline std::uint8_t Blend(std::uint32_t uSrcTimesSca, std::uint32_t uInv, std::uint32_t d) {
    return static_cast<std::uint8_t>((uSrcTimesSca * 255 + uInv * d + k255Sq / 2) / k255Sq);
}

} // namespace

bool AlphaBlend(CDC& dst, int x, int y, int w, int h, const CDC& src, int xs, int ys, int ws,
                int hs, BYTE uConstAlpha, bool bPerPixelAlpha) {
    CBitmap* pDst = dst.GetBitmap();
    const CBitmap* pSrc = src.GetBitmap();
    if (!pDst || !pSrc || w <= 0 || h <= 0 || ws <= 0 || hs <= 0) return false;
    if ((pDst->Bpp() != 24 && pDst->Bpp() != 32) || (pSrc->Bpp() != 24 && pSrc->Bpp() != 32))
        return false;
    if (bPerPixelAlpha && pSrc->Bpp() != 32) return false;
    if (xs < 0 || ys < 0 || std::int64_t(xs) + ws > pSrc->Width() ||
        std::int64_t(ys) + hs > pSrc->Height())
        return false;

    const RECT rcClip = dst.GetClipBox();
    const int xd0 = std::max<int>(x, rcClip.left);
    const int yd0 = std::max<int>(y, rcClip.top);
    const int xd1 = static_cast<int>(std::min<std::int64_t>(std::int64_t(x) + w, rcClip.right));
    const int yd1 = static_cast<int>(std::min<std::int64_t>(std::int64_t(y) + h, rcClip.bottom));
    if (xd0 >= xd1 || yd0 >= yd1 || uConstAlpha == 0) return true;

    const int iSrcBytes = pSrc->Bpp() / 8, iDstBytes = pDst->Bpp() / 8;
    const std::size_t nCols = static_cast<std::size_t>(xd1 - xd0);
    // Byte offset of the source pixel for each destination column.
    std::vector<std::size_t> vSrcOff(nCols);
    for (std::size_t i = 0; i < nCols; ++i)
        vSrcOff[i] = std::size_t(xs + MapIndex(xd0 - x + std::int64_t(i), w, ws)) * iSrcBytes;

    // Blending a surface onto itself reads from a copy of the source rectangle.
    std::vector<std::uint8_t> vCopy;
    const std::size_t uRowBytes = std::size_t(pSrc->Width()) * iSrcBytes;
    if (pSrc == pDst) vCopy.resize(uRowBytes * std::size_t(hs));
    for (int j = 0; !vCopy.empty() && j < hs; ++j)
        std::memcpy(vCopy.data() + std::size_t(j) * uRowBytes, pSrc->Row(ys + j), uRowBytes);

    const std::uint32_t uSca = uConstAlpha;
    const bool bDstAlpha = iDstBytes == 4, bSrcAlpha = iSrcBytes == 4;
    const CRgn* pClip = dst.GetClipRgn();
    for (int yd = yd0; yd < yd1; ++yd) {
        const std::vector<CSpan>* pSpans = pClip ? pClip->RowSpans(yd) : nullptr;
        if (pClip && !pSpans) continue;
        std::size_t iSpan = 0;
        const int jSrc = MapIndex(yd - y, h, hs);
        const std::uint8_t* pSrcRow =
            vCopy.empty() ? pSrc->Row(ys + jSrc) : vCopy.data() + std::size_t(jSrc) * uRowBytes;
        std::uint8_t* pD = pDst->Row(yd) + std::size_t(xd0) * iDstBytes;
        for (std::size_t i = 0; i < nCols; ++i, pD += iDstBytes) {
            if (pSpans) {
                const int xd = xd0 + static_cast<int>(i);
                while (iSpan < pSpans->size() && (*pSpans)[iSpan].x1 <= xd)
                    ++iSpan;
                if (iSpan == pSpans->size() || xd < (*pSpans)[iSpan].x0) continue;
            }
            const std::uint8_t* pS = pSrcRow + vSrcOff[i];
            const std::uint32_t uA = bPerPixelAlpha ? pS[3] : 255;
            if (uA == 0) continue; // nothing of the source: the destination stays
            const std::uint32_t uInv = k255Sq - uA * uSca;
            const std::uint32_t uSrcA = bSrcAlpha ? pS[3] : 255;
            if (uInv == 0) { // opaque source, full constant alpha: a copy
                pD[0] = pS[0], pD[1] = pS[1], pD[2] = pS[2];
                if (bDstAlpha) pD[3] = static_cast<std::uint8_t>(uSrcA);
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t c = bPerPixelAlpha ? std::min<std::uint32_t>(pS[k], uA) : pS[k];
                pD[k] = Blend(c * uSca, uInv, pD[k]);
            }
            if (bDstAlpha) pD[3] = Blend(uSrcA * uSca, uInv, pD[3]);
        }
    }
    return true;
}

} // namespace gdi
