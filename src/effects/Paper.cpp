/*
 * Gathers what the paper-like effects share: texture names found by prefix, levels read from byte
 * and float maps, a percentile tone curve, and a texture turned into grain. AcquireGrain fills its
 * CGrain in order: first the tile colours, from the named texture or a generated paper, then their
 * luminance, then a grain stretched between the luminance's 1st and 99th percentiles.
 * ToneStretchTable reads its percentiles through the byte LevelFromTop.
 */
#include "Paper.h"

#include "EffectHelpers.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/Textures.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>

// Adds 0.5 before truncating, so 254.5 gives 255 and 3.49 gives 3, while any negative value gives
// 0.
std::uint8_t Clamp8(double v) {
    return std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v + 0.5));
}

std::vector<std::string> TextureFiles(const char* pszPrefix) {
    std::vector<std::string> v;
    std::error_code ec;
    const std::string szPre = pszPrefix;
    for (const auto& e : std::filesystem::directory_iterator(GetTexturesFolder(), ec)) {
        std::string s = e.path().filename().string();
        if (s.size() < szPre.size() + 4) continue;
        auto lower = [](std::string x) {
            for (char& ch : x)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
            return x;
        };
        const std::string l = lower(s), lp = lower(szPre);
        if (l.compare(0, lp.size(), lp) != 0 || l.substr(l.size() - 4) != ".jpg") continue;
        // The prefix and the ".jpg" extension are matched without regard to case. The name is cut
        // at its first dot, so "bark.old.jpg" is listed as "bark".
        v.push_back(s.substr(0, s.find('.')));
    }
    std::sort(v.begin(), v.end());
    return v;
}

int LevelFromTop(const std::uint8_t* pMap, std::size_t n, double dPcent) {
    if (dPcent <= 0) return 256;
    std::size_t hist[256] = {};
    for (std::size_t i = 0; i < n; ++i)
        ++hist[pMap[i]];
    const double dWant = dPcent / 100.0 * double(n);
    double dSum = 0;
    // Walks down from 255 and stops at 1. It returns 0 only when the pixels at 1 and above fall
    // short, for example when 50 % is asked of a map that is mostly black.
    for (int L = 255; L > 0; --L) {
        dSum += double(hist[L]);
        if (dSum >= dWant) return L;
    }
    return 0;
}

int LevelFromBottom(const std::uint8_t* pMap, std::size_t n, double dPcent) {
    if (dPcent <= 0) return -1;
    std::size_t hist[256] = {};
    for (std::size_t i = 0; i < n; ++i)
        ++hist[pMap[i]];
    const double dWant = dPcent / 100.0 * double(n);
    double dSum = 0;
    for (int L = 0; L < 255; ++L) {
        dSum += double(hist[L]);
        if (dSum >= dWant) return L;
    }
    return 255;
}

