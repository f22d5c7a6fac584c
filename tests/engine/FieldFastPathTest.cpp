// The force-field passes that run in bands and vector loops against plain
// per-pixel code and against one thread.
#include "TestSupport.h"
#include "base/ThreadPool.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The filter as its description reads, pixel by pixel: correlation with the
// mask, positions outside taking the nearest border value, scaled from the
// range the mask can give, then normalised.
std::vector<std::uint8_t> PlainFilter(const std::vector<std::uint8_t>& vIn, SIZE sz,
                                      const std::vector<signed char>& vMask, SIZE szMask) {
    const int w = sz.cx, h = sz.cy, c = szMask.cx, r = szMask.cy;
    int iSmallest = 0, iLargest = 0;
    for (signed char k : vMask)
        (k < 0 ? iSmallest : iLargest) += 255 * k;
    std::vector<std::uint8_t> vOut(vIn.size(), 0);
    if (iSmallest == iLargest) return vOut;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int s = 0;
            for (int j = 0; j < r; ++j)
                for (int i = 0; i < c; ++i) {
                    const int yy = std::clamp(y + j - r / 2, 0, h - 1);
                    const int xx = std::clamp(x + i - c / 2, 0, w - 1);
                    s += vMask[std::size_t(j * c + i)] * vIn[std::size_t(yy * w + xx)];
                }
            vOut[std::size_t(y * w + x)] =
                static_cast<std::uint8_t>((s - iSmallest) * 255 / (iLargest - iSmallest));
        }
    const auto [lo, hi] = std::minmax_element(vOut.begin(), vOut.end());
    const int iLow = *lo, iHigh = *hi;
    if (iHigh > iLow)
        for (std::uint8_t& v : vOut)
            v = static_cast<std::uint8_t>(std::clamp((v - iLow) * 255 / (iHigh - iLow), 0, 255));
    return vOut;
}

std::vector<std::uint8_t> RandomField(std::mt19937& rng, SIZE sz) {
    std::vector<std::uint8_t> v(std::size_t(sz.cx) * std::size_t(sz.cy));
    for (std::uint8_t& b : v)
        b = static_cast<std::uint8_t>(rng() & 0xFF);
    return v;
}

// A field whose values take only part of 0..255, so normalising has work.
CDADC Photo(int w, int h) {
    CDADC d(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.GetDC()->SetPixel(x, y, RGB(40 + (x * 7 + y) % 120, 60 + (x ^ y) % 90, 30 + y % 100));
    return d;
}

// Runs fn on nThreads threads and gives the field it leaves.
template <class F> std::vector<std::uint8_t> WithThreads(int nThreads, F fn) {
    SetRenderThreads(nThreads);
    std::vector<std::uint8_t> v = fn();
    SetRenderThreads(0);
    return v;
}

} // namespace

// Every mask shape the filter takes (odd sides, at most 34 cells), with random
// cells, on random fields whose width is smaller than, equal to and larger
// than the mask: the fast path gives the plain bytes on one and on three threads.
TEST(FieldFastPath, FilterMatchesThePlainCorrelationForEveryMaskShape) {
    std::mt19937 rng(2718);
    const SIZE aSizes[] = {{1, 1}, {3, 40}, {7, 7}, {37, 29}, {64, 3}};
    for (int c = 1; c <= FF_FILTER_MAX_CELLS; c += 2)
        for (int r = 1; c * r <= FF_FILTER_MAX_CELLS; r += 2) {
            std::vector<signed char> vMask(std::size_t(c * r));
            for (signed char& k : vMask)
                k = static_cast<signed char>(int(rng() % 255) - 127);
            for (SIZE sz : aSizes) {
                const std::vector<std::uint8_t> vIn = RandomField(rng, sz);
                const std::vector<std::uint8_t> vPlain = PlainFilter(vIn, sz, vMask, {c, r});
                for (int nThreads : {1, 3}) {
                    const auto vFast = WithThreads(nThreads, [&] {
                        std::vector<std::uint8_t> vOut(vIn.size(), 7);
                        ApplyFFFilter(vOut.data(), vIn.data(), sz, vMask.data(), {c, r});
                        return vOut;
                    });
                    ASSERT_EQ(vFast, vPlain) << c << " x " << r << " mask on " << sz.cx << " x "
                                             << sz.cy << ", " << nThreads << " threads";
                }
            }
        }
}

// The emboss ramps (k - w, and negated) up to the widest, on a smooth field
// with a flat stretch, where the extremes of a ramp meet.
TEST(FieldFastPath, RampMasksMatchThePlainCorrelation) {
    const SIZE sz{90, 70};
    std::vector<std::uint8_t> vIn(std::size_t(sz.cx * sz.cy));
    for (int y = 0; y < sz.cy; ++y)
        for (int x = 0; x < sz.cx; ++x)
            vIn[std::size_t(y * sz.cx + x)] =
                static_cast<std::uint8_t>(x < 30 ? 128 : (x * x + 3 * y) % 256);
    for (int iWidth = 1; 2 * iWidth + 1 <= FF_FILTER_MAX_CELLS; ++iWidth)
        for (bool bNegate : {false, true}) {
            std::vector<signed char> vMask;
            for (int k = 0; k <= 2 * iWidth; ++k)
                vMask.push_back(static_cast<signed char>(bNegate ? iWidth - k : k - iWidth));
            for (SIZE szMask : {SIZE{int(vMask.size()), 1}, SIZE{1, int(vMask.size())}}) {
                std::vector<std::uint8_t> vOut(vIn.size());
                ApplyFFFilter(vOut.data(), vIn.data(), sz, vMask.data(), szMask);
                EXPECT_EQ(vOut, PlainFilter(vIn, sz, vMask, szMask))
                    << "width " << iWidth << (bNegate ? " negated " : " ") << szMask.cx << " x "
                    << szMask.cy;
            }
        }
}

// Building, smoothing (radius larger than a band), edge maps and the density
// filter give the same bytes on one and on several threads.
TEST(FieldFastPath, FieldPassesGiveTheSameBytesOnOneAndSeveralThreads) {
    const CDADC photo = Photo(83, 211);
    const SIZE sz = photo.Size();
    const std::size_t n = std::size_t(sz.cx) * std::size_t(sz.cy);
    struct CCase {
        const char* pszName;
        int iSmooth;
        double dHue;
    };
    const CCase aCases[] = {{"brightness", 0, -1.0},
                            {"smoothed 3", 3, -1.0},
                            {"smoothed 40", 40, -1.0},
                            {"edges", -1, -1.0},
                            {"hue 200", 0, 200.0}};
    for (const CCase& c : aCases) {
        CHsvSelection hsv;
        if (c.dHue >= 0.0) hsv = CHsvSelection(c.dHue, 0.8, 0.9);
        hsv.SetSmooth(c.iSmooth);
        auto Build = [&] {
            std::uint8_t* pFF = CreateForceField(&photo, hsv);
            std::vector<std::uint8_t> v(pFF, pFF + n);
            KeepDenseForceField(pFF, sz, 255LL * 30, 5);
            v.insert(v.end(), pFF, pFF + n);
            ReleaseForceFieldRam(pFF);
            return v;
        };
        EXPECT_EQ(WithThreads(1, Build), WithThreads(3, Build)) << c.pszName;
    }
}
