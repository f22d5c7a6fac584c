#include "Mix.h"

#include "FilterRegistry.h"

#include "Filter.h"
#include "ParamTable.h"
#include "base/CLocale.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/ThreadPool.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const char* const s_apszMixDesc[MIX_GEOMETRIES] = {
    "Off (no mix)",      "Even (all over)",     "Left-Right",         "Right-Left",
    "Top-Bottom",        "Bottom-Top",          "Circular In-Out",    "Circular Vignette",
    "Elliptical In-Out", "Elliptical Vignette", "Rectangular In-Out", "Rectangular Vignette",
};

bool EqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

inline double Sq(double d) {
    return d * d;
}

// The parts of the base value that depend on one coordinate only. The plain
// weight function and the row-by-row path of AAMixBlit share them, so both
// give the same bits.
inline double Frac(int i, int n) {
    return static_cast<double>(i) / n;
}
inline double CircleTerm(int i, int n) {
    return Sq(i - n / 2.0);
}
inline double EllipseTerm(int i, int n) {
    return Sq(2.0 * std::fabs(Frac(i, n) - 0.5));
}
inline double RectTermX(int x, int w) {
    return std::fabs(Frac(x, w) - 0.5);
}
inline double RectTermY(int y, int h) {
    return std::fabs(0.5 - Frac(y, h));
}

inline double CircleBase(int g, double dSum, double R) {
    const double dc = std::sqrt(dSum);
    return g == 6 ? 1.0 - dc / R : dc / R;
}
inline double EllipseBase(int g, double dSum) {
    const double de = std::sqrt(dSum);
    return g == 8 ? 1.0 - de / 2.0 : de / 2.0;
}
inline double RectBase(int g, double dMax) {
    const double dr = 2.0 * dMax;
    return g == 10 ? 1.0 - dr : dr;
}

// From the base value to the weight of the original: the margin moves the
// middle of the transition, the sharpness sets its width.
struct CWeightMap {
    int iGeom = 0;
    double m = 0.5, k = 1.0, lo = 0.25, hi = 0.75;

    explicit CWeightMap(const CMixRecord& mix) : iGeom(mix.iGeom) {
        // A margin of 0 or 100 makes the broken line below divide by zero and
        // would turn NaN or infinity into pixel bytes; the sliders never go
        // there, but a preset may, so keep it within 1..99.
        const int iMargin = std::clamp(mix.iMargin, 1, 99);
        m = iMargin / 100.0;
        k = m / (1.0 - m);
        lo = (mix.iSharp / 2) / 100.0;
        hi = 1.0 - lo;
    }

    double Original(double v) const {
        const double vm = v < m ? v * (1.0 - m) / m : (v - m) * k + (1.0 - m);
        if (iGeom == 1) {
            // An even share outside 0..100 % would push the blend outside the
            // byte range.
            return std::clamp(vm, 0.0, 1.0);
        }
        if (vm <= lo) return 1.0;
        if (vm >= hi) return 0.0;
        return (vm - hi) / (lo - hi);
    }
};

// Base value of the plain weight function; false for an unknown geometry.
bool BaseValue(int x, int y, int w, int h, const CMixRecord& mix, double R, double& v) {
    const int g = mix.iGeom;
    switch (g) {
    case 1:
        v = mix.iSharp / 100.0;
        return true;
    case 2:
        v = 1.0 - Frac(x, w);
        return true;
    case 3:
        v = Frac(x, w);
        return true;
    case 4:
        v = 1.0 - Frac(y, h);
        return true;
    case 5:
        v = Frac(y, h);
        return true;
    case 6:
    case 7:
        v = CircleBase(g, CircleTerm(x, w) + CircleTerm(y, h), R);
        return true;
    case 8:
    case 9:
        v = EllipseBase(g, EllipseTerm(x, w) + EllipseTerm(y, h));
        return true;
    case 10:
    case 11:
        v = RectBase(g, std::max(RectTermX(x, w), RectTermY(y, h)));
        return true;
    default:
        return false;
    }
}

