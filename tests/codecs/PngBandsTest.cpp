// PNG files are compressed in bands of rows on several threads: the file must
// be the same bytes for any number of threads, a standard stream that reads
// back to the picture, at heights around the band size.
#include "base/ThreadPool.h"
#include "imaging/vic/VicImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

vic::CVicImage Picture(int w, int h) {
    vic::CVicImage img;
    EXPECT_EQ(vic::AllocImage(img, w, h, 24), vic::VIC_OK);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = img.Row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            // Flat runs, gradients and noise, so every kind of deflate block occurs.
            const bool bNoise = (x / 7 + y / 5) % 3 == 0;
            p[0] = std::uint8_t(bNoise ? (x * 2654435761u + y * 40503u) >> 13 : x);
            p[1] = std::uint8_t(y < h / 2 ? 200 : x + y);
            p[2] = std::uint8_t(bNoise ? (x * y * 31u) >> 3 : 17);
        }
    }
    return img;
}

std::vector<std::uint8_t> Encode(const vic::CVicImage& img, int nThreads) {
    SetRenderThreads(nThreads);
    std::vector<std::uint8_t> v;
    EXPECT_EQ(vic::SaveToMemory(vic::IMG_PNG, img, 0, v), vic::VIC_OK);
    SetRenderThreads(0);
    return v;
}

} // namespace

TEST(PngBands, SameBytesOnAnyThreadsAndTheSamePictureBack) {
    for (int h : {1, 63, 64, 65, 200}) {
        for (int w : {1, 33}) {
            const vic::CVicImage img = Picture(w, h);
            const std::vector<std::uint8_t> vOne = Encode(img, 1);
            EXPECT_EQ(vOne, Encode(img, 3)) << w << " x " << h;
            vic::CVicImage back;
            ASSERT_EQ(vic::LoadFromMemory(vic::IMG_PNG, vOne.data(), vOne.size(), back),
                      vic::VIC_OK)
                << w << " x " << h;
            ASSERT_EQ(back.iWidth, w);
            ASSERT_EQ(back.iHeight, h);
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(std::memcmp(back.Row(y), img.Row(y), std::size_t(w) * 3), 0)
                    << "row " << y << " of " << w << " x " << h;
        }
    }
}
