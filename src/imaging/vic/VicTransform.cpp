// Resizing and rotation of library images.
#include "VicImage.h"

#include "base/ZrfMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace vic {

namespace {

constexpr int WEIGHT_BITS = 14;
constexpr int WEIGHT_ONE = 1 << WEIGHT_BITS;

// The source pixels and integer weights (summing to WEIGHT_ONE) that make one
// output pixel along one axis. Enlarging interpolates linearly between the two
// nearest pixels; reducing widens the same tent to the reduction factor, so
// every source pixel contributes and fine detail does not alias.
struct CTaps {
    std::vector<int> vFirst; // first source index per output pixel
    std::vector<int> vCount; // number of taps per output pixel
    std::vector<int> vIndex; // source indexes, clamped to the image
    std::vector<int> vWeight;
};

CTaps MakeTaps(int nSrc, int nDst) {
    CTaps t;
    t.vFirst.resize(nDst);
    t.vCount.resize(nDst);
    const double dScale = static_cast<double>(nSrc) / nDst;
    const double dSupport = std::max(1.0, dScale);
    std::vector<double> vW;
    for (int i = 0; i < nDst; ++i) {
        const double c = (i + 0.5) * dScale - 0.5;
        const int iLo = static_cast<int>(std::floor(c - dSupport)) + 1;
        const int iHi = static_cast<int>(std::floor(c + dSupport));
        vW.clear();
        double dSum = 0.0;
        for (int j = iLo; j <= iHi; ++j) {
            const double w = std::max(0.0, 1.0 - std::fabs((j - c) / dSupport));
            vW.push_back(w);
            dSum += w;
        }
        t.vFirst[i] = static_cast<int>(t.vIndex.size());
        t.vCount[i] = iHi - iLo + 1;
        int iTotal = 0, iBest = 0;
        for (int k = 0; k <= iHi - iLo; ++k) {
            const int w = dSum > 0 ? static_cast<int>(std::lround(vW[k] / dSum * WEIGHT_ONE)) : 0;
            t.vIndex.push_back(std::clamp(iLo + k, 0, nSrc - 1));
            t.vWeight.push_back(w);
            iTotal += w;
            if (w > t.vWeight[t.vFirst[i] + iBest]) iBest = k;
        }
        // Rounding must not brighten or darken: the largest weight takes the rest.
        t.vWeight[t.vFirst[i] + iBest] += WEIGHT_ONE - iTotal;
    }
    return t;
}

} // namespace

int ResizeEx(const CVicImage& src, CVicImage& dst, int iMode) {
    if (src.Empty() || dst.Empty() || src.iBpp != 24 || dst.iBpp != 24) return VIC_BAD_ARGUMENT;
    const int sw = src.iWidth, sh = src.iHeight, dw = dst.iWidth, dh = dst.iHeight;
    try {
        const CTaps tx = MakeTaps(sw, dw);
        const CTaps ty = MakeTaps(sh, dh);
        // Horizontal pass into 16-bit intermediates (8 bits of fraction kept).
        std::vector<std::uint16_t> vMid(std::size_t(dw) * 3 * sh);
        for (int y = 0; y < sh; ++y) {
            const std::uint8_t* pSrc = src.Row(y);
            std::uint16_t* pMid = vMid.data() + std::size_t(y) * dw * 3;
            for (int x = 0; x < dw; ++x) {
                int b = 0, g = 0, r = 0;
                const int iFirst = tx.vFirst[x];
                for (int k = 0; k < tx.vCount[x]; ++k) {
                    const std::uint8_t* p = pSrc + std::size_t(tx.vIndex[iFirst + k]) * 3;
                    const int w = tx.vWeight[iFirst + k];
                    b += w * p[0], g += w * p[1], r += w * p[2];
                }
                constexpr int SHIFT = WEIGHT_BITS - 8;
                pMid[x * 3 + 0] =
                    static_cast<std::uint16_t>(std::clamp((b + 32) >> SHIFT, 0, 65280));
                pMid[x * 3 + 1] =
                    static_cast<std::uint16_t>(std::clamp((g + 32) >> SHIFT, 0, 65280));
                pMid[x * 3 + 2] =
                    static_cast<std::uint16_t>(std::clamp((r + 32) >> SHIFT, 0, 65280));
            }
        }
        // Vertical pass straight into the target rows.
        std::vector<int> vAcc(std::size_t(dw) * 3);
        for (int y = 0; y < dh; ++y) {
            std::fill(vAcc.begin(), vAcc.end(), 0);
            const int iFirst = ty.vFirst[y];
            for (int k = 0; k < ty.vCount[y]; ++k) {
                const std::uint16_t* pMid =
                    vMid.data() + std::size_t(ty.vIndex[iFirst + k]) * dw * 3;
                const int w = ty.vWeight[iFirst + k];
                for (std::size_t i = 0; i < vAcc.size(); ++i)
                    vAcc[i] += w * pMid[i];
            }
            std::uint8_t* pDst = dst.Row(y);
            constexpr int SHIFT = WEIGHT_BITS + 8;
            for (std::size_t i = 0; i < vAcc.size(); ++i)
                pDst[i] = static_cast<std::uint8_t>(
                    std::clamp((vAcc[i] + (1 << (SHIFT - 1))) >> SHIFT, 0, 255));
        }
    } catch (const std::bad_alloc&) {
        return VIC_NO_MEMORY;
    }
    return VIC_OK;
}

