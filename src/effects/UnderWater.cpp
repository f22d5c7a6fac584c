/*
 * Displaces the picture in circular ripples and tints it towards a water colour.
 * CUnderWaterGeometry gathers the per-image constants once, and UnderWaterSample maps each pixel
 * to a clamped source pixel. Apply then looks the three bytes up in a per-channel tint table and
 * writes them, directly at aa = 1 and through PutBlock otherwise.
 */
#include "UnderWater.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Glug...Glug...", nullptr};

const CFilterInfo INFO = {.iDialogId = 304,
                          .pszDialogCaption = "Under Water Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0};

} // namespace

CUnderWater::CUnderWater() {
    SetTableDefaults();
}

const CFilterInfo& CUnderWater::Info() const {
    return INFO;
}

void CUnderWater::Describe(CParamTable& t) {
    t.Real("m_RippleFreq", m_RippleFreq, 27.0)
        .Caption("Ripples Along the Diagonal")
        .UiRange(0, 100);
    t.Real("m_RippleHeight", m_RippleHeight, 26.0).Caption("Ripple Height %").UiRange(0, 100);
    t.Real("m_WaterFrac", m_WaterFrac, 0.1).Caption("Water Tint").UiRange(0, 0.9);
    t.Colour("m_colWater", m_colWater, RGB(100, 100, 255)).Caption("Water Color");
    t.Real("m_CenterX", m_CenterX, 0.0).Caption("Center X").UiRange(-1, 1);
    t.Real("m_CenterY", m_CenterY, 0.0).Caption("Center Y").UiRange(-1, 1);
}

void CUnderWater::AutoChoose(CHsvSelection&, SIZE) {
    m_RippleFreq = RandomReal(12.5, 25.0);
    m_RippleHeight = RandomReal(3.0, 12.5);
    m_WaterFrac = RandomReal(0.0, 0.475);
    m_CenterX = RandomReal(-0.5, 0.5);
    m_CenterY = RandomReal(-0.5, 0.5);
    // A draw of 1 gives cyan, 2 gives blue and 3 gives pale cyan.
    switch (RandomInt(1, 3)) {
    case 2:
        m_colWater = RGB(0, 0, 255);
        break;
    case 3:
        m_colWater = RGB(140, 255, 255);
        break;
    default:
        m_colWater = RGB(0, 255, 255);
        break;
    }
}

POINT UnderWaterSample(int x, int y, const CUnderWaterGeometry& g) {
    const double dx = x - g.cx, dy = y - g.cy;
    const double r = std::sqrt(dx * dx + dy * dy);
    // m_RippleFreq counts full cycles along the diagonal: with D = 1000 and 27 ripples, each wave
    // is about 37 pixels long.
    const double phi = r * g.dFreq * TWO_PI / g.D;
    // The same phase moves across by its cosine and down by its sine, so the
    // shift is not purely radial.
    const int sx = static_cast<int>(x + std::cos(phi) * g.A * dx / g.D);
    const int sy = static_cast<int>(y + std::sin(phi) * g.A * dy / g.D);
    return {std::clamp(sx, 0, g.w - 1), std::clamp(sy, 0, g.h - 1)};
}

// A centre of 0 maps to the middle of the image, and ±1 maps to half an image beyond each edge.
// Unlike the y position in Under Glass, a positive m_CenterY moves the centre down.
CUnderWaterGeometry::CUnderWaterGeometry(const CUnderWater& fx, SIZE szSource)
    : w(szSource.cx), h(szSource.cy), D(Diagonal(szSource)),
      A(PercentOfDiagonal(fx.m_RippleHeight, szSource)), cx((fx.m_CenterX + 0.5) * w),
      cy((fx.m_CenterY + 0.5) * h), dFreq(fx.m_RippleFreq) {}

bool CUnderWater::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    SetStatusText(ctx.progress, "Glug...Glug...");
    const CUnderWaterGeometry g(*this, src.Size());
    // The tint is one weight for every pixel: a table per channel gives the
    // mix of every source value with the water colour.
    std::uint8_t aTint[3][256];
    // Mixing with the grey RGB(v, v, v) makes each output channel depend only on the same input
    // channel, so channel k of a source byte v is found at aTint[k][v].
    for (int v = 0; v < 256; ++v) {
        const COLORREF c = MixColours(m_WaterFrac, m_colWater, RGB(v, v, v));
        aTint[0][v] = GetBValue(c), aTint[1][v] = GetGValue(c), aTint[2][v] = GetRValue(c);
    }
    // Row by row in memory order: each pixel depends on its own position only.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const POINT s = UnderWaterSample(x, y, g);
            const std::uint8_t* q = src.Row(s.y) + std::size_t(s.x) * 3;
            const std::uint8_t b = aTint[0][q[0]], gr = aTint[1][q[1]], r = aTint[2][q[2]];
            // At aa = 1 the byte triple is written in place; otherwise PutBlock receives the same
            // source-scale x and y together with aa.
            if (aa == 1) {
                std::uint8_t* p = dst.Row(y) + std::size_t(x) * 3;
                p[0] = b, p[1] = gr, p[2] = r;
            } else {
                PutBlock(dst, x, y, aa, b, gr, r);
            }
        }
        // Abort is checked once each row is done, and the rows written so far stay in the output.
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 0, 100, y * 100 / h);
    }
    return true;
}