// The weights of the original for one destination row, worked out per row and
// per column where the geometry separates. Gives exactly the values of
// ComputeMixWeights.
class CRowWeights {
public:
    CRowWeights(int w, int h, const CMixRecord& mix)
        : m_w(w), m_h(h), m_iGeom(mix.iGeom), m_Map(mix), m_R(std::sqrt(Sq(w) + Sq(h)) / 2.0),
          m_vA(static_cast<std::size_t>(w)) {
        const int g = m_iGeom;
        if (g == 2 || g == 3 || g == 10 || g == 11) m_vColA.resize(m_vA.size());
        if (g >= 6 && g <= 11) m_vColTerm.resize(m_vA.size());
        for (int x = 0; x < w; ++x) {
            switch (g) {
            case 2:
                m_vColA[x] = m_Map.Original(1.0 - Frac(x, w));
                break;
            case 3:
                m_vColA[x] = m_Map.Original(Frac(x, w));
                break;
            case 6:
            case 7:
                m_vColTerm[x] = CircleTerm(x, w);
                break;
            case 8:
            case 9:
                m_vColTerm[x] = EllipseTerm(x, w);
                break;
            case 10:
            case 11:
                m_vColTerm[x] = RectTermX(x, w);
                m_vColA[x] = m_Map.Original(RectBase(g, m_vColTerm[x]));
                break;
            default:
                break;
            }
        }
        if (g == 1) std::fill(m_vA.begin(), m_vA.end(), m_Map.Original(mix.iSharp / 100.0));
        if (g == 2 || g == 3) m_vA = m_vColA;
        if (g < 1 || g >= MIX_GEOMETRIES) std::fill(m_vA.begin(), m_vA.end(), 0.0);
    }

    // The weight when it is the same all along row y (geometries 1, 4 and 5).
    bool RowConstant(int y, double& a) const {
        const int g = m_iGeom;
        if (g == 1) return a = m_vA.empty() ? 0.0 : m_vA[0], true;
        if (g == 4 || g == 5)
            return a = m_Map.Original(g == 4 ? 1.0 - Frac(y, m_h) : Frac(y, m_h)), true;
        if (g < 1 || g >= MIX_GEOMETRIES) return a = 0.0, true;
        return false;
    }

    const double* ForRow(int y) {
        const int g = m_iGeom;
        const int w = m_w;
        switch (g) {
        case 4:
        case 5: {
            const double a = m_Map.Original(g == 4 ? 1.0 - Frac(y, m_h) : Frac(y, m_h));
            std::fill(m_vA.begin(), m_vA.end(), a);
            break;
        }
        case 6:
        case 7: {
            // Columns x and w - x are the same distance from the centre (both
            // terms are exact), so the right half mirrors the left.
            const double dy = CircleTerm(y, m_h);
            const int xHalf = w / 2;
            for (int x = 0; x <= xHalf && x < w; ++x)
                m_vA[x] = m_Map.Original(CircleBase(g, m_vColTerm[x] + dy, m_R));
            for (int x = xHalf + 1; x < w; ++x)
                m_vA[x] = m_vA[w - x];
            break;
        }
        case 8:
        case 9: {
            const double dy = EllipseTerm(y, m_h);
            for (int x = 0; x < w; ++x)
                m_vA[x] = m_Map.Original(EllipseBase(g, m_vColTerm[x] + dy));
            break;
        }
        case 10:
        case 11: {
            // The weight of the larger distance is the weight of whichever
            // term std::max picks, so the column's or the row's own weight.
            const double dy = RectTermY(y, m_h);
            const double ay = m_Map.Original(RectBase(g, dy));
            for (int x = 0; x < w; ++x)
                m_vA[x] = m_vColTerm[x] < dy ? ay : m_vColA[x];
            break;
        }
        default:
            break; // 1, 2, 3: the same for every row
        }
        return m_vA.data();
    }

private:
    int m_w, m_h, m_iGeom;
    CWeightMap m_Map;
    double m_R;
    std::vector<double> m_vA;
    std::vector<double> m_vColA;
    std::vector<double> m_vColTerm;
};

// One destination row of block averages (3 bytes a pixel) from L source rows.
// The L rows are summed first, then each sum gets the L - 1 sums that lie 3, 6,
// 9 bytes further (the same channel of the next pixels), so both long passes run
// over contiguous memory; only the block starts are kept. All in integers.
template <int L>
void AverageRow(std::uint8_t* pOut, const CDADC& src, int y, int w, std::uint16_t* pSum) {
    const std::size_t n = std::size_t(w) * L * 3;
    if constexpr (L == 1) {
        std::memmove(pOut, src.Row(y), n); // the same surface twice is harmless here
    } else {
        const std::uint8_t* apRow[L];
        for (int j = 0; j < L; ++j)
            apRow[j] = src.Row(y * L + j);
        std::size_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            __m128i lo = zero, hi = zero;
            for (int j = 0; j < L; ++j) {
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(apRow[j] + i));
                lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(b, zero));
                hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(b, zero));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pSum + i), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pSum + i + 8), hi);
        }
