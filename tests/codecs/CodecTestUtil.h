// Helpers of the codec tests: decoding to plain top-down RGB, comparing
// pictures, and little-endian byte builders for hand-made files.
#pragma once

#include "imaging/vic/VicImage.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace codectest {

using Bytes = std::vector<std::uint8_t>;

// A decoded picture: top-down rows of R, G, B bytes.
struct CRgb {
    int iWidth = 0;
    int iHeight = 0;
    std::vector<std::uint8_t> vPixels;
    const std::uint8_t* At(int x, int y) const {
        return vPixels.data() + (std::size_t(y) * std::size_t(iWidth) + std::size_t(x)) * 3;
    }
    std::uint32_t Rgb(int x, int y) const {
        const std::uint8_t* p = At(x, y);
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
};

inline CRgb ToRgb(const vic::CVicImage& img) {
    vic::CVicImage img24;
    const vic::CVicImage* p = &img;
    if (img.iBpp == 8) {
        vic::ConvertTo24(img, img24);
        p = &img24;
    }
    CRgb out;
    out.iWidth = p->iWidth;
    out.iHeight = p->iHeight;
    out.vPixels.resize(std::size_t(p->iWidth) * std::size_t(p->iHeight) * 3);
    for (int y = 0; y < p->iHeight; ++y) {
        const std::uint8_t* s = p->Row(y);
        for (int x = 0; x < p->iWidth; ++x) {
            std::uint8_t* d = out.vPixels.data() + (std::size_t(y) * p->iWidth + x) * 3;
            d[0] = s[3 * x + 2];
            d[1] = s[3 * x + 1];
            d[2] = s[3 * x];
        }
    }
    return out;
}

// Decodes through the library the way the image-file layer does: info, then
// an image at the file's depth, then the load. rc receives the result code.
inline CRgb Decode(int iType, const Bytes& data, int* pRc = nullptr) {
    vic::CFileInfo info;
    int rc = vic::InfoFromMemory(iType, data.data(), data.size(), info);
    CRgb out;
    if (rc == vic::VIC_OK) {
        vic::CVicImage img;
        rc = vic::AllocImage(img, info.iWidth, info.iHeight, info.iBpp);
        if (rc == vic::VIC_OK) rc = vic::LoadFromMemory(iType, data.data(), data.size(), img);
        if (rc == vic::VIC_OK) out = ToRgb(img);
    }
    if (pRc) *pRc = rc;
    return out;
}

// A smooth picture with many colours; odd sizes so rows carry padding and
// chroma subsampling meets a ragged edge.
inline vic::CVicImage Gradient(int w, int h) {
    vic::CVicImage img;
    vic::AllocImage(img, w, h, 24);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = img.Row(y);
        for (int x = 0; x < w; ++x, d += 3) {
            d[0] = std::uint8_t(x * 255 / (w - 1));
            d[1] = std::uint8_t(y * 255 / (h - 1));
            d[2] = std::uint8_t((x + y) * 127 / (w + h - 2) + 64);
        }
    }
    return img;
}

// A 24-bit image of noise from a seed: compresses badly, so a file cut short
// really lacks rows.
inline vic::CVicImage Noise(int w, int h, std::uint32_t uSeed) {
    vic::CVicImage img;
    vic::AllocImage(img, w, h, 24);
    for (auto& b : img.vBits)
        b = std::uint8_t((uSeed = uSeed * 1103515245u + 12345u) >> 24);
    return img;
}

// Largest difference of any channel; -1 when the sizes differ.
inline int MaxDiff(const CRgb& a, const CRgb& b) {
    if (a.iWidth != b.iWidth || a.iHeight != b.iHeight) return -1;
    int m = 0;
    for (std::size_t i = 0; i < a.vPixels.size(); ++i)
        m = std::max(m, std::abs(int(a.vPixels[i]) - int(b.vPixels[i])));
    return m;
}

inline double MeanDiff(const CRgb& a, const CRgb& b) {
    if (a.vPixels.empty() || a.vPixels.size() != b.vPixels.size()) return 1e9;
    double s = 0;
    for (std::size_t i = 0; i < a.vPixels.size(); ++i)
        s += std::abs(int(a.vPixels[i]) - int(b.vPixels[i]));
    return s / double(a.vPixels.size());
}

inline void Put16(Bytes& b, unsigned v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void Append(Bytes& b, std::initializer_list<int> v) {
    for (int x : v)
        b.push_back(std::uint8_t(x));
}

} // namespace codectest
