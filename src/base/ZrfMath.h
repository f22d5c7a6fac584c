// Random numbers, ranges and colour helpers. Every random decision of the
// program goes through these draws, so the same seed gives the same picture.
#pragma once

#include "WinTypes.h"

#include <algorithm>
#include <cstdint>

constexpr double PI = 3.14159265359;
constexpr double TWO_PI = 6.28318530718;
constexpr double HALF_PI = 1.570796326795;

// Per-thread linear congruential generator: state = state * 214013 + 2531011,
// each draw is bits 16..30 of the new state. A thread never seeded starts at 1.
void SeedRandom(std::uint32_t uSeed);
int RandomDraw(); // 0..32767
std::uint32_t RandomState();

int RandomInt(int a, int b);
double RandomReal(double a, double b);
bool RandomBool();
COLORREF RandomColour();

double KeepWithinRange(double x, double dMin, double dMax);
int KeepWithinRange(int x, int iMin, int iMax);
unsigned KeepWithinRange(unsigned x, unsigned uMin, unsigned uMax);

double RadToDeg(double x);
double DegToRad(double x);
double Diagonal(SIZE sz);
double PercentOfDiagonal(double dPcent, SIZE sz);
int BorderSizeFromPercent(double dPcent, SIZE sz);
double RoundToDecimals(double x, int n);

void HsvToRgb(double h, double s, double v, double& r, double& g, double& b);
void RgbToHsv(double r, double g, double b, double& h, double& s, double& v);
// Both run once a pixel in many effects, so they are inline in their loops.
inline COLORREF MixColours(double u, COLORREF colFirst, COLORREF colSecond) {
    u = std::clamp(u, 0.0, 1.0);
    auto mix = [u](int first, int second) {
        return static_cast<int>((1.0 - u) * second + u * first);
    };
    return RGB(mix(GetRValue(colFirst), GetRValue(colSecond)),
               mix(GetGValue(colFirst), GetGValue(colSecond)),
               mix(GetBValue(colFirst), GetBValue(colSecond)));
}
inline COLORREF ScaleColour(COLORREF col, double f) {
    auto scale = [f](int c) { return std::min(255, static_cast<int>(c * f)); };
    return RGB(scale(GetRValue(col)), scale(GetGValue(col)), scale(GetBValue(col)));
}
// Six hexadecimal digits, red first; the buffer holds at least 7 bytes.
void ColourToHex(char* pszBuffer, COLORREF col);