#endif
        for (; i < n; ++i) {
            unsigned u = 0;
            for (int j = 0; j < L; ++j)
                u += apRow[j][i];
            pSum[i] = static_cast<std::uint16_t>(u);
        }

        // In place and ascending: each step reads only sums it has not yet
        // replaced.
        const std::size_t nH = n - 3 * (L - 1);
        std::size_t k = 0;
#if defined(__SSE2__)
        for (; k + 8 + 3 * (L - 1) <= n; k += 8) {
            __m128i acc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSum + k));
            for (int m = 1; m < L; ++m)
                acc = _mm_add_epi16(
                    acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSum + k + 3 * m)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pSum + k), acc);
        }
#endif
        for (; k < nH; ++k) {
            unsigned u = pSum[k];
            for (int m = 1; m < L; ++m)
                u += pSum[k + 3 * m];
            pSum[k] = static_cast<std::uint16_t>(u);
        }

        const std::uint16_t* s = pSum;
        for (int x = 0; x < w; ++x, pOut += 3, s += 3 * L) {
            for (int c = 0; c < 3; ++c) {
                if constexpr (L == 2 || L == 4)
                    pOut[c] = static_cast<std::uint8_t>(s[c] >> L); // L x L = 4 or 16
                else
                    pOut[c] = static_cast<std::uint8_t>(s[c] / (L * L));
            }
        }
    }
}

void AverageRow(int L, std::uint8_t* pOut, const CDADC& src, int y, int w, std::uint16_t* pSum) {
    switch (L) {
    case 1:
        AverageRow<1>(pOut, src, y, w, pSum);
        break;
    case 2:
        AverageRow<2>(pOut, src, y, w, pSum);
        break;
    case 3:
        AverageRow<3>(pOut, src, y, w, pSum);
        break;
    default:
        AverageRow<4>(pOut, src, y, w, pSum);
        break;
    }
}

// Blends a row of averages (in pDst) with the original: trunc(avg * e + orig * a),
// e = 1 - a. Four pixels (twelve bytes) at a time in pairs of doubles, with the
// same operations in the same order as one byte at a time.
void BlendRow(std::uint8_t* pDst, const std::uint8_t* pOrig, const double* pA, int w) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128d one = _mm_set1_pd(1.0);
    // Twelve bytes as six pairs of doubles.
    auto Load = [&](const std::uint8_t* p, __m128d* pd) {
        std::uint64_t u8;
        std::uint32_t u4;
        std::memcpy(&u8, p, 8);
        std::memcpy(&u4, p + 8, 4);
        const __m128i b = _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(u8)),
                                             _mm_cvtsi32_si128(static_cast<int>(u4)));
        const __m128i lo = _mm_unpacklo_epi8(b, zero), hi = _mm_unpackhi_epi8(b, zero);
        const __m128i i0 = _mm_unpacklo_epi16(lo, zero), i1 = _mm_unpackhi_epi16(lo, zero);
        const __m128i i2 = _mm_unpacklo_epi16(hi, zero);
        pd[0] = _mm_cvtepi32_pd(i0), pd[1] = _mm_cvtepi32_pd(_mm_shuffle_epi32(i0, 0xEE));
        pd[2] = _mm_cvtepi32_pd(i1), pd[3] = _mm_cvtepi32_pd(_mm_shuffle_epi32(i1, 0xEE));
        pd[4] = _mm_cvtepi32_pd(i2), pd[5] = _mm_cvtepi32_pd(_mm_shuffle_epi32(i2, 0xEE));
    };
    // The weight of each byte: pixel 0 0 | 0 1 | 1 1 | 2 2 | 2 3 | 3 3.
    auto Spread = [](__m128d p01, __m128d p23, __m128d* pw) {
        pw[0] = _mm_unpacklo_pd(p01, p01), pw[1] = p01, pw[2] = _mm_unpackhi_pd(p01, p01);
        pw[3] = _mm_unpacklo_pd(p23, p23), pw[4] = p23, pw[5] = _mm_unpackhi_pd(p23, p23);
    };
    for (; x + 4 <= w; x += 4) {
        const std::size_t i = std::size_t(x) * 3;
        const __m128d a01 = _mm_loadu_pd(pA + x), a23 = _mm_loadu_pd(pA + x + 2);
        __m128d d[6], o[6], wa[6], we[6];
        Load(pDst + i, d);
        Load(pOrig + i, o);
        Spread(a01, a23, wa);
        Spread(_mm_sub_pd(one, a01), _mm_sub_pd(one, a23), we);
        __m128i r[6];
        for (int k = 0; k < 6; ++k)
            r[k] = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(d[k], we[k]), _mm_mul_pd(o[k], wa[k])));
        const __m128i v0 = _mm_unpacklo_epi64(r[0], r[1]), v1 = _mm_unpacklo_epi64(r[2], r[3]);
        const __m128i v2 = _mm_unpacklo_epi64(r[4], r[5]);
        const __m128i b = _mm_packus_epi16(_mm_packs_epi32(v0, v1), _mm_packs_epi32(v2, zero));
        const std::uint64_t u8 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(b));
        const std::uint32_t u4 =
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(b, 8)));
        std::memcpy(pDst + i, &u8, 8);
        std::memcpy(pDst + i + 8, &u4, 4);
    }
