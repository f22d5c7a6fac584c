#include "MotionBlur.h"

#include "EffectHelpers.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <new>

namespace {

constexpr int MIN_SMEAR = 5;

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Vrrrrrrrooom", nullptr};

const CFilterInfo INFO = {.iDialogId = 301,
                          .pszDialogCaption = "Motion Blur Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

// The step of each direction, y downwards; anything else stands still.
void DirectionStep(int iDir, int& dx, int& dy) {
    static const int aSteps[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                     {1, 1}, {0, 1},   {-1, 1}, {-1, 0}};
    const int i = (iDir >= 1 && iDir <= 8) ? iDir : 0;
    dx = aSteps[i][0], dy = aSteps[i][1];
}

} // namespace

CMotionBlur::CMotionBlur() {
    SetTableDefaults();
}

const CFilterInfo& CMotionBlur::Info() const {
    return INFO;
}

void CMotionBlur::Describe(CParamTable& t) {
    t.Real("m_Speed", m_Speed, 10.0).Caption("Speed").UiRange(1, 100);
    t.Enum("m_eDir", m_eDir, 1)
        .Labels(DIRECTION_LABELS)
        .Caption("Direction")
        .UiRange(1, 8)
        .Show(EShowAs::DirectionGrid);
}

void CMotionBlur::AutoChoose(CHsvSelection&, SIZE) {
    m_Speed = RandomReal(3, 6);
    m_eDir = RandomBool() ? 8 : 4;
}

void MotionBlurPlain(const CDADC& src, int dx, int dy, int n, std::vector<std::uint8_t>& out) {
    const int w = src.Width(), h = src.Height();
    out.assign(std::size_t(w) * h * 3, 0);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            int aSum[3] = {0, 0, 0}, iCount = 0;
            for (int o = 0; o < n; o += 4) {
                const int sx = x + dx * o, sy = y + dy * o;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                const std::uint8_t* p = src.Row(sy) + std::size_t(sx) * 3;
                aSum[0] += p[0], aSum[1] += p[1], aSum[2] += p[2];
                ++iCount;
            }
            if (iCount == 0) iCount = 1;
            std::uint8_t* q = out.data() + (std::size_t(y) * w + x) * 3;
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<std::uint8_t>(aSum[c] / iCount);
        }
}

bool MotionBlurRunning(const CDADC& src, int dx, int dy, int n, std::vector<std::uint8_t>& out,
                       const FilterContext* pCtx) {
    const int w = src.Width(), h = src.Height();
    out.assign(std::size_t(w) * h * 3, 0);
    // Samples per pixel: offsets 0, 4, 8, ... below n.
    const int K = n > 0 ? (n + 3) / 4 : 1;
    if (dx == 0 && dy == 0) {
        for (int y = 0; y < h; ++y)
            std::copy(src.Row(y), src.Row(y) + std::size_t(w) * 3,
                      out.data() + std::size_t(y) * w * 3);
        return true;
    }
    // Every line of pixels along the step starts where the pixel one step back
    // lies outside; along it, every fourth pixel forms a chain whose window of
    // K samples slides by one sum added and one taken away.
    std::vector<int> vX, vY;
    auto traceLine = [&](int x0, int y0) {
        vX.clear(), vY.clear();
        for (int x = x0, y = y0; x >= 0 && y >= 0 && x < w && y < h; x += dx, y += dy)
            vX.push_back(x), vY.push_back(y);
        const int L = static_cast<int>(vX.size());
        for (int r = 0; r < 4 && r < L; ++r) {
            // Chain members r, r + 4, ...; walk it from its far end.
            const int iLast = r + ((L - 1 - r) / 4) * 4;
            int aSum[3] = {0, 0, 0};
            for (int t = iLast; t >= r; t -= 4) {
                const std::uint8_t* p = src.Row(vY[t]) + std::size_t(vX[t]) * 3;
                aSum[0] += p[0], aSum[1] += p[1], aSum[2] += p[2];
                const int tOut = t + 4 * K; // leaves the window
                if (tOut < L) {
                    const std::uint8_t* q = src.Row(vY[tOut]) + std::size_t(vX[tOut]) * 3;
                    aSum[0] -= q[0], aSum[1] -= q[1], aSum[2] -= q[2];
                }
                const int iCount = std::min(K, (iLast - t) / 4 + 1);
                std::uint8_t* o = out.data() + (std::size_t(vY[t]) * w + vX[t]) * 3;
                for (int c = 0; c < 3; ++c)
                    o[c] = static_cast<std::uint8_t>(aSum[c] / iCount);
            }
        }
    };
    // Lines start on the edges the step points away from.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int px = x - dx, py = y - dy;
            if (px >= 0 && py >= 0 && px < w && py < h) continue;
            traceLine(x, y);
        }
        if (pCtx && pCtx->AbortRequested()) return false;
    }
    return true;
}

bool CMotionBlur::Apply(FilterContext& ctx) {
    SetStatusText(ctx.progress, "Vrrrrrrrooom");
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    // Samples lie four pixels apart: a smear shorter than five pixels takes
    // one sample and gives the photo back, so it is made the shortest that shows.
    const int n = std::max(MIN_SMEAR, BorderSizeFromPercent(m_Speed, src.Size()));
    int dx, dy;
    DirectionStep(m_eDir, dx, dy);
    std::vector<std::uint8_t> vBlur;
    try {
        MotionBlurRunning(src, dx, dy, n, vBlur, &ctx);
    } catch (const std::bad_alloc&) {
        ZLog(LOG_PENDING, "Motion Blur: not enough memory for a %d x %d picture", src.Width(),
             src.Height());
        return false;
    }
    // Written row by row: the same pixels as column by column, in memory order.
    const int w = src.Width(), h = src.Height();
    for (int y = 0; y < h && !ctx.AbortRequested(); ++y) {
        const std::uint8_t* p = vBlur.data() + std::size_t(y) * w * 3;
        for (int x = 0; x < w; ++x, p += 3)
            PutBlock(dst, x, y, aa, p[0], p[1], p[2]);
        SetPercent(ctx.progress, 0, 100, y * 100 / h);
    }
    // An abort is seen by the pipeline through the abort request itself.
    return true;
}
