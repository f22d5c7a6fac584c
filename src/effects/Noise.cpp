/*
 * Scatters random colour noise over a copy of the photo. Apply first draws the source as the
 * background. It then draws m_Pcent percent of the source's pixel count as points, each with a
 * random position and colour, mixed with the pixel under it by m_Strength and written as an
 * aa-by-aa block in the output. Points are generated a batch at a time, so the pixels a few points
 * ahead can be prefetched while the current one is painted. Describe binds the two settings with
 * their limits, and AutoChoose draws both at random.
 */
#include "Noise.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/ParamGroups.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Crackle...", "Noisy noise...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// Positional fields: dialog id, caption, status texts and stage texts; the rest keep their
// defaults.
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
    // Each random range starts at its setting's default, so AutoChoose never gives less noise or
    // strength than a fresh effect.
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
    // so a pixel hit twice shows only its last noise. A batch's points are
    // drawn first, in the same order, so the pixels of the points ahead are
    // fetched while the current one is painted.
    const long long llCount = static_cast<long long>(w * m_Pcent * h / 100);
    constexpr int BATCH = 4096;
    // How many points ahead the prefetch reaches inside the batch.
    constexpr int AHEAD = 16;
    struct CPoint {
        int x, y;
        COLORREF col;
    };
    std::vector<CPoint> vBatch(BATCH);
    CDrawRun draws;
    for (long long llDone = 0; llDone < llCount; llDone += BATCH) {
        // Every batch but the last holds BATCH points; the last holds the remainder.
        const int n = static_cast<int>(std::min<long long>(BATCH, llCount - llDone));
        for (int k = 0; k < n; ++k) {
            CPoint& pt = vBatch[std::size_t(k)];
            // Positions are in source pixels. The output block starts at x * aa, y * aa, as the
            // write prefetch below shows.
            pt.x = draws.Int(0, w - 1);
            pt.y = draws.Int(0, h - 1);
            pt.col = draws.Colour();
        }
        for (int k = 0; k < n; ++k) {
            // Only points inside the current batch are prefetched, since the next batch is not
            // drawn yet.
            if (k + AHEAD < n) {
                const CPoint& next = vBatch[std::size_t(k + AHEAD)];
                __builtin_prefetch(src.Row(next.y) + std::size_t(next.x) * 3);
                // The second argument 1 asks for a prefetch for writing, since the output row is
                // written.
                __builtin_prefetch(dst.Row(next.y * aa) + std::size_t(next.x) * aa * 3, 1);
            }
            const CPoint& pt = vBatch[std::size_t(k)];
            const std::uint8_t* p = src.Row(pt.y) + std::size_t(pt.x) * 3;
            // The source row is stored as blue, green, red, so the bytes are reversed to build the
            // COLORREF.
            const COLORREF g = MixColours(m_Strength, pt.col, RGB(p[2], p[1], p[0]));
            // The channels go in blue, green, red order, to match the buffer layout.
            PutBlock(dst, pt.x, pt.y, aa, GetBValue(g), GetGValue(g), GetRValue(g));
        }
        // A short batch can only be the last one, so the loop ends without another abort check or
        // progress step.
        if (n < BATCH) break;
        if (ctx.AbortRequested()) break;
        // Progress rounds the end of the batch up. With 10000 points, the first batch reports 4095
        // * 100 / 10000 = 40.
        SetPercent(ctx.progress, 0, 100, static_cast<int>((llDone + BATCH - 1) * 100 / llCount));
    }
    if (ctx.AbortRequested()) return false;
    SetPercent(ctx.progress, 0, 100, 101, "Noisy noise...");
    return true;
}