#endif
    for (; x < w; ++x) {
        const double a = pA[x], e = 1.0 - a;
        std::uint8_t* p = pDst + std::size_t(x) * 3;
        const std::uint8_t* q = pOrig + std::size_t(x) * 3;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(static_cast<int>(p[c] * e + q[c] * a));
    }
}

// The same blend for a row with one weight: the two products take only 256
// values each, so they come from tables made with the same multiplications.
// When the weight stays the same from row to row (even mixing) the whole
// result is tabled for each pair of bytes.
class CConstBlend {
public:
    void Blend(std::uint8_t* pDst, const std::uint8_t* pOrig, double a, int w) {
        const std::size_t n = std::size_t(w) * 3;
        if (a == 0.0) return;
        if (a == 1.0) {
            std::memcpy(pDst, pOrig, n);
            return;
        }
        if (!(a == m_dA)) {
            const double e = 1.0 - a;
            for (int v = 0; v < 256; ++v)
                m_adE[v] = v * e, m_adA[v] = v * a;
            m_dA = a;
            m_bPairs = false;
        } else if (!m_bPairs) {
            if (m_vPairs.empty()) m_vPairs.resize(256 * 256);
            for (int d = 0; d < 256; ++d)
                for (int o = 0; o < 256; ++o)
                    m_vPairs[d * 256 + o] =
                        static_cast<std::uint8_t>(static_cast<int>(m_adE[d] + m_adA[o]));
            m_bPairs = true;
        }
        if (m_bPairs) {
            PairRow(pDst, pOrig, m_vPairs.data(), n);
            return;
        }
        for (std::size_t i = 0; i < n; ++i)
            pDst[i] = static_cast<std::uint8_t>(static_cast<int>(m_adE[pDst[i]] + m_adA[pOrig[i]]));
    }

private:
    static void PairRow(std::uint8_t* __restrict pDst, const std::uint8_t* __restrict pOrig,
                        const std::uint8_t* __restrict pPairs, std::size_t n) {
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            const std::uint8_t r0 = pPairs[pDst[i] * 256u + pOrig[i]];
            const std::uint8_t r1 = pPairs[pDst[i + 1] * 256u + pOrig[i + 1]];
            const std::uint8_t r2 = pPairs[pDst[i + 2] * 256u + pOrig[i + 2]];
            const std::uint8_t r3 = pPairs[pDst[i + 3] * 256u + pOrig[i + 3]];
            pDst[i] = r0, pDst[i + 1] = r1, pDst[i + 2] = r2, pDst[i + 3] = r3;
        }
        for (; i < n; ++i)
            pDst[i] = pPairs[pDst[i] * 256u + pOrig[i]];
    }

    double m_dA = -1.0;
    bool m_bPairs = false;
    double m_adE[256];
    double m_adA[256];
    std::vector<std::uint8_t> m_vPairs;
};

} // namespace

const char* GetMixTypeDesc(int iGeom) {
    if (iGeom < 0 || iGeom >= MIX_GEOMETRIES) {
        Message("GetMixTypeDesc could not match type%d\n", iGeom);
        return s_apszMixDesc[0];
    }
    return s_apszMixDesc[iGeom];
}

