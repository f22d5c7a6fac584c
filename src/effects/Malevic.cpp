#include "Malevic.h"

#include "EffectHelpers.h"
#include "Palettes.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Supreme squares...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// The standard palette, then black.
const COLORREF* MalevicPalette() {
    static const auto palette = [] {
        std::array<COLORREF, 64> a{};
        std::copy(std::begin(STANDARD_PALETTE), std::end(STANDARD_PALETTE), a.begin());
        return a;
    }();
    return palette.data();
}

const CFilterInfo INFO = {318, "Malevic Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CMalevic::CMalevic() {
    SetTableDefaults();
}

const CFilterInfo& CMalevic::Info() const {
    return INFO;
}

void CMalevic::Describe(CParamTable& t) {
    t.Int("m_iNumBoxes", m_iNumBoxes, 130).Caption("Number of Boxes").UiRange(1, 500);
    t.Real("m_RadiusPcent", m_RadiusPcent, 15.0).Limits(5, 25).Caption("Radius %");
    t.Real("m_RadiusVar", m_RadiusPcent, 15.0).Flags(PARAM_ALIAS);
    // The radius variation itself is not part of presets: the line above
    // carries the radius in its place.
    t.Real("m_RadiusVar", m_RadiusVar, 0.5)
        .Limits(0, 1)
        .Flags(PARAM_NOT_WRITTEN | PARAM_NOT_COMPARED);
    t.Colours("m_Palette", m_Palette, 64, MalevicPalette()).Caption("Palette");
}

void CMalevic::AutoChoose(CHsvSelection&, SIZE) {
    m_iNumBoxes = RandomInt(40, 250);
    m_RadiusPcent = RandomReal(6, 20);
    // The radius variation is not in presets: it stays as it is.
    if (RandomBool()) {
        static const COLORREF SUPREMATIST[10] = {
            RGB(210, 35, 30),   RGB(25, 25, 25),    RGB(235, 190, 40), RGB(30, 60, 150),
            RGB(240, 235, 220), RGB(125, 125, 120), RGB(40, 110, 70),  RGB(190, 110, 50),
            RGB(110, 40, 90),   RGB(230, 130, 140)};
        for (int i = 0; i < 64; ++i)
            m_Palette[i] = i < 10 ? SUPREMATIST[i] : RGB(0, 0, 0);
    }
}

namespace {

const COLORREF CANVAS = RGB(242, 238, 226);

// Where forms belong: how far the photo stands from the light canvas (its
// darkness and colour) plus its edges, blurred and spread over 0..255 so a
// dark or a pale photo still has somewhere to pull the forms.
std::vector<float> InkMap(const CDADC& src) {
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy;
    std::vector<std::uint8_t> vLuma(std::size_t(w) * h), vInk(vLuma.size());
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            vLuma[std::size_t(y) * w + x] = std::uint8_t((p[0] + 5 * p[1] + 2 * p[2]) / 8);
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
            const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
            const std::size_t i = std::size_t(y) * w + x;
            const int gx = vLuma[std::size_t(y) * w + std::min(x + 1, w - 1)] -
                           vLuma[std::size_t(y) * w + std::max(x - 1, 0)];
            const int gy = vLuma[std::size_t(std::min(y + 1, h - 1)) * w + x] -
                           vLuma[std::size_t(std::max(y - 1, 0)) * w + x];
            const int v = (240 - vLuma[i]) / 2 + (hi - lo) / 2 + 2 * (std::abs(gx) + std::abs(gy));
            vInk[i] = std::uint8_t(std::clamp(v, 0, 255));
        }
    }
    const int r = std::max(1, int(0.02 * std::hypot(w, h)));
    std::vector<float> vMap = BlurredField(vInk, sz, r, 2);
    float lo = 255, hi = 0;
    for (float v : vMap)
        lo = std::min(lo, v), hi = std::max(hi, v);
    const float k = 255.0f / std::max(hi - lo, 8.0f);
    for (float& v : vMap)
        v = (v - lo) * k;
    return vMap;
}

// A colour pushed away from its own grey, so a form takes a bold palette
// colour rather than a muddy one.
// The photo's levels are spread first, so a night scene gives its lights'
// colours and not black alone.
COLORREF Emphasised(const double bgr[3], const float lo[3], const float hi[3]) {
    double s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = (bgr[i] - lo[i]) * 255.0 / std::max(hi[i] - lo[i], 16.0f);
    const double g = (s[0] + s[1] + s[2]) / 3;
    int c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::clamp(int(g + 1.8 * (s[i] - g) + 0.5), 0, 255);
    return RGB(c[2], c[1], c[0]);
}

