// Texture images: JPG files in the textures folder, tiled over a surface of the
// size an effect needs.
#pragma once

#include "base/WinTypes.h"

#include <string>

class CDADC;

// Set once at start-up (the read-only data folder + "/Textures").
void SetTexturesFolder(const std::string& szFolder);
std::string GetTexturesFolder();

// The file "<folder>/<name>.JPG" (name and extension matched without regard to
// case) read through the surface pool and tiled from the top-left corner over
// a pool surface of the size given, each tile stretched by the factor (at
// least 1). The caller releases the result to the pool. nullptr when the file
// does not exist or cannot be read, or no surface is free.
CDADC* AcquireTexture(const char* pszName, SIZE sz, int iStretch);
