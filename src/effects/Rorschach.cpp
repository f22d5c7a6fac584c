#include "Rorschach.h"

#include "EffectHelpers.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"dream...", "What do you see?...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 256,
                          .pszDialogCaption = "Rorschach Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 4,
                          // A blot blended with the photo would lose its symmetry.
                          .eMixRule = EMixRule::None};

} // namespace

CRorschach::CRorschach() {
    SetTableDefaults();
}

const CFilterInfo& CRorschach::Info() const {
    return INFO;
}

void CRorschach::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colFore", m_colFore, RGB(0, 0, 0)).Caption("Fore Color");
    t.Int("m_iAreaPcent", m_iAreaPcent, 50).Limits(5, 95).Caption("Area %");
    t.Int("m_iSide", m_iSide, 0).Caption("Side").UiRange(0, 10);
}

void CRorschach::AutoChoose(CHsvSelection& hsv, SIZE) {
    static constexpr COLORREF PAPERS[3] = {RGB(250, 250, 245), RGB(240, 232, 210),
                                           RGB(225, 225, 225)};
    m_Bkg = CBkg{};
    m_Bkg.m_col1 = PAPERS[RandomInt(0, 2)];
    if (RandomReal(0, 1) < 0.6) {
        m_colFore = RGB(0, 0, 0);
    } else {
        const double dHue = RandomReal(0, 360);
        m_colFore = CHsvSelection(dHue, 0.7, 0.35).Colour();
    }
    m_iAreaPcent = RandomInt(25, 60);
    m_iSide = RandomReal(0, 1) < 0.8 ? RandomInt(0, 1) : RandomInt(2, 3);
    hsv.SetSmooth(4);
    hsv.SetInvert(RandomBool());
}

namespace {

// The ink's share of one pixel from the blot map b at level L (ink where b
// lies below L): a soft edge, full strength at the rim, washed inside.
inline double InkShare(double b, double L, double dWash) {
    const double a = std::clamp(0.5 + (L - b) / 12.0, 0.0, 1.0);
    const double d = std::clamp((L - b) / 40.0, 0.0, 1.0);
    return a * std::clamp(1.0 - 0.25 * d + 0.15 * dWash, 0.0, 1.0);
}

} // namespace