int GetMixTypeFromDesc(const char* pszDesc) {
    for (int i = 0; pszDesc && i < MIX_GEOMETRIES; ++i)
        if (EqualNoCase(pszDesc, s_apszMixDesc[i])) return i;
    Message("GetMixTypeFromDesc(%s) could not match\n", pszDesc ? pszDesc : "");
    return 0;
}

void CMixRecord::Describe(CParamTable& t) {
    t.Int("MIX_Sharp", iSharp, 50);
    t.Int("MIX_Margin", iMargin, 50);
    t.Int("MIX_Geom", iGeom, 0);
}

void ComputeMixWeights(int x, int y, int w, int h, const CMixRecord& mix, double dHalfDiagonal,
                       double& dOriginal, double& dEffect) {
    double v = 0.0;
    if (!BaseValue(x, y, w, h, mix, dHalfDiagonal, v)) {
        // No such geometry: the effect as it is.
        dOriginal = 0.0, dEffect = 1.0;
        return;
    }
    dOriginal = CWeightMap(mix).Original(v);
    dEffect = 1.0 - dOriginal;
}

bool AAMixBlit(CDADC* pdcDrw, const CDADC* pdcFil, const CDADC* pdcIn, const CMixRecord* pMix,
               CRenderContext* pProgress) {
    if (!pdcDrw || !pdcFil) {
        ZLog(LOG_PENDING, "AAMixBlit: no %s surface\n", pdcDrw ? "source" : "destination");
        return false;
    }
    const int w = pdcDrw->Width(), h = pdcDrw->Height();
    if (pdcIn) {
        if (!pMix) return ZLog(LOG_PENDING, "AAMB: insufficient mix data"), false;
        if (pdcIn->Width() != w)
            return ZLog(LOG_PENDING, "AAMB: Origin and destination\nx sizes are different..."),
                   false;
        if (pdcIn->Height() != h)
            return ZLog(LOG_PENDING, "AAMB: Origin and destination\ny sizes are different..."),
                   false;
    }
    const bool bMix = pMix && pMix->iGeom != 0;
    if (bMix && !pdcIn) return ZLog(LOG_PENDING, "AAMB: insufficient mix data"), false;

    // A surface whose construction failed has size 0 x 0: its ratio is not a
    // number or not finite, and the checks below refuse it.
    const double dRatioX = static_cast<double>(pdcFil->Width()) / w;
    const double dRatioY = static_cast<double>(pdcFil->Height()) / h;
    if (!(dRatioX == dRatioY)) {
        ZLog(LOG_PENDING,
             "AAMixBlit, non square pixel error.\n\nYou may be running out of memory.");
        return false;
    }
    const int L = dRatioX >= 0.0 && dRatioX < 2147483647.0 ? static_cast<int>(dRatioX) : 0;
    if (L < 1 || L > 4) {
        ZLog(LOG_PENDING, "AAMixBlit, bad AA level: %d.\nYou may be running out of memory.", L);
        return false;
    }
    // A ratio such as 2.5 passes the checks above with L = 2 and would drop the
    // last source rows and columns: the sizes must be exact multiples.
    if (pdcFil->Width() / w != L || pdcFil->Width() != L * w || pdcFil->Height() != L * h) {
        ZLog(LOG_PENDING,
             "AAMixBlit, bad AA level: %d, odd sizes\nYou may be running out of memory.", L);
        return false;
    }
    if (!pdcDrw->Bits() || !pdcFil->Bits() || (bMix && !pdcIn->Bits())) {
        ZLog(LOG_PENDING, "AAMixBlit: a surface holds no pixels\n");
        return false;
    }

    if (L == 1 && !bMix) {
        SetStatusText(pProgress, "Output...");
        errno = 0;
        if (!pdcDrw->GetDC()->BitBlt(0, 0, w, h, pdcFil->GetDC(), 0, 0, gdi::SRCCOPY)) {
            const std::string szLast = CFormatString("Last error was %d", errno);
            ZLog(LOG_PENDING,
                 "Problems with AAMixBlit special case %d x %d pixels\nLast error message "
                 "was:\n%s",
                 w, h, szLast.c_str());
            SetStatusText(pProgress, "");
            return false;
        }
        SetStatusText(pProgress, "");
        return true;
    }

    SetStatusText(pProgress, L == 1 ? "Mixing..." : "Anti-alias...");
    try {
        // Each destination row comes from its own source rows and original
        // row alone, so bands of rows run on every core with the same bytes.
        std::atomic<int> nRowsDone{0};
        ForEachRowBand(h, [&](int y0, int y1) {
            std::vector<std::uint16_t> vSum(L > 1 ? std::size_t(w) * L * 3 : 0);
            std::optional<CRowWeights> weights;
            if (bMix) weights.emplace(w, h, *pMix);
            CConstBlend constBlend;
            for (int y = y0; y < y1; ++y) {
                std::uint8_t* pDst = pdcDrw->Row(y);
                AverageRow(L, pDst, *pdcFil, y, w, vSum.data());
                if (bMix) {
                    double a = 0.0;
                    if (weights->RowConstant(y, a))
                        constBlend.Blend(pDst, pdcIn->Row(y), a, w);
                    else
                        BlendRow(pDst, pdcIn->Row(y), weights->ForRow(y), w);
                }
                SetPercent(pProgress, 0, 100, nRowsDone.fetch_add(1) * 100 / h);
            }
        });
    } catch (const std::bad_alloc&) {
        ZLog(LOG_PENDING, "AAMixBlit: not enough memory for %d x %d pixels\n", w, h);
        SetStatusText(pProgress, "");
        return false;
    }
    SetStatusText(pProgress, "");
    return true;
}

