// What the paper-like effects share: the texture tiles of a prefix, a
// texture laid over the destination as a grain (with a generated paper when
// the named texture is missing), and levels read from a map's histogram.
#pragma once

#include "base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A value brought to 0..255, rounded.
std::uint8_t Clamp8(double v);

// The texture names with the prefix, sorted, so that a random pick is the same
// on every machine holding the same files.
std::vector<std::string> TextureFiles(const char* pszPrefix);

// The level L at which the pixels with values >= L first reach pcent % of all
// pixels; 256 (nothing) for 0 %.
int LevelFromTop(const std::uint8_t* pMap, std::size_t n, double dPcent);
// The level L at which the pixels with values <= L first reach pcent % of all
// pixels; -1 (nothing) for 0 %.
int LevelFromBottom(const std::uint8_t* pMap, std::size_t n, double dPcent);
// The value above which the given share (0..1) of the map lies.
float LevelFromTop(const std::vector<float>& v, double dShare);

// A tone table that spreads a map between its 2nd and 98th percentile and
// puts its median on mid-grey (a power curve), so dark, pale and flat photos
// use the whole range.
void ToneStretchTable(const std::uint8_t* pMap, std::size_t n, std::uint8_t aTable[256]);

// A texture laid over the destination: its colours, raw luminance, and a grain
// 0..255 stretched between the tile's 1st and 99th percentile (the shipped
// tiles are pale and flat, so the raw tile hardly shows).
struct CGrain {
    std::vector<std::uint8_t> vTile; // b, g, r per destination pixel
    std::vector<float> vLum;
    std::vector<std::uint8_t> vGrain;
};

// The named texture over a destination of szDest at level aa for an original
// of szSrc; a texture that is missing gives a generated paper (logged once).
void AcquireGrain(const char* pszName, SIZE szDest, int aa, SIZE szSrc, CGrain& out);