bool CRorschach::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();
    const int aa = ctx.GetAALevel();
    SetPercent(ctx.progress, 0, 10, 0, "dream...");
    DrawBackground(dst, src, ResolvePaper(m_Bkg, &m_colFore, 1), ctx.progress);
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    std::vector<float> vB(std::size_t(w) * h);
    for (std::size_t i = 0; i < vB.size(); ++i)
        vB[i] = pFF[i];
    ReleaseForceFieldRam(pFF);
    const SIZE sz{w, h};
    BoxBlur(vB.data(), sz, 1, std::max(1, int(std::lround(Diagonal(sz) / 100))), 2);

    // Which half is painted, and the fold between the halves.
    const int iSide = std::abs(m_iSide % 4);
    const bool bVertical = iSide < 2;             // a vertical fold: left and right halves
    const bool bFirst = iSide == 0 || iSide == 2; // the left or top half is painted
    const double dHalf = (bVertical ? w : h) / 2.0;
    auto inHalf = [&](int x, int y) {
        const double t = (bVertical ? x : y) + 0.5;
        return bFirst ? t <= dHalf : t >= dHalf;
    };

    // Ragged edges from noise, and a pull towards the fold so the two halves
    // meet in one blot. The lattices count cells across the picture, so the
    // blot is the same at every anti-alias level.
    const double dDiag = Diagonal(sz);
    auto cells = [&](double dPcent, int n) {
        return std::max(1, int(std::lround(n / (dPcent / 100 * dDiag))));
    };
    const CValueNoise edge(cells(4, w), cells(4, h), 4);
    const CValueNoise wash(cells(2.5, w), cells(2.5, h), 3);
    const double dMargin = std::max(1.0, 0.07 * dDiag);
    std::vector<float> vWash(vB.size());
    std::vector<float> vHalf;
    vHalf.reserve(vB.size() / 2 + w + h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w, v = (y + 0.5) / h;
            const double dFold = std::abs((bVertical ? x : y) + 0.5 - dHalf);
            float& b = vB[std::size_t(y) * w + x];
            b -= float(28 * (2 * edge.At(u, v) - 1));
            b -= float(35 * std::max(0.0, 1 - dFold / (0.3 * dHalf)));
            // Ink thins out towards the sheet's outer edges, so the blot lies
            // on paper rather than running off it.
            const double dOuter =
                std::min({bVertical ? dHalf - dFold : double(std::min(x, w - 1 - x)),
                          bVertical ? double(std::min(y, h - 1 - y)) : dHalf - dFold});
            b += float(80 * std::max(0.0, 1 - dOuter / dMargin));
            vWash[std::size_t(y) * w + x] = float(2 * wash.At(u, v) - 1);
            if (inHalf(x, y)) vHalf.push_back(b);
        }
    // The level at or below which the inked share of the half lies.
    const std::size_t k =
        std::min(vHalf.size() - 1, std::size_t(double(vHalf.size()) * m_iAreaPcent / 100.0));
    std::nth_element(vHalf.begin(), vHalf.begin() + std::ptrdiff_t(k), vHalf.end());
    const double L = vHalf[k];
    if (ctx.AbortRequested()) return false;

    // The ink of the painted half, then folded onto the other half.
    std::vector<std::uint8_t> vInk(std::size_t(W) * H, 0);
    const int X0 = bVertical && !bFirst ? W / 2 : 0, X1 = bVertical && bFirst ? (W + 1) / 2 : W;
    const int Y0 = !bVertical && !bFirst ? H / 2 : 0, Y1 = !bVertical && bFirst ? (H + 1) / 2 : H;
    CLevelSampler at(sz, aa, W);
    for (int Y = Y0; Y < Y1; ++Y) {
        at.SetRow(Y);
        std::uint8_t* pInk = vInk.data() + std::size_t(Y) * W;
        for (int X = X0; X < X1; ++X)
            pInk[X] =
                std::uint8_t(InkShare(at.At(vB.data(), X), L, at.At(vWash.data(), X)) * 255 + 0.5);
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 10, 70, (Y - Y0) * 100 / std::max(1, Y1 - Y0),
                   Y == Y0 ? "What do you see?..." : nullptr);
    }

    // Droplets flung off the rim, in full ink.
    const int nDrops = RandomInt(15, 40);
    const double dUnit = PercentOfDiagonal(1, dst.Size());
    std::vector<gdi::CRowSpan> vSpans;
    for (int i = 0, iTries = 0; i < nDrops && iTries < 2000; ++iTries) {
        const int x = RandomInt(0, w - 1), y = RandomInt(0, h - 1);
        if (!inHalf(x, y) || std::abs(L - vB[std::size_t(y) * w + x]) >= 8) continue;
        ++i;
        const double r = std::max(0.5 * aa, RandomReal(0.15, 0.6) * dUnit);
        // Thrown out over the paper, away from the ink (up the map's slope).
        auto mapAt = [&](int xx, int yy) {
            return vB[std::size_t(std::clamp(yy, 0, h - 1)) * w + std::clamp(xx, 0, w - 1)];
        };
        const double gx = mapAt(x + 1, y) - mapAt(x - 1, y), gy = mapAt(x, y + 1) - mapAt(x, y - 1);
        const double g = std::max(1e-6, std::hypot(gx, gy));
        const double dThrow = RandomReal(0.2, 2.5) * dUnit;
        const int cx = int(std::lround(x * aa + aa / 2.0 + gx / g * dThrow));
        const int cy = int(std::lround(y * aa + aa / 2.0 + gy / g * dThrow));
        vSpans.clear();
        AppendDotSpans(int(cx - r), int(cy - r), int(cx + r) + 1, int(cy + r) + 1, Y0, Y1, vSpans);
        for (const gdi::CRowSpan& sp : vSpans)
            for (int X = std::max(sp.x0, X0); X < std::min(sp.x1, X1); ++X)
                vInk[std::size_t(sp.y) * W + X] = 255;
    }

    // The fold: the painted half mirrored exactly onto the other.
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* pRow = vInk.data() + std::size_t(Y) * W;
        if (bVertical) {
            for (int X = 0; X < W; ++X)
                if (X < X0 || X >= X1) pRow[X] = pRow[W - 1 - X];
        } else if (Y < Y0 || Y >= Y1) {
            std::copy_n(vInk.data() + std::size_t(H - 1 - Y) * W, W, pRow);
        }
    }

    // The ink laid onto the paper.
    const std::uint8_t ir = GetRValue(m_colFore), ig = GetGValue(m_colFore),
                       ib = GetBValue(m_colFore);
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* p = dst.Row(Y);
        const std::uint8_t* pInk = vInk.data() + std::size_t(Y) * W;
        for (int X = 0; X < W; ++X, p += 3) {
            const int a = pInk[X];
            BlendPixel(p, ib, ig, ir, a, EBlend::Over);
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 70, 100, Y * 100 / H);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
