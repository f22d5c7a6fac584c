/*
 * Holds the fixed palettes as constant tables and builds the hue palettes on first use. Each hue
 * palette is kept in a function-local static array, so every later call returns a pointer to the
 * same storage, valid for the rest of the program.
 */
#include "Palettes.h"

#include "engine/HsvSelection.h"

#include <array>

const COLORREF STANDARD_PALETTE[STANDARD_PALETTE_SIZE] = {
    RGB(0, 0, 0),       RGB(0, 0, 255),     RGB(0, 255, 0),     RGB(0, 255, 255),
    RGB(255, 0, 0),     RGB(255, 0, 255),   RGB(255, 255, 0),   RGB(255, 255, 255),
    RGB(255, 128, 64),  RGB(255, 255, 128), RGB(128, 255, 128), RGB(128, 255, 0),
    RGB(0, 128, 0),     RGB(0, 64, 0),      RGB(255, 128, 0),   RGB(128, 128, 255),
    RGB(255, 0, 128),   RGB(128, 0, 255),   RGB(192, 192, 192), RGB(128, 255, 255),
    RGB(255, 128, 255), RGB(255, 128, 0),   RGB(64, 0, 0),      RGB(128, 128, 0),
    RGB(64, 0, 128)};

const COLORREF REDUCTION_PALETTE[REDUCTION_PALETTE_SIZE] = {
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(128, 128, 128), RGB(255, 0, 0),
    RGB(0, 255, 0),     RGB(0, 0, 255),     RGB(255, 255, 0),   RGB(128, 64, 64),
    RGB(255, 128, 128), RGB(0, 128, 0),     RGB(128, 255, 128), RGB(217, 179, 179),
    RGB(128, 128, 255), RGB(128, 128, 0),   RGB(255, 202, 176), RGB(255, 255, 183),
    RGB(181, 220, 249), RGB(255, 184, 113), RGB(52, 128, 128),  RGB(193, 255, 193),
    RGB(128, 0, 0),     RGB(51, 255, 255),  RGB(255, 191, 128), RGB(0, 0, 128),
    RGB(0, 0, 255),     RGB(42, 0, 255),    RGB(84, 0, 255),    RGB(127, 0, 255),
    RGB(170, 0, 255),   RGB(212, 0, 255),   RGB(255, 0, 255),   RGB(255, 0, 212),
    RGB(255, 0, 170),   RGB(255, 0, 127),   RGB(255, 0, 84),    RGB(0, 255, 255)};

namespace {

// Steps the hue evenly round the circle and never reaches 360. For N = 8 the hues are 0, 45, 90
// and so on up to 315 degrees.
template <int N> std::array<COLORREF, N> MakeHuePalette() {
    std::array<COLORREF, N> a{};
    for (int i = 0; i < N; ++i)
        a[i] = CHsvSelection(i * 360.0 / N, 1.0, 1.0).Colour();
    return a;
}

} // namespace

const COLORREF* HuePalette8() {
    // C++ runs this initialisation once, on the first call, even when several threads make that
    // call at the same time.
    static const std::array<COLORREF, 8> palette = MakeHuePalette<8>();
    return palette.data();
}

const COLORREF* HuePalette36() {
    static const std::array<COLORREF, 36> palette = MakeHuePalette<36>();
    return palette.data();
}