void ChooseVignetteMix(CMixRecord& mix) {
    if (RandomInt(0, 1) == 1) {
        mix.iGeom = 11;
        mix.iSharp = RandomInt(70, 85);
        mix.iMargin = RandomInt(62, 80);
    } else {
        mix.iGeom = 9;
        mix.iSharp = RandomInt(70, 90);
        mix.iMargin = RandomInt(48, 55);
    }
}

void ChooseMixForRule(EMixRule eRule, CMixRecord& mix) {
    mix.iSharp = RandomInt(35, 75);
    mix.iMargin = 50;
    if (eRule == EMixRule::NoneOrGradient) {
        if (RandomBool()) {
            mix.iGeom = 0;
        } else {
            const int d = RandomInt(1, 4);
            mix.iGeom = d == 2 ? 3 : d == 3 ? 4 : d == 4 ? 5 : 2;
        }
    } else if (eRule == EMixRule::None) {
        mix.iGeom = 0;
    } else if (eRule == EMixRule::WideVignette) {
        const int d = RandomInt(1, 3);
        mix.iGeom = d == 2 ? 11 : d == 3 ? 9 : 7;
        mix.iSharp = RandomInt(75, 95);
        mix.iMargin = RandomInt(40, 50);
    } else if (eRule == EMixRule::VignetteOrNone) {
        const int d = RandomInt(1, 4);
        mix.iGeom = d == 2 ? 11 : d == 3 ? 9 : d == 4 ? 0 : 7;
        mix.iSharp = RandomInt(40, 70);
        mix.iMargin = RandomInt(45, 60);
    } else if (eRule == EMixRule::TopToBottom) {
        mix.iGeom = 4;
        mix.iSharp = RandomInt(60, 80);
        mix.iMargin = RandomInt(20, 50);
    } else if (eRule == EMixRule::Vignette) {
        ChooseVignetteMix(mix);
    } else if (eRule == EMixRule::EllipseOrFrame) {
        mix.iGeom = RandomBool() ? 9 : 11;
        mix.iSharp = RandomInt(40, 60);
        mix.iMargin = RandomInt(40, 60);
    } else if (RandomInt(0, 100) <= 55) {
        mix.iGeom = 0;
    } else if (RandomInt(0, 100) > 55) {
        mix.iGeom = 9;
        mix.iSharp = RandomInt(80, 95);
        mix.iMargin = RandomInt(40, 50);
    } else {
        const int d = RandomInt(1, 7);
        mix.iGeom = d == 2 ? 3 : d == 3 ? 4 : d == 4 ? 5 : d == 6 ? 7 : d == 7 ? 11 : 2;
        if (d == 7) mix.iMargin = 70;
    }
}

void ChooseMixForFilter(int iFilterType, CMixRecord& mix) {
    const CFilterInfo* pInfo = GetFilterInfo(iFilterType);
    ChooseMixForRule(pInfo ? pInfo->eMixRule : EMixRule::Default, mix);
}
