/*
 * Numeric helpers: a per-thread linear congruential generator with draws for ints, reals, booleans
 * and colours, clamps that report inverted bounds, angle and diagonal sizes, decimal rounding, and
 * HSV/RGB conversion. Each thread owns its generator state, starting at 1, so a thread's sequence
 * depends only on the seeds set on that thread.
 */
#include "ZrfMath.h"

#include "MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
thread_local std::uint32_t t_uRandomState = 1;
constexpr double INV_32767 = 3.0518509475997192e-05;
} // namespace

void SeedRandom(std::uint32_t uSeed) {
    t_uRandomState = uSeed;
}

std::uint32_t RandomState() {
    return t_uRandomState;
}

int RandomDraw() {
    // The state wraps modulo 2^32 as unsigned arithmetic; bits 16 to 30 give a draw from 0 to
    // 32767.
    t_uRandomState = t_uRandomState * 214013u + 2531011u;
    return static_cast<int>((t_uRandomState >> 16) & 0x7FFF);
}

int RandomInt(int a, int b) {
    return ScaleDraw(RandomDraw(), a, b);
}

double RandomReal(double a, double b) {
    // A draw of 0 gives a and a draw of 32767 gives b.
    return a + RandomDraw() * INV_32767 * (b - a);
}

bool RandomBool() {
    // True when the draw scaled into 1..100 is above 50.
    return RandomInt(1, 100) > 50;
}

COLORREF RandomColour() {
    const int r = RandomInt(0, 255);
    const int g = RandomInt(0, 255);
    const int b = RandomInt(0, 255);
    return RGB(r, g, b);
}

double KeepWithinRange(double x, double dMin, double dMax) {
    // Equal bounds also count as an error; x then comes back unclamped.
    if (dMin >= dMax) {
        Message("KeepWithinRange(double) error: (min=%6.3f, max=%6.3f)\n", dMin, dMax);
        return x;
    }
    return x < dMin ? dMin : (x > dMax ? dMax : x);
}

int KeepWithinRange(int x, int iMin, int iMax) {
    if (iMin >= iMax) {
        Message("KeepWithinRange(int) error: (min=%d, max=%d)\n", iMin, iMax);
        return x;
    }
    return x < iMin ? iMin : (x > iMax ? iMax : x);
}

unsigned KeepWithinRange(unsigned x, unsigned uMin, unsigned uMax) {
    if (uMin >= uMax) {
        Message("KeepWithinRange(UINT) error: (min=%d, max=%d)\n", static_cast<int>(uMin),
                static_cast<int>(uMax));
        return x;
    }
    return x < uMin ? uMin : (x > uMax ? uMax : x);
}

double RadToDeg(double x) {
    return x * 180.0 / PI;
}

double DegToRad(double x) {
    return x * PI * (1.0 / 180.0);
}

double Diagonal(SIZE sz) {
    const double w = sz.cx;
    const double h = sz.cy;
    return std::sqrt(w * w + h * h);
}

double PercentOfDiagonal(double dPcent, SIZE sz) {
    return Diagonal(sz) * dPcent * 0.01;
}

int BorderSizeFromPercent(double dPcent, SIZE sz) {
    // Percentages outside 0..100 give 3; otherwise the truncated size, at least 1: 1% of 300x400
    // (diagonal 500) gives 5.
    if (dPcent < 0.0 || dPcent > 100.0) return 3;
    const int b = static_cast<int>(dPcent * Diagonal(sz) * 0.01);
    return std::max(b, 1);
}

double RoundToDecimals(double x, int n) {
    const double b = std::pow(10.0, n);
    // Works in tenths of the last kept decimal and adds or subtracts 5 before integer division
    // truncates. Example: x 1.25, n 1 gives 125, then 130, 13 and 1.3; for -1.25 it gives -1.3, so
    // halves round away from zero.
    long long d = static_cast<long long>(b * x * 10.0);
    d = x > 0 ? d + 5 : d - 5;
    return static_cast<double>(d / 10) / b;
}

void HsvToRgb(double h, double s, double v, double& r, double& g, double& b) {
    if (s == 0.0) {
        r = g = b = v;
        return;
    }
    // h is in degrees with one sector per 60; h 360 gives sector 6, handled like 0. Example: h 90,
    // s 1, v 1 gives sector 1 with f 0.5, so r 0.5, g 1, b 0.
    const double x = h * (1.0 / 60.0);
    const int i = static_cast<int>(x);
    const double f = x - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    switch (i) {
    case 0:
    case 6:
        r = v, g = t, b = p;
        return;
    case 1:
        r = q, g = v, b = p;
        return;
    case 2:
        r = p, g = v, b = t;
        return;
    case 3:
        r = p, g = q, b = v;
        return;
    case 4:
        r = t, g = p, b = v;
        return;
    case 5:
        break;
    default:
        // After the box, an out-of-range sector falls through and takes the sector 5 values.
        WalertBox(MB_ICONEXCLAMATION, "HsvToRgb(%6.3f,%6.3f,%6.3f) = (%d)\n", h, s, v, i);
    }
    r = v, g = p, b = q;
}

void RgbToHsv(double r, double g, double b, double& h, double& s, double& v) {
    const double dMax = std::max({r, g, b});
    const double dMin = std::min({r, g, b});
    v = dMax;
    s = dMax != 0.0 ? (dMax - dMin) / dMax : 0.0;
    if (s == 0.0) {
        h = 0.0;
        return;
    }
    const double d = dMax - dMin;
    const double rc = (dMax - r) / d;
    const double gc = (dMax - g) / d;
    const double bc = (dMax - b) / d;
    // Example: r 1, g 0.5, b 0 gives s 1, bc 1 and gc 0.5, so h 0.5 times 60, 30 degrees.
    if (r == dMax)
        h = bc - gc;
    else if (g == dMax)
        h = 2.0 + rc - bc;
    else
        h = 4.0 + gc - rc;
    h *= 60.0;
    if (h < 0.0) h += 360.0;
    if (h > 360.0) h -= 360.0;
}

void ColourToHex(char* pszBuffer, COLORREF col) {
    // Writes red first, the reverse of COLORREF's byte order; the buffer must hold 7 chars.
    // RGB(255,0,16) gives "FF0010".
    std::snprintf(pszBuffer, 7, "%06X",
                  GetRValue(col) * 65536 + GetGValue(col) * 256 + GetBValue(col));
}
