#include "Noise.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/ParamGroups.h"
#include "imaging/DADC.h"

namespace {

const char* const STATUS_TEXTS[] = {"Crackle...", "Noisy noise...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {329, "Noise Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CNoise::CNoise() {
    SetTableDefaults();
}

const CFilterInfo& CNoise::Info() const {
    return INFO;
}

void CNoise::Describe(CParamTable& t) {
    t.Real("m_Pcent", m_Pcent, 49.55).Limits(0.1, 99).Caption("Noise Points %");
    t.Real("m_Strength", m_Strength, 0.55).Limits(0.1, 1).Caption("Strength");
}

void CNoise::AutoChoose(CHsvSelection&, SIZE) {
    m_Pcent = RandomReal(49.55, 99.0);
    m_Strength = RandomReal(0.55, 1.0);
}

bool CNoise::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 5, 100, "Crackle...");
    CBkg photo;
    photo.m_bImage = true;
    DrawBackground(dst, src, photo, ctx.progress);
    // Points are drawn with replacement, each blended from the source pixel,
    // so a pixel hit twice shows only its last noise.
    const long long llCount = static_cast<long long>(w * m_Pcent * h / 100);
    constexpr long long BATCH = 4096;
    for (long long i = 0; i < llCount; ++i) {
        const int x = RandomInt(0, w - 1);
        const int y = RandomInt(0, h - 1);
        const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
        const COLORREF g = MixColours(m_Strength, RandomColour(), RGB(p[2], p[1], p[0]));
        PutBlock(dst, x, y, aa, GetBValue(g), GetGValue(g), GetRValue(g));
        if (i % BATCH == BATCH - 1) {
            if (ctx.AbortRequested()) break;
            SetPercent(ctx.progress, 0, 100, static_cast<int>(i * 100 / llCount));
        }
    }
    if (ctx.AbortRequested()) return false;
    SetPercent(ctx.progress, 0, 100, 101, "Noisy noise...");
    return true;
}
