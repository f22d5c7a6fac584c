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

// A draw 0..32767 scaled to a..b as RandomInt does.
inline int ScaleDraw(int r, int a, int b) {
    if (r == 32767) r = 32766;
    // 64-bit product: wide ranges must not overflow the integer arithmetic.
    return a + static_cast<int>((static_cast<std::int64_t>(b) - a + 1) * r / 32767);
}

// The thread's generator held in a local for a tight loop of draws: the same
// numbers, in the same order, as the functions above; the state goes back to
// the thread when the run ends. No other draw may happen while it lives.
class CDrawRun {
public:
    CDrawRun() : m_uState(RandomState()) {}
    ~CDrawRun() { SeedRandom(m_uState); }
    CDrawRun(const CDrawRun&) = delete;
    CDrawRun& operator=(const CDrawRun&) = delete;

    int Draw() {
        m_uState = m_uState * 214013u + 2531011u;
        return static_cast<int>((m_uState >> 16) & 0x7FFF);
    }
    int Int(int a, int b) { return ScaleDraw(Draw(), a, b); }
    COLORREF Colour() {
        const int r = Int(0, 255);
        const int g = Int(0, 255);
        const int b = Int(0, 255);
        return RGB(r, g, b);
    }

private:
    std::uint32_t m_uState;
};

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
