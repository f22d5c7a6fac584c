#include "Riley.h"

#include "EffectHelpers.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Making waves...", "indigofera", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 255,
                          .pszDialogCaption = "Bridget Riley Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CRiley::CRiley() {
    SetTableDefaults();
}

const CFilterInfo& CRiley::Info() const {
    return INFO;
}

void CRiley::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_AmpliPcent", m_AmpliPcent, 2.625).Limits(0.25, 5).Caption("Ampli %");
    t.Colour("m_colBottom", m_colBottom, RGB(0, 128, 255)).Caption("Bottom Color");
    t.Colour("m_colTop", m_colTop, RGB(0, 255, 255)).Caption("Top Color");
    t.Real("m_ImageForce", m_ImageForce, 0.5).Limits(0, 1).Caption("Image Force");
    t.Int("m_iNumLines", m_iNumLines, 55).Limits(10, 100).Caption("Number of Lines");
    t.Real("m_NumWaves", m_NumWaves, 13.0).Limits(1, 25).Caption("Number of Waves");
}

void CRiley::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_colTop = ScaleColour(RandomColour(), 1.2);
    m_colBottom = RandomBool() ? ContrastColour(m_colTop) : WobbleColor(m_colTop, 0.4);
    m_Bkg = CBkg();
    if (RandomInt(1, 100) <= 70)
        m_Bkg.m_col1 = RandomBool() ? RGB(0, 0, 0) : RGB(255, 255, 255);
    else
        m_Bkg.m_col1 = ContrastColour(m_colTop);
    // A ground as light as the stripes hides them: take black or white then,
    // whichever lies farther from them.
    const int iStripes = (Luma(m_colTop) + Luma(m_colBottom)) / 2;
    if (std::abs(Luma(m_Bkg.m_col1) - iStripes) < 70)
        m_Bkg.m_col1 = iStripes > 127 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    m_ImageForce = RandomReal(0.35, 0.9);
    m_iNumLines = RandomInt(25, 90);
    m_NumWaves = RandomReal(2, 20);
    // Steeper waves than about 3.5 (amplitude times wave number) turn to moire.
    m_AmpliPcent = RandomReal(0.5, std::min(4.0, 40.0 / m_NumWaves));
    hsv.SetInvert(RandomBool());
    hsv.SetSmooth(0);
}

bool CRiley::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height(), W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 10, 0, "Making waves...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    std::vector<float> vField(pFF, pFF + std::size_t(w) * h);
    ReleaseForceFieldRam(pFF);
    // The stripes bend smoothly only over a blurred photo.
    BoxBlur(vField.data(), src.Size(), 1, std::max(1, int(Diagonal(src.Size()) / 100)), 3);
    // Half value, half rank: a dark or a flat photo still spreads over the
    // whole range of stripe widths, and a normal one keeps its tones.
    std::array<double, 257> aRank{};
    for (const float v : vField)
        aRank[std::size_t(std::clamp(int(v), 0, 255)) + 1] += 1;
    for (std::size_t i = 1; i < aRank.size(); ++i)
        aRank[i] += aRank[i - 1];
    for (float& v : vField) {
        const std::size_t i = std::size_t(std::clamp(int(v), 0, 255));
        const double dRank = 255 * (aRank[i] + aRank[i + 1]) / 2 / double(vField.size());
        v = float((v + dRank) / 2);
    }
    SetPercent(ctx.progress, 0, 10, 100);

    const int nLines = std::clamp(m_iNumLines, 10, 100);
    const double P = double(H) / nLines;
    const double A = PercentOfDiagonal(std::clamp(m_AmpliPcent, 0.25, 5.0), dst.Size());
    const double k = TWO_PI * std::clamp(m_NumWaves, 1.0, 25.0) / W;
    const double dForce = std::clamp(m_ImageForce, 0.0, 1.0);
    const double dPhase = RandomReal(0, TWO_PI), dSwell = RandomReal(0, TWO_PI);
    // Stripes beyond the picture's edges fill what the waves uncover there.
    const int jExtra = int(std::ceil(A / P)) + 1;
    const int j0 = -jExtra, j1 = nLines + jExtra;
    std::vector<double> vAmp(static_cast<std::size_t>(j1 - j0));
    for (int j = j0; j < j1; ++j)
        vAmp[std::size_t(j - j0)] = A * (0.55 + 0.45 * std::sin(PI * (j + 0.5) * P / H + dSwell));
    // The stripe colour of each row, top colour at the top.
    std::vector<COLORREF> vRowColour(static_cast<std::size_t>(H));
    for (int y = 0; y < H; ++y)
        vRowColour[std::size_t(y)] = MixColours((y + 0.5) / H, m_colBottom, m_colTop);

    SetStatusText(ctx.progress, "indigofera");
    for (int X = 0; X < W; ++X) {
        const double s = std::sin(k * (X + 0.5) + dPhase);
        const double sx = (X + 0.5) / aa - 0.5;
        for (int j = j0; j < j1; ++j) {
            const double yj = (j + 0.5) * P;
            const double wave = vAmp[std::size_t(j - j0)] * s;
            // The photo is read where the stripe is drawn, on its waved centre.
            const double v =
                MapBilinear(vField.data(), src.Size(), 1, 0, sx, (yj + wave + 0.5) / aa - 0.5) /
                255;
            const double yc = yj + wave + dForce * 0.45 * P * (2 * v - 1);
            const double t = P * std::clamp(0.5 + 1.7 * dForce * (v - 0.5), 0.06, 0.94);
            const double dTop = yc - t / 2, dBottom = yc + t / 2;
            const int y0 = std::max(0, int(std::floor(dTop))),
                      y1 = std::min(H, int(std::ceil(dBottom)));
            for (int y = y0; y < y1; ++y) {
                // Edge pixels blend by the share the stripe covers, so even
                // level 1 shows no stair steps to beat into moire.
                const double c = std::min(dBottom, y + 1.0) - std::max(dTop, double(y));
                if (c <= 0) continue;
                const COLORREF col = vRowColour[std::size_t(y)];
                std::uint8_t* p = dst.Row(y) + std::size_t(X) * 3;
                const int a = int(c * 256);
                p[0] = std::uint8_t(p[0] + ((GetBValue(col) - p[0]) * a >> 8));
                p[1] = std::uint8_t(p[1] + ((GetGValue(col) - p[1]) * a >> 8));
                p[2] = std::uint8_t(p[2] + ((GetRValue(col) - p[2]) * a >> 8));
            }
        }
        if (X % 16 == 15) {
            if (ctx.AbortRequested()) break;
            SetPercent(ctx.progress, 10, 100, (X + 1) * 100 / W);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
