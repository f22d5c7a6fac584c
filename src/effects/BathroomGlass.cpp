#include "BathroomGlass.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Windows...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 328,
                          .pszDialogCaption = "Bathroom Glass Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0,
                          .eMixRule = EMixRule::None};

} // namespace

CBathroomGlass::CBathroomGlass() {
    SetTableDefaults();
}

const CFilterInfo& CBathroomGlass::Info() const {
    return INFO;
}

void CBathroomGlass::Describe(CParamTable& t) {
    t.Real("m_FeatureSizePcent", m_FeatureSizePcent, 10.5).Limits(1, 20).Caption("Feature Size %");
    t.Enum("m_eGlassType", m_eGlassType, 2).Labels(GLASS_TYPE_LABELS).Caption("Glass Type");
}

void CBathroomGlass::AutoChoose(CHsvSelection&, SIZE) {
    m_FeatureSizePcent = RandomReal(1.0, 20.0);
    m_eGlassType = RandomInt(0, 2);
}

int BathroomGlassRibSize(double dFeatureSizePcent, SIZE szSource) {
    // Ribs of 2 or 3 pixels sample the sine at whole periods only and would
    // give the photo back: on small pictures the ribs keep four pixels.
    return std::max(4, static_cast<int>(PercentOfDiagonal(dFeatureSizePcent, szSource)));
}

int BathroomGlassShift(int v, int c) {
    return static_cast<int>(c * std::sin(TWO_PI * (v % c) / (c - 1)));
}

bool CBathroomGlass::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 5, 100, "Windows...");
    const int c = BathroomGlassRibSize(m_FeatureSizePcent, src.Size());
    // The shift across depends on the column only and the shift down on the
    // row only: one table each, clamped to the picture, instead of a sine per
    // pixel. A type this build does not know moves nothing.
    const bool bAcross = m_eGlassType == 1 || m_eGlassType == 2;
    const bool bDown = m_eGlassType == 0 || m_eGlassType == 2;
    std::vector<int> vSx(static_cast<std::size_t>(w)), vSy(static_cast<std::size_t>(h));
    for (int x = 0; x < w; ++x)
        vSx[std::size_t(x)] = std::clamp(x + (bAcross ? BathroomGlassShift(x, c) : 0), 0, w - 1);
    for (int y = 0; y < h; ++y)
        vSy[std::size_t(y)] = std::clamp(y + (bDown ? BathroomGlassShift(y, c) : 0), 0, h - 1);
    // Row by row in memory order: every pixel depends on its own position only.
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* pIn = src.Row(vSy[std::size_t(y)]);
        if (aa == 1) {
            std::uint8_t* p = dst.Row(y);
            for (int x = 0; x < w; ++x, p += 3) {
                const std::uint8_t* q = pIn + std::size_t(vSx[std::size_t(x)]) * 3;
                p[0] = q[0], p[1] = q[1], p[2] = q[2];
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* q = pIn + std::size_t(vSx[std::size_t(x)]) * 3;
                PutBlock(dst, x, y, aa, q[0], q[1], q[2]);
            }
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 0, 100, y * 100 / h);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return true;
}
