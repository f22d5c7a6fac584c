// Reads for effects that take many samples a pixel, inlined: bilinear reads
// of a picture (exactly what SampleBilinear gives) and of one-channel float
// maps that share a point (exactly what MapBilinear gives, once the weights),
// and smooth curves from a table instead of a power or a cosine a pixel.
#pragma once

#include "imaging/DADC.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CBilinearSampler {
public:
    explicit CBilinearSampler(const CDADC& src)
        : m_pRow0(src.Row(0)), m_iStride(src.Height() > 1 ? src.Row(0) - src.Row(1) : 0),
          m_w(src.Width()), m_h(src.Height()), m_dMaxX(src.Width() - 1.0),
          m_dMaxY(src.Height() - 1.0) {}

    // The colour at (x, y) in source pixels, clamped into the picture, as
    // blue, green, red.
    void At(double x, double y, float bgr[3]) const {
        x = std::clamp(x, 0.0, m_dMaxX);
        y = std::clamp(y, 0.0, m_dMaxY);
        const int x0 = std::min(int(x), m_w - 1), y0 = std::min(int(y), m_h - 1);
        const int x1 = std::min(x0 + 1, m_w - 1), y1 = std::min(y0 + 1, m_h - 1);
        const float fx = float(x - x0), fy = float(y - y0);
        const std::uint8_t* r0 = m_pRow0 - std::ptrdiff_t(y0) * m_iStride;
        const std::uint8_t* r1 = m_pRow0 - std::ptrdiff_t(y1) * m_iStride;
        const std::uint8_t* a = r0 + std::size_t(x0) * 3;
        const std::uint8_t* b = r0 + std::size_t(x1) * 3;
        const std::uint8_t* c = r1 + std::size_t(x0) * 3;
        const std::uint8_t* d = r1 + std::size_t(x1) * 3;
        for (int k = 0; k < 3; ++k) {
            const float top = a[k] + (b[k] - a[k]) * fx;
            const float bottom = c[k] + (d[k] - c[k]) * fx;
            bgr[k] = top + (bottom - top) * fy;
        }
    }

private:
    const std::uint8_t* m_pRow0;
    std::ptrdiff_t m_iStride;
    int m_w, m_h;
    double m_dMaxX, m_dMaxY;
};

// One point of a one-channel map of the given size, clamped into it: the four
// neighbours and the weights, found once for every map of that size.
class CMapTap {
public:
    CMapTap(SIZE sz, double x, double y) {
        x = std::clamp(x, 0.0, double(sz.cx - 1));
        y = std::clamp(y, 0.0, double(sz.cy - 1));
        const int x0 = std::min(int(x), sz.cx - 1), y0 = std::min(int(y), sz.cy - 1);
        const int x1 = std::min(x0 + 1, sz.cx - 1), y1 = std::min(y0 + 1, sz.cy - 1);
        m_fx = float(x - x0), m_fy = float(y - y0);
        m_i00 = std::size_t(y0) * sz.cx + x0, m_i01 = std::size_t(y0) * sz.cx + x1;
        m_i10 = std::size_t(y1) * sz.cx + x0, m_i11 = std::size_t(y1) * sz.cx + x1;
    }
    float Read(const float* pMap) const {
        const float a = pMap[m_i00] + (pMap[m_i01] - pMap[m_i00]) * m_fx;
        const float b = pMap[m_i10] + (pMap[m_i11] - pMap[m_i10]) * m_fx;
        return a + (b - a) * m_fy;
    }

private:
    std::size_t m_i00, m_i01, m_i10, m_i11;
    float m_fx, m_fy;
};

// A smooth function on 0..1 tabulated in steps and read linearly; arguments
// outside 0..1 read its ends. Off by far less than a grey level for curves
// like powers and cosines.
class CCurve {
public:
    template <class F>
    explicit CCurve(F f, int iSteps = 1024) : m_dSteps(iSteps), m_v(std::size_t(iSteps) + 2) {
        for (int i = 0; i <= iSteps; ++i)
            m_v[std::size_t(i)] = float(f(double(i) / iSteps));
        m_v[std::size_t(iSteps) + 1] = m_v[std::size_t(iSteps)];
    }
    double operator()(double x) const {
        const double p = std::clamp(x, 0.0, 1.0) * m_dSteps;
        const std::size_t i = std::size_t(p);
        return m_v[i] + (m_v[i + 1] - m_v[i]) * (p - double(i));
    }

private:
    double m_dSteps;
    std::vector<float> m_v;
};