int Distance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + 2 * std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// The palette without the colours that would vanish into the canvas; the
// whole palette when nothing else is left.
std::vector<COLORREF> FormColours(const COLORREF* pPalette) {
    std::vector<COLORREF> v;
    for (int i = 0; i < 64; ++i)
        if (Distance(pPalette[i], CANVAS) > 90 &&
            std::find(v.begin(), v.end(), pPalette[i]) == v.end())
            v.push_back(pPalette[i]);
    if (v.empty()) v.assign(pPalette, pPalette + 64);
    return v;
}

// Each channel's 2nd and 98th percentile.
void ChannelLevels(const CDADC& src, float lo[3], float hi[3]) {
    std::vector<int> vHist(3 * 256, 0);
    for (int y = 0; y < src.Height(); ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int x = 0; x < src.Width(); ++x, p += 3)
            for (int c = 0; c < 3; ++c)
                ++vHist[std::size_t(c) * 256 + p[c]];
    }
    const long n = long(src.Width()) * src.Height();
    for (int c = 0; c < 3; ++c) {
        long acc = 0;
        int a = 0, b = 255;
        for (int v = 0; v < 256; ++v) {
            acc += vHist[std::size_t(c) * 256 + v];
            if (acc * 50 < n) a = v + 1;
            if (acc * 50 < n * 49) b = v + 1;
        }
        lo[c] = float(std::min(a, 255)), hi[c] = float(std::min(b, 255));
    }
}

constexpr int COVER_N = 160; // the coverage grid's side

} // namespace

