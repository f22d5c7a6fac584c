#include "ColorTV.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "gdi/Raster.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Tuning in...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 231,
                          .pszDialogCaption = "Color Television",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

// A phosphor lit by a channel value: the pure channel with a trace of the
// others, as real phosphors glow.
COLORREF Phosphor(int iChannel, double v) {
    const int a = int(std::lround(v)), b = int(std::lround(0.06 * v)),
              c = int(std::lround(0.04 * v));
    switch (iChannel) {
    case 0:
        return RGB(a, b, c);
    case 1:
        return RGB(c, a, b);
    default:
        return RGB(b, c, a);
    }
}

// A vertical capsule [xl, xr) x [yt, yb) added to the black screen with its
// edge pixels lit by their coverage: slots of a pixel or two keep their light
// at level 1 instead of snapping to whole pixels.
void PaintCapsule(CDADC& dst, double xl, double yt, double xr, double yb, COLORREF col) {
    const double r = (xr - xl) / 2, cx = (xl + xr) / 2;
    const double yc0 = yt + r, yc1 = yb - r; // the straight part's centre line
    const int x0 = std::max(0, int(std::floor(xl))), x1 = std::min(dst.Width(), int(std::ceil(xr)));
    const int y0 = std::max(0, int(std::floor(yt))),
              y1 = std::min(dst.Height(), int(std::ceil(yb)));
    const int cb = GetBValue(col), cg = GetGValue(col), cr = GetRValue(col);
    for (int y = y0; y < y1; ++y) {
        const double py = y + 0.5;
        const double dy = py < yc0 ? yc0 - py : (py > yc1 ? py - yc1 : 0.0);
        std::uint8_t* p = dst.Row(y) + std::size_t(x0) * 3;
        for (int x = x0; x < x1; ++x, p += 3) {
            const double dx = std::fabs(x + 0.5 - cx);
            double d;
            if (yc1 >= yc0 || dy == 0)
                d = (dy > 0 ? std::hypot(dx, dy) : dx) - r;
            else
                d = std::hypot(dx, dy) - r;
            const double cov = std::clamp(0.5 - d, 0.0, 1.0);
            if (cov <= 0) continue;
            p[0] = std::uint8_t(std::min(255, p[0] + int(cb * cov + 0.5)));
            p[1] = std::uint8_t(std::min(255, p[1] + int(cg * cov + 0.5)));
            p[2] = std::uint8_t(std::min(255, p[2] + int(cr * cov + 0.5)));
        }
    }
}

} // namespace

CColorTV::CColorTV() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CColorTV::Info() const {
    return INFO;
}

void CColorTV::Describe(CParamTable& t) {
    // A triad is a thousandth part of the width; below four the slots blur
    // into the photo, above a hundred ten triads hold the whole picture.
    t.UInt("m_iTileWidth", m_iTileWidth, 19).Caption("Tile Width").UiRange(4, 100);
}

void CColorTV::AutoChoose(CHsvSelection&, SIZE) {
    m_iTileWidth = unsigned(RandomInt(6, 40));
}

