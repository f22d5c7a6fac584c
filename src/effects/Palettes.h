// Default palettes shared by several effects.
#pragma once

#include "base/WinTypes.h"

constexpr int STANDARD_PALETTE_SIZE = 25;
constexpr int REDUCTION_PALETTE_SIZE = 36;

// Primaries, secondaries and a few mixed tones; Warp Print takes the first 16.
extern const COLORREF STANDARD_PALETTE[STANDARD_PALETTE_SIZE];
// The candidate colours of Color Reduction.
extern const COLORREF REDUCTION_PALETTE[REDUCTION_PALETTE_SIZE];

// Entry i is hue i * 360 / n degrees at full saturation and value, as the
// colour selection converts it.
const COLORREF* HuePalette8();
const COLORREF* HuePalette36();
