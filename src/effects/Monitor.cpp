#include "Monitor.h"

#include "Paper.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"warming up...", "scan lining...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {261, "Monitor settings", STATUS_TEXTS, STAGE_TEXTS};

constexpr COLORREF PHOSPHORS[] = {RGB(255, 176, 0), RGB(51, 255, 102), RGB(230, 240, 255),
                                  RGB(0, 220, 255)};

} // namespace

CMonitor::CMonitor() {
    SetTableDefaults();
}

const CFilterInfo& CMonitor::Info() const {
    return INFO;
}

void CMonitor::Describe(CParamTable& t) {
    t.Colour("m_colLine", m_colLine, RGB(255, 127, 65)).Caption("Line Color");
    m_Bkg.Describe(t);
    t.Int("m_iNumLines", m_iNumLines, 305).Limits(10, 600).Caption("Number of Lines");
    t.Real("m_LineHeight", m_LineHeight, 0.505).Limits(0.01, 1).Caption("Line Height");
}

void CMonitor::AutoChoose(CHsvSelection&, SIZE) {
    if (RandomInt(1, 100) <= 75)
        m_colLine = PHOSPHORS[RandomInt(0, 3)];
    else
        m_colLine = ScaleColour(RandomColour(), 1.5);
    // Dark glass: the lines are the only light.
    if (RandomInt(1, 100) <= 80) {
        m_Bkg = CBkg();
        m_Bkg.m_col1 = m_Bkg.m_col2 = ScaleColour(m_colLine, 0.06);
    } else {
        m_Bkg.ChooseRandomBkg(0.2, 0, 60);
    }
    m_iNumLines = RandomInt(120, 500);
    m_LineHeight = RandomReal(0.3, 0.9);
}

bool CMonitor::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 10, 0, "warming up...");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    DrawBackground(dst, src, m_Bkg, ctx.progress);

    // More lines than a third of the rows alias into moire; the cap is on the
    // original's rows so every level draws the same lines.
    const int n = std::max(1, std::min(std::clamp(m_iNumLines, 10, 600), h / 3));
    const double P = double(H) / n;
    const double hb = 0.5 * std::clamp(m_LineHeight, 0.01, 1.0) * P;

    // A dark picture turns the brightness up: the level above which 2 % of
    // the field lies becomes full glow.
    const int iTop = LevelFromTop(pFF, std::size_t(w) * std::size_t(h), 2.0);
    const float fGain = float(std::clamp(255.0 / std::clamp(iTop, 1, 255), 1.0, 4.0));

    // Each line's brightness along its row: the mean of the field over the
    // band of rows it stands for, then a three-tap running mean (the
    // phosphor's persistence). Jitters drawn in line order.
    std::vector<float> vProfile(std::size_t(n) * std::size_t(w));
    std::vector<double> vJitter(static_cast<std::size_t>(n));
    std::vector<float> vRow(static_cast<std::size_t>(w));
    for (int k = 0; k < n; ++k) {
        vJitter[std::size_t(k)] = RandomReal(-1, 1) * 0.003 * W;
        const int y0 = std::clamp(int(std::floor(k * double(h) / n)), 0, h - 1);
        const int y1 = std::clamp(int(std::floor((k + 1) * double(h) / n)), y0 + 1, h);
        std::fill(vRow.begin(), vRow.end(), 0.0f);
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x)
                vRow[std::size_t(x)] += pFF[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        float* pProf = vProfile.data() + std::size_t(k) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            const int xl = std::max(0, x - 1), xr = std::min(w - 1, x + 1);
            pProf[x] = std::min(
                255.0f, fGain *
                            (vRow[std::size_t(xl)] + vRow[std::size_t(x)] + vRow[std::size_t(xr)]) /
                            float(3 * (y1 - y0)));
        }
    }
    ReleaseForceFieldRam(pFF);

    SetPercent(ctx.progress, 10, 100, 0, "scan lining...");
    const double cx = W / 2.0, cy = H / 2.0, rmax = std::hypot(cx, cy);
    const float lr = GetRValue(m_colLine), lg = GetGValue(m_colLine), lb = GetBValue(m_colLine);
    for (int Y = 0; Y < H; ++Y) {
        const int k = std::min(n - 1, int((Y + 0.5) / P));
        const double dy = std::fabs(Y + 0.5 - (k + 0.5) * P);
        const double glow = 0.22 * std::exp(-dy / (0.45 * P));
        const float* pProf = vProfile.data() + std::size_t(k) * std::size_t(w);
        const double dJit = vJitter[std::size_t(k)];
        std::uint8_t* p = dst.Row(Y);
        const double dy2 = (Y + 0.5 - cy) * (Y + 0.5 - cy);
        for (int X = 0; X < W; ++X, p += 3) {
            // The line's profile read between source pixels, shifted by its jitter.
            const double sx = std::clamp((X + 0.5 - dJit) / aa - 0.5, 0.0, w - 1.0);
            const int x0 = std::min(int(sx), w - 1), x1 = std::min(x0 + 1, w - 1);
            const double f = sx - x0;
            const double v = (1 - f) * pProf[x0] + f * pProf[x1];
            const double hh = hb * (0.35 + 0.65 * v / 255);
            const double core = dy < hh ? std::sqrt(1 - (dy / hh) * (dy / hh)) : 0.0;
            // A faint trace of every line shows even where the picture is black.
            const double I = (0.06 + 0.94 * v / 255) * std::min(1.0, core + glow);
            const double r = std::sqrt((X + 0.5 - cx) * (X + 0.5 - cx) + dy2) / rmax;
            const double vig = 1 - 0.25 * r * r * r;
            const float u = float(I);
            p[0] = std::uint8_t(std::lround(vig * (p[0] + u * (lb - p[0]))));
            p[1] = std::uint8_t(std::lround(vig * (p[1] + u * (lg - p[1]))));
            p[2] = std::uint8_t(std::lround(vig * (p[2] + u * (lr - p[2]))));
        }
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 10, 100, int(std::int64_t(Y) * 100 / H));
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