int Rotate(const CVicImage& src, double dAngle, CVicImage& dst) {
    if (src.Empty() || dst.Empty() || src.iBpp != 24 || dst.iBpp != 24) return VIC_BAD_ARGUMENT;
    const int w = src.iWidth, h = src.iHeight, wd = dst.iWidth, hd = dst.iHeight;
    double dTurn = std::fmod(dAngle, 360.0);
    if (dTurn < 0) dTurn += 360.0;

    // Quarter turns move whole pixels: exact permutations, no interpolation.
    if (dTurn == 0.0 || dTurn == 90.0 || dTurn == 180.0 || dTurn == 270.0) {
        const bool bSwap = dTurn == 90.0 || dTurn == 270.0;
        if ((bSwap ? h : w) != wd || (bSwap ? w : h) != hd) return VIC_BAD_ARGUMENT;
        for (int y = 0; y < hd; ++y) {
            std::uint8_t* pDst = dst.Row(y);
            for (int x = 0; x < wd; ++x, pDst += 3) {
                int sx, sy;
                if (dTurn == 0.0)
                    sx = x, sy = y;
                else if (dTurn == 90.0) // clockwise: the top row becomes the right column
                    sx = y, sy = h - 1 - x;
                else if (dTurn == 180.0)
                    sx = w - 1 - x, sy = h - 1 - y;
                else
                    sx = w - 1 - y, sy = x;
                std::memcpy(pDst, src.Row(sy) + std::size_t(sx) * 3, 3);
            }
        }
        return VIC_OK;
    }

    // Any other angle: each target pixel centre is turned back into the source
    // and sampled bilinearly; centres that fall outside keep the target colour.
    const double a = DegToRad(dAngle);
    const double dSin = std::sin(a), dCos = std::cos(a);
    const double cxs = w / 2.0, cys = h / 2.0, cxd = wd / 2.0, cyd = hd / 2.0;
    for (int y = 0; y < hd; ++y) {
        std::uint8_t* pDst = dst.Row(y);
        const double dy = y + 0.5 - cyd;
        for (int x = 0; x < wd; ++x, pDst += 3) {
            const double dx = x + 0.5 - cxd;
            const double sx = dCos * dx + dSin * dy + cxs;
            const double sy = -dSin * dx + dCos * dy + cys;
            if (sx < 0.0 || sy < 0.0 || sx >= w || sy >= h) continue;
            const double fx = sx - 0.5, fy = sy - 0.5;
            const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
            const double ax = fx - x0, ay = fy - y0;
            const int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
            const int ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
            const std::uint8_t* p00 = src.Row(ya) + std::size_t(xa) * 3;
            const std::uint8_t* p01 = src.Row(ya) + std::size_t(xb) * 3;
            const std::uint8_t* p10 = src.Row(yb) + std::size_t(xa) * 3;
            const std::uint8_t* p11 = src.Row(yb) + std::size_t(xb) * 3;
            for (int c = 0; c < 3; ++c) {
                const double v = (1 - ay) * ((1 - ax) * p00[c] + ax * p01[c]) +
                                 ay * ((1 - ax) * p10[c] + ax * p11[c]);
                pDst[c] = static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
            }
        }
    }
    return VIC_OK;
}

} // namespace vic
