// One fuzz body for every image decoder: header, then a full load, then (for
// small pictures) a write back in the same format, so the writers see odd
// sizes and palettes too.
#pragma once

#include "imaging/vic/VicImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline int FuzzDecode(int iType, const std::uint8_t* p, std::size_t n) {
    vic::CFileInfo info;
    if (vic::InfoFromMemory(iType, p, n, info) != vic::VIC_OK) return 0;
    // Huge but legal sizes decode the same rows as small ones, only slower.
    if (std::int64_t(info.iWidth) * info.iHeight > (1 << 24)) return 0;
    vic::CVicImage img;
    if (vic::AllocImage(img, info.iWidth, info.iHeight, info.iBpp) != vic::VIC_OK) return 0;
    if (vic::LoadFromMemory(iType, p, n, img) != vic::VIC_OK) return 0;
    // HEIF and AVIF encoders take far longer than a decode and are the
    // libraries' own; the round-trip tests give them odd sizes.
    const bool bSlowWriter = iType == vic::IMG_HEIF || iType == vic::IMG_AVIF;
    if (!bSlowWriter && std::int64_t(img.iWidth) * img.iHeight <= 4096) {
        std::vector<std::uint8_t> out;
        vic::SaveToMemory(iType, img, 75, out);
    }
    return 0;
}
