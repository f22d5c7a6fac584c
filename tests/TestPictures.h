// A small picture for tests that write, open or hand over an image: smooth
// gradients in each channel, so that every row and column differs.
#pragma once

#include "imaging/DADC.h"

#include <cstdint>
#include <memory>

inline std::unique_ptr<CDADC> MakeTestPicture(int w, int h) {
    auto p = std::make_unique<CDADC>(SIZE{w, h});
    for (int y = 0; y < h; ++y) {
        std::uint8_t* q = p->Row(y);
        for (int x = 0; x < w; ++x, q += 3) {
            q[0] = static_cast<std::uint8_t>(x * 4);
            q[1] = static_cast<std::uint8_t>(y * 4 + x);
            q[2] = static_cast<std::uint8_t>(255 - x * 2 - y);
        }
    }
    return p;
}