void AcquireGrain(const char* pszName, SIZE szDest, int aa, SIZE szSrc, CGrain& out) {
    const std::size_t n = std::size_t(szDest.cx) * szDest.cy;
    out.vTile.assign(n * 3, 0);
    out.vLum.assign(n, 0);
    out.vGrain.assign(n, 0);
    // The weave keeps its size relative to the picture at every level and size.
    const double dDiag = std::hypot(double(szSrc.cx), double(szSrc.cy));
    // A 2000 by 1500 source has a diagonal of 2500, which gives lround(1.79) = 2, so at aa = 2 the
    // stretch is 4. Sources with a diagonal under 700 still stretch by aa.
    const int iStretch = aa * std::max(1, int(std::lround(dDiag / 1400)));
    CDADC* pTex = AcquireTexture(pszName, szDest, iStretch);
    if (pTex) {
        for (int y = 0; y < szDest.cy; ++y) {
            const std::uint8_t* p = pTex->Row(y);
            std::copy(p, p + std::size_t(szDest.cx) * 3,
                      &out.vTile[std::size_t(y) * szDest.cx * 3]);
        }
        DadcPool().Release(pTex);
    } else {
        static std::mutex s_Mutex;
        static std::set<std::string> s_Logged;
        {
            // The lock guards the shared set, so several threads missing the same texture log it
            // only once.
            const std::lock_guard<std::mutex> lock(s_Mutex);
            if (s_Logged.insert(pszName).second) ZLog(LOG_TRACE, "Texture %s not found", pszName);
        }
        // A paper of soft value-noise fibres with a fine tooth.
        const int cx = 150, cy = std::max(1, int(std::lround(150.0 * szDest.cy / szDest.cx)));
        const CValueNoise paper(cx, cy, 2);
        const std::uint32_t key = std::uint32_t(RandomDraw());
        for (int y = 0; y < szDest.cy; ++y)
            for (int x = 0; x < szDest.cx; ++x) {
                const double v = paper.At((x + 0.5) / szDest.cx, (y + 0.5) / szDest.cy);
                // The tooth hashes whole source pixels (x / aa), so its grain keeps the same size
                // at every antialiasing level.
                const double tooth = (HashNoise(key, x / aa, y / aa) & 255) / 255.0;
                const double f = 0.9 + 0.14 * (0.7 * v + 0.3 * tooth);
                std::uint8_t* q = &out.vTile[(std::size_t(y) * szDest.cx + x) * 3];
                q[0] = Clamp8(220 * f), q[1] = Clamp8(230 * f), q[2] = Clamp8(235 * f);
            }
    }
    std::size_t hist[256] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* q = &out.vTile[3 * i];
        // The tile is stored blue, green, red, so the usual 0.299, 0.587 and 0.114 weights appear
        // in reverse order.
        out.vLum[i] = 0.114f * q[0] + 0.587f * q[1] + 0.299f * q[2];
        ++hist[std::min(255, int(out.vLum[i]))];
    }
    int lo = 0, hi = 255;
    // Skips levels from each end until n / 100 pixels (rounded down) have been passed, which gives
    // the 1st and 99th percentiles.
    for (std::size_t s = 0; lo < 255 && (s += hist[lo]) < n / 100;)
        ++lo;
    for (std::size_t s = 0; hi > 0 && (s += hist[hi]) < n / 100;)
        --hi;
    // A span of at least 4 keeps a flat tile, say one entirely at level 200, from dividing by zero
    // or blowing faint noise up to full range.
    const double dSpan = std::max(4, hi - lo);
    for (std::size_t i = 0; i < n; ++i)
        out.vGrain[i] = Clamp8((out.vLum[i] - lo) * 255.0 / dSpan);
}

float LevelFromTop(const std::vector<float>& v, double dShare) {
    std::vector<float> vSorted(v);
    const std::size_t n = vSorted.size();
    // k is the index with the given share above it. For example, n = 100 with dShare 0.1 gives k =
    // 90, and a share of 0 is pinned to the last element.
    const std::size_t k =
        std::min(n - 1, std::size_t(double(n) * std::clamp(1 - dShare, 0.0, 1.0)));
    std::nth_element(vSorted.begin(), vSorted.begin() + std::ptrdiff_t(k), vSorted.end());
    return vSorted[k];
}

void ToneStretchTable(const std::uint8_t* pMap, std::size_t n, std::uint8_t aTable[256]) {
    // L2 has 98 % of the pixels at or above it, so it is the 2nd percentile. L98 has 2 % above it,
    // so it is the 98th.
    const int L2 = LevelFromTop(pMap, n, 98), L50 = LevelFromTop(pMap, n, 50);
    const int L98 = LevelFromTop(pMap, n, 2);
    if (L98 <= L2) {
        for (int v = 0; v < 256; ++v)
            aTable[v] = std::uint8_t(v);
        return;
    }
    const double d = L98 - L2;
    const double t50 = std::clamp((L50 - L2) / d, 0.05, 0.95);
    // The exponent lifts the median to 0.5. If the median sits a quarter of the way up (t50 =
    // 0.25), then g = ln 0.5 / ln 0.25 = 0.5, and 0.25^0.5 = 0.5. Clamping t50 keeps g between
    // about 0.23 and 13.5.
    const double g = std::log(0.5) / std::log(t50);
    for (int v = 0; v < 256; ++v)
        aTable[v] = Clamp8(255 * std::pow(std::clamp((v - L2) / d, 0.0, 1.0), g));
}
