#include "EffectHelpers.h"

#include "base/ZrfMath.h"
#include "engine/HsvSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

COLORREF ColourFromRamp(int iValue, const COLORREF* pColours, int n) {
    if (n < 2) return n == 1 ? pColours[0] : 0;
    const double dStep = 255.0 / (n - 1);
    const int i = static_cast<int>(iValue / dStep);
    if (i + 1 >= n) return pColours[n - 1];
    if (i < 0) return pColours[0];
    const double f = std::fmod(static_cast<double>(iValue), dStep) / dStep;
    return MixColours(1.0 - f, pColours[i], pColours[i + 1]);
}

COLORREF WobbleColor(COLORREF col, double dAmount) {
    if (dAmount < 0.0 || dAmount > 1.0) return col;
    const CHsvSelection hsv(col);
    const double dHueOffset = RandomReal(-179.0 * dAmount, 179.0 * dAmount);
    const double dSatOffset = RandomReal(-dAmount / 2.0, dAmount / 2.0);
    const double dValOffset = RandomReal(-dAmount / 2.0, dAmount / 2.0);
    double dHue = hsv.Hue() + dHueOffset;
    while (dHue < 0.0) dHue += 360.0;
    while (dHue >= 360.0) dHue -= 360.0;
    const CHsvSelection wobbled(dHue, std::clamp(hsv.Sat() + dSatOffset, 0.0, 1.0),
                                std::clamp(hsv.Val() + dValOffset, 0.0, 1.0));
    return wobbled.Colour();
}

namespace {

int NearestIndex(int r, int g, int b, const COLORREF* pPalette, int n) {
    int iBest = 0, iBestDist = 255000;
    for (int i = 0; i < n; ++i) {
        const COLORREF c = pPalette[i];
        const int d = std::abs(r - GetRValue(c)) + 2 * std::abs(g - GetGValue(c)) +
                      std::abs(b - GetBValue(c));
        if (d < iBestDist) iBestDist = d, iBest = i;
    }
    return iBest;
}

} // namespace

COLORREF NearestPaletteColour(COLORREF col, const COLORREF* pPalette, int n) {
    if (n < 1) return col;
    return pPalette[NearestIndex(GetRValue(col), GetGValue(col), GetBValue(col), pPalette, n)];
}

CNearestColourCache::CNearestColourCache(const COLORREF* pPalette, int n)
    : m_pPalette(pPalette), m_n(std::clamp(n, 1, 255)),
      m_pIndex(new std::uint8_t[std::size_t(1) << 24]()) {}

COLORREF CNearestColourCache::Nearest(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t& uSlot = m_pIndex[(std::size_t(r) << 16) | (std::size_t(g) << 8) | b];
    if (!uSlot) uSlot = static_cast<std::uint8_t>(NearestIndex(r, g, b, m_pPalette, m_n) + 1);
    return m_pPalette[uSlot - 1];
}