bool CMalevic::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int W = dst.Width(), H = dst.Height();

    // An off-white canvas with a faint grain.
    SetPercent(ctx.progress, 0, 5, 0, "Supreme squares...");
    const std::uint32_t uGrain = std::uint32_t(RandomInt(0, 32767));
    for (int y = 0; y < H; ++y) {
        std::uint8_t* p = dst.Row(y);
        for (int x = 0; x < W; ++x, p += 3) {
            const int g = int(HashNoise(uGrain, x / aa, y / aa) % 7) - 3;
            p[0] = std::uint8_t(GetBValue(CANVAS) + g), p[1] = std::uint8_t(GetGValue(CANVAS) + g),
            p[2] = std::uint8_t(GetRValue(CANVAS) + g);
        }
    }
    if (ctx.AbortRequested()) return false;
    const std::vector<float> vInk = InkMap(src);
    const std::vector<COLORREF> vColours = FormColours(m_Palette);
    float lo[3], hi[3];
    ChannelLevels(src, lo, hi);
    if (ctx.AbortRequested()) return false;

    // All geometry in source pixels, so every level draws one composition;
    // the coverage grid remembers where forms already lie.
    std::vector<std::uint8_t> vCover(std::size_t(COVER_N) * COVER_N, 0);
    int nCovered = 0;
    const double gx = double(COVER_N) / sz.cx, gy = double(COVER_N) / sz.cy;
    auto covered = [&](double x, double y) {
        const int i = std::clamp(int(x * gx), 0, COVER_N - 1);
        const int j = std::clamp(int(y * gy), 0, COVER_N - 1);
        return vCover[std::size_t(j) * COVER_N + i];
    };

    const double th0 = DegToRad(RandomReal(-35, 35));
    const double dDiag = std::hypot(double(sz.cx), double(sz.cy));
    const double Rmax = std::clamp(m_RadiusPcent, 5.0, 25.0) / 100 * dDiag;
    const double dVar = std::clamp(m_RadiusVar, 0.0, 1.0);
    const int N = std::clamp(m_iNumBoxes, 1, 2000);
    std::vector<gdi::CRowSpan> vSpans;
    gdi::CContour form, scaled;
    float bgr[3];
    for (int i = 0; i < N; ++i) {
        if ((i & 15) == 15) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 5, 100, i * 100 / N);
        }
        // A few large forms lead; the rest fall away fast to bars, lines and
        // small accents laid over them.
        const double dFall = (1 - dVar * i / N) / std::pow(1 + i / 3.0, 0.7);
        const double R = std::max(Rmax * dFall * RandomReal(0.8, 1.2),
                                  std::max({1.0, 0.018 * dDiag, 0.3 * Rmax}));
        const int iKind = RandomInt(0, 99);
        double ang = th0 + (RandomBool() ? 1.5707963268 : 0.0) + DegToRad(RandomReal(-6, 6));
        if (RandomInt(0, 99) < 12) ang = RandomReal(0, 3.14159265358979);
        const double dAspect = iKind < 45 ? RandomReal(2, 7) : RandomReal(10, 24);
        const double ca = std::cos(ang), sa = std::sin(ang);
        // Half extents along and across the form.
        double hu, hv;
        if (iKind < 60) // bars and thin lines
            hu = R, hv = std::max(R / dAspect, 0.5);
        else if (iKind < 78) // squares
            hu = hv = 0.6 * R;
        else if (iKind < 90) // circles
            hu = hv = 0.55 * R;
        else // crosses and trapezoids
            hu = R, hv = 0.5 * R;
        // Candidate places: the one with most of the photo under it and the
        // least canvas already painted wins.
        double dBest = -1e9, bx = 0, by = 0, mean[3] = {0, 0, 0};
        for (int k = 0; k < 10; ++k) {
            const double cx = RandomReal(0, 1) * sz.cx, cy = RandomReal(0, 1) * sz.cy;
            double dInk = 0, dOver = 0, sum[3] = {0, 0, 0};
            for (int j = 0; j < 9; ++j) {
                const double u = ((j % 3) - 1) * 0.7 * hu, v = ((j / 3) - 1) * 0.7 * hv;
                const double X = std::clamp(cx + u * ca - v * sa, 0.0, sz.cx - 1.0);
                const double Y = std::clamp(cy + u * sa + v * ca, 0.0, sz.cy - 1.0);
                dInk += MapBilinear(vInk.data(), sz, 1, 0, X, Y) / 255.0;
                dOver += covered(X, Y);
                SampleBilinear(src, X, Y, bgr);
                for (int c = 0; c < 3; ++c)
                    sum[c] += bgr[c];
            }
            const double dScore = dInk / 9 - 0.9 * dOver / 9;
            if (dScore > dBest) {
                dBest = dScore, bx = cx, by = cy;
                for (int c = 0; c < 3; ++c)
                    mean[c] = sum[c] / 9;
            }
        }
        const COLORREF col =
            NearestPaletteColour(Emphasised(mean, lo, hi), vColours.data(), int(vColours.size()));
        // Where every place is taken the form is left out, and once a third
        // of the canvas bear forms no more are laid: the canvas keeps its air.
        if (dBest < -0.35) continue;
        if (nCovered * 3 > COVER_N * COVER_N) break;
        const CRealPoint c{bx, by};
        form.clear();
        auto corner = [&](double u, double v) {
            form.push_back({c.x + u * ca - v * sa, c.y + u * sa + v * ca});
        };
        if (iKind < 78) {
            corner(hu, hv), corner(-hu, hv), corner(-hu, -hv), corner(hu, -hv);
        } else if (iKind < 90) {
            form = EllipsePoly(c, hu, hu, 0, 64);
        } else if (iKind < 95) {
            const double t = 0.18 * hu;
            const double pts[12][2] = {{t, hu},   {-t, hu}, {-t, t}, {-hu, t}, {-hu, -t}, {-t, -t},
                                       {-t, -hu}, {t, -hu}, {t, -t}, {hu, -t}, {hu, t},   {t, t}};
            for (const auto& q : pts)
                corner(q[0], q[1]);
        } else {
            corner(hu, 0.45 * hv), corner(-hu, hv), corner(-hu, -hv), corner(hu, -0.45 * hv);
        }
        // Mark the coverage grid in source units, then draw at the level.
        ContourSpans(
            [&] {
                scaled.clear();
                for (const auto& q : form)
                    scaled.push_back({q.x * gx, q.y * gy});
                return scaled;
            }(),
            COVER_N, vSpans);
        for (const gdi::CRowSpan& s : vSpans)
            for (int x = std::max(0, s.x0); x < std::min(COVER_N, s.x1); ++x) {
                nCovered += 1 - vCover[std::size_t(s.y) * COVER_N + x];
                vCover[std::size_t(s.y) * COVER_N + x] = 1;
            }
        scaled.clear();
        for (const auto& q : form)
            scaled.push_back({q.x * aa, q.y * aa});
        ContourSpans(scaled, H, vSpans);
        BlendSpans(dst, vSpans, col, 255);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
