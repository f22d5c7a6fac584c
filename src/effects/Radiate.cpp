#include "Radiate.h"

#include "EffectHelpers.h"
#include "Sampler.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Radiate...", nullptr};

const CFilterInfo INFO = {306, "Radiate Settings", STATUS_TEXTS, STAGE_TEXTS};

// Steps of the sweep strength s in the rotation table: fine enough that the
// quantised arc never shows as rings.
constexpr int S_STEPS = 1024;

// The centroid of the strongest tenth of the map, in source pixels.
void StrongCentroid(const std::uint8_t* pFF, int w, int h, double& cx, double& cy) {
    std::size_t hist[256] = {};
    const std::size_t n = std::size_t(w) * h;
    for (std::size_t i = 0; i < n; ++i)
        ++hist[pFF[i]];
    int level = 255;
    for (std::size_t count = 0; level > 0; --level) {
        count += hist[level];
        if (count * 10 >= n) break;
    }
    double sx = 0, sy = 0, cnt = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pFF[std::size_t(y) * w + x] >= level) sx += x, sy += y, cnt += 1;
    cx = cnt > 0 ? sx / cnt : w / 2.0;
    cy = cnt > 0 ? sy / cnt : h / 2.0;
}

} // namespace

CRadiate::CRadiate() {
    SetTableDefaults();
}

const CFilterInfo& CRadiate::Info() const {
    return INFO;
}

void CRadiate::Describe(CParamTable& t) {
    t.Real("m_ArcLength", m_ArcLength, 60.0).Caption("Sweep (degrees)").UiRange(5, 180);
    t.Real("m_InnerRadiusPcent", m_InnerRadiusPcent, 15.0)
        .Caption("Sharp Core Radius %")
        .UiRange(0, 35);
    t.Int("m_iNumArcs", m_iNumArcs, 15).Caption("Copies Along Each Arc").UiRange(2, 64);
}

void CRadiate::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_ArcLength = RandomReal(15.0, 90.0);
    m_InnerRadiusPcent = RandomReal(5.0, 15.0);
    m_iNumArcs = RandomBool() ? RandomInt(6, 16) : RandomInt(24, 48);
    if (RandomInt(1, 100) <= 30)
        hsv.ChooseRandom(0, false);
    else
        hsv.SetDefault();
}

bool CRadiate::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();
    SetStatusText(ctx.progress, "Radiate...");

    // The burst comes from the bright (or selected) part of the picture,
    // kept near the middle so the whirl still fills the frame.
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    double fx, fy;
    StrongCentroid(pFF, w, h, fx, fy);
    ReleaseForceFieldRam(pFF);
    const double cx = w / 2.0 + std::clamp(fx - w / 2.0, -0.25 * w, 0.25 * w);
    const double cy = h / 2.0 + std::clamp(fy - h / 2.0, -0.25 * h, 0.25 * h);

    const double Ri = PercentOfDiagonal(std::max(0.0, m_InnerRadiusPcent), src.Size());
    const double ramp = std::max(1.0, PercentOfDiagonal(10.0, src.Size()));
    const double arc = DegToRad(std::clamp(m_ArcLength, 0.0, 360.0));
    const int N = std::clamp(m_iNumArcs, 1, 64);
    const double sense = RandomBool() ? 1.0 : -1.0;

    // Rotation and pull-in of every copy at every sweep strength, so a pixel
    // needs no trigonometry: cos, sin and radial scale per (s, k).
    struct Step {
        float c, s;
    };
    std::vector<Step> vTable(std::size_t(S_STEPS + 1) * N);
    std::vector<float> vWeight(N);
    float wSum = 0;
    for (int k = 0; k < N; ++k) {
        const double t = N > 1 ? double(k) / (N - 1) : 0.0;
        vWeight[k] = float(1.0 - 0.7 * t);
        wSum += vWeight[k];
    }
    for (int i = 0; i <= S_STEPS; ++i) {
        const double s = double(i) / S_STEPS;
        for (int k = 0; k < N; ++k) {
            const double t = N > 1 ? double(k) / (N - 1) : 0.0;
            const double ang = -sense * arc * s * t;
            const double sc = 1.0 - 0.12 * s * t;
            vTable[std::size_t(i) * N + k] = {float(std::cos(ang) * sc), float(std::sin(ang) * sc)};
        }
    }

    // The sweep is drawn at the source's own size: sampling the source more
    // finely adds no detail it does not have. Higher levels then read that
    // picture bilinearly, at a quarter or a sixteenth of the cost.
    CDADC mid;
    CDADC& out = aa > 1 ? mid : dst;
    if (aa > 1) {
        if (!mid.ConstructForSize(src.Size())) return false;
    }
    const int iSweepEnd = aa > 1 ? 90 : 100;
    const CBilinearSampler sample(src);
    float bgr[3];
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = out.Row(y);
        const double dy = y - cy;
        for (int x = 0; x < w; ++x, p += 3) {
            const double dx = x - cx;
            const double r = std::sqrt(dx * dx + dy * dy);
            double u = std::clamp((r - Ri) / ramp, 0.0, 1.0);
            u = u * u * (3 - 2 * u);
            const int si = int(u * S_STEPS + 0.5);
            if (si == 0) {
                const std::uint8_t* q = src.Row(y) + std::size_t(x) * 3;
                p[0] = q[0], p[1] = q[1], p[2] = q[2];
                continue;
            }
            // A power mean of the copies keeps highlights streaking like
            // light instead of averaging to mud.
            const Step* st = &vTable[std::size_t(si) * N];
            float acc[3] = {0, 0, 0};
            for (int k = 0; k < N; ++k) {
                const double rx = dx * st[k].c - dy * st[k].s;
                const double ry = dx * st[k].s + dy * st[k].c;
                sample.At(cx + rx, cy + ry, bgr);
                for (int j = 0; j < 3; ++j)
                    acc[j] += vWeight[k] * bgr[j] * bgr[j];
            }
            for (int j = 0; j < 3; ++j)
                p[j] = std::uint8_t(std::min(255.0f, std::sqrt(acc[j] / wSum) + 0.5f));
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 0, iSweepEnd, y * 100 / h);
    }
    if (aa > 1) {
        const CBilinearSampler smooth(mid);
        for (int y = 0; y < H; ++y) {
            std::uint8_t* p = dst.Row(y);
            const double sy = (y + 0.5) / aa - 0.5;
            for (int x = 0; x < W; ++x, p += 3) {
                smooth.At((x + 0.5) / aa - 0.5, sy, bgr);
                p[0] = std::uint8_t(bgr[0] + 0.5f), p[1] = std::uint8_t(bgr[1] + 0.5f),
                p[2] = std::uint8_t(bgr[2] + 0.5f);
            }
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, iSweepEnd, 100, y * 100 / H);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