bool CColorTV::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 85, 0, "Tuning in...");
    dst.GetDC()->FillSolidRect(0, 0, W, H, RGB(0, 0, 0));
    ctx.psOp.FillRect({0, 0}, {W, H}, RGB(0, 0, 0));

    // Positions stay in reals: whole-pixel steps would drift across the screen.
    // A triad narrower than six pixels of the original has slots thinner than
    // a pixel, which alias at level 1 and leave a different picture there.
    const double T = std::max(6.0 * aa, std::clamp(m_iTileWidth, 4u, 100u) * W / 1000.0);
    const int nRows = int(std::ceil(H / T));
    const int nCols = int(std::ceil(W / T)) + 1;
    const double dSlot = T / 3, dSlotH = 0.88 * T;
    // The tiles' mean colours first, from a 4 x 4 lattice of samples each, so
    // the screen's gain can follow the picture: a night scene is turned up
    // until its brightest lights reach full glow.
    auto tileLeft = [&](int i, int j) { return i * T - ((j & 1) ? T / 2 : 0.0); };
    std::vector<float> vMean(std::size_t(nRows) * std::size_t(nCols) * 3);
    std::vector<int> vHist(256, 0);
    for (int j = 0; j < nRows; ++j)
        for (int i = 0; i < nCols; ++i) {
            const double x0 = tileLeft(i, j), y0 = j * T;
            float* m = vMean.data() + 3 * (std::size_t(j) * std::size_t(nCols) + std::size_t(i));
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double X = std::clamp(x0 + (sx + 0.5) * T / 4, 0.0, W - 1.0);
                    const double Y = std::clamp(y0 + (sy + 0.5) * T / 4, 0.0, H - 1.0);
                    float bgr[3];
                    SampleBilinear(src, (X + 0.5) / aa - 0.5, (Y + 0.5) / aa - 0.5, bgr);
                    for (int c = 0; c < 3; ++c)
                        m[c] += bgr[c] / 16;
                }
            ++vHist[std::size_t(std::clamp(int(std::max({m[0], m[1], m[2]})), 0, 255))];
        }
    int iTop = 255;
    for (int nAbove = 0; iTop > 0 && (nAbove += vHist[std::size_t(iTop)]) * 50 < nRows * nCols;)
        --iTop;
    const double dGain = std::clamp(230.0 / std::max(iTop, 1), 1.0, 5.0);

    for (int j = 0; j < nRows; ++j) {
        const double yc = j * T + T / 2;
        for (int i = 0; i < nCols; ++i) {
            const double x0 = tileLeft(i, j);
            if (x0 >= W || x0 + T <= 0) continue;
            const float* m =
                vMean.data() + 3 * (std::size_t(j) * std::size_t(nCols) + std::size_t(i));
            for (int k = 0; k < 3; ++k) { // red, green, blue slots, left to right
                // Each slot shows a third of the light: boosted and lifted by
                // a gamma, it still adds up to the photo's brightness. Unlit
                // slots still glimmer, so black parts read as a screen too.
                const double c = dGain * m[2 - k];
                const double v = 16 + 239 * std::pow(std::min(255.0, 1.3 * c) / 255, 0.8);
                // A brighter phosphor glows larger: the slots' size carries the
                // picture's tones as much as their light does.
                const double dW = dSlot * 0.82 * (0.6 + 0.4 * v / 255);
                const double dH = dSlotH * (0.55 + 0.45 * v / 255);
                const double xc = x0 + (k + 0.5) * dSlot;
                const double xl = xc - dW / 2, xr = xc + dW / 2;
                const double yt = yc - dH / 2, yb = yc + dH / 2;
                const COLORREF col = Phosphor(k, v);
                PaintCapsule(dst, xl, yt, xr, yb, col);
                ctx.psOp.FillRect({int(std::lround(xl)), int(std::lround(yt))},
                                  {int(std::lround(xr)), int(std::lround(yb))}, col);
            }
        }
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 0, 85, j * 100 / nRows);
    }
    if (ctx.AbortRequested()) return false;

    // Bloom: the glass glows around bright slots. A blurred copy added back
    // brings the picture's light up to the photo's.
    SetPercent(ctx.progress, 85, 100, 0);
    const std::size_t n = std::size_t(W) * std::size_t(H);
    std::vector<float> vGlow(3 * n);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* p = dst.Row(y);
        float* g = vGlow.data() + 3 * std::size_t(y) * std::size_t(W);
        for (int i = 0; i < 3 * W; ++i)
            g[i] = p[i];
    }
    BoxBlur(vGlow.data(), dst.Size(), 3, std::max(1, int(std::lround(T / 2))), 1);
    if (ctx.AbortRequested()) return false;
    SetPercent(ctx.progress, 85, 100, 60);
    for (int y = 0; y < H; ++y) {
        std::uint8_t* p = dst.Row(y);
        const float* g = vGlow.data() + 3 * std::size_t(y) * std::size_t(W);
        for (int i = 0; i < 3 * W; ++i)
            p[i] = std::uint8_t(std::min(255, p[i] + int(0.3f * g[i] + 0.5f)));
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
