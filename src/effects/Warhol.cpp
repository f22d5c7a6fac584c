#include "Warhol.h"

#include "EffectHelpers.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <new>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Mary Mary...", "Creating...", "Splodging...", nullptr};

const CFilterInfo INFO = {.iDialogId = 159,
                          .pszDialogCaption = "Warhol Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 0,
                          .pszSeedButton = "Color Randomise",
                          .nSeedEntries = 12};

// Tiles beyond the dialog's limit, and colours beyond one per tone, only come
// from hand-edited presets; they are held to what the print can show.
constexpr unsigned MAX_TILES = 24;
constexpr unsigned MAX_COLOURS = 256;

} // namespace

CWarhol::CWarhol() {
    SetTableDefaults();
}

const CFilterInfo& CWarhol::Info() const {
    return INFO;
}

void CWarhol::Describe(CParamTable& t) {
    t.UInt("m_iHandStr", m_iHandStr, 12).Caption("Hand Strength").UiRange(0, 24);
    t.UInt("m_inColors", m_inColors, 4).Caption("Number of Colors").UiRange(2, 6);
    t.UInt("m_iSplodge", m_iSplodge, 6).Caption("Splodge").UiRange(1, 10);
    t.UInt("m_ixTiles", m_ixTiles, 12).Caption("Tiles Across").UiRange(1, 12);
    t.UInt("m_iyTiles", m_iyTiles, 12).Caption("Tiles Down").UiRange(1, 12);
}

void CWarhol::AutoChoose(CHsvSelection&, SIZE) {
    const int iTiles = RandomInt(2, 12);
    m_ixTiles = m_iyTiles = static_cast<unsigned>(iTiles);
    m_inColors = static_cast<unsigned>(RandomInt(2, 6));
    m_iHandStr = static_cast<unsigned>(RandomInt(1, 24));
    m_iSplodge = static_cast<unsigned>(RandomInt(2, 10));
}

void WarholBlurPlain(const std::uint8_t* pIn, int w, int h, int s, std::uint8_t* pOut) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            long long llSum = 0, llCount = 0;
            for (long long j = std::max(0LL, 0LL + y - s); j <= std::min(h - 1LL, 0LL + y + s); ++j)
                for (long long i = std::max(0LL, 0LL + x - s); i <= std::min(w - 1LL, 0LL + x + s);
                     ++i)
                    llSum += pIn[j * w + i], ++llCount;
            pOut[std::size_t(y) * w + x] = static_cast<std::uint8_t>(llSum / llCount);
        }
}

bool WarholBlurRunning(const std::uint8_t* pIn, int w, int h, int s, std::uint8_t* pOut,
                       const FilterContext* pCtx, int iLow, int iHigh) {
    // A radius beyond the map covers the whole map either way.
    s = std::min(s, std::max(w, h));
    // Column sums of the row sums over the rows [y - s, y + s] inside the map.
    std::vector<long long> vColumns(std::size_t(w), 0);
    std::vector<long long> vRow(std::size_t(w), 0);
    auto rowSums = [&](int y) { // sums over [x - s, x + s] of row y
        const std::uint8_t* p = pIn + std::size_t(y) * w;
        long long llSum = 0;
        for (int i = 0; i <= std::min(w - 1, s); ++i)
            llSum += p[i];
        for (int x = 0; x < w; ++x) {
            vRow[x] = llSum;
            if (x + s + 1 < w) llSum += p[x + s + 1];
            if (x - s >= 0) llSum -= p[x - s];
        }
    };
    auto addRow = [&](int y, int iSign) {
        rowSums(y);
        for (int x = 0; x < w; ++x)
            vColumns[x] += iSign * vRow[x];
    };
    for (int y = 0; y <= std::min(h - 1, s); ++y)
        addRow(y, 1);
    for (int y = 0; y < h; ++y) {
        const long long llRows = std::min(h - 1, y + s) - std::max(0, y - s) + 1;
        std::uint8_t* q = pOut + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const long long llCols = std::min(w - 1, x + s) - std::max(0, x - s) + 1;
            q[x] = static_cast<std::uint8_t>(vColumns[x] / (llRows * llCols));
        }
        if (y + s + 1 < h) addRow(y + s + 1, 1);
        if (y - s >= 0) addRow(y - s, -1);
        if (pCtx) {
            if (pCtx->AbortRequested()) return false;
            SetPercent(pCtx->progress, iLow, iHigh, y * 100 / h);
        }
    }
    return true;
}

// The tones at the first and the last hundredth of the blurred map, into
// iMin and iMax; left as they are when the map is flat.
static void BlurredSpan(const std::vector<std::uint8_t>& vMap, int& iMin, int& iMax) {
    std::size_t aCount[256] = {};
    for (const std::uint8_t v : vMap)
        ++aCount[v];
    const std::size_t nTail = vMap.size() / 100;
    auto rank = [&](std::size_t r) { // the value at position r in sorted order
        std::size_t nSeen = 0;
        for (int v = 0; v < 256; ++v) {
            nSeen += aCount[v];
            if (nSeen > r) return v;
        }
        return 255;
    };
    const int iLow = rank(nTail), iHigh = rank(vMap.size() - 1 - nTail);
    if (iLow < iHigh) {
        iMin = iLow, iMax = iHigh;
        return;
    }
    // Almost flat after the blur: the whole blurred range, if it has one.
    const int iLowest = rank(0), iHighest = rank(vMap.size() - 1);
    if (iLowest < iHighest) iMin = iLowest, iMax = iHighest;
}

bool CWarhol::Apply(FilterContext& ctx) {
    SetStatusText(ctx.progress, "Mary Mary...");
    SetPercent(ctx.progress, 0, 100, 0);
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();
    const int aa = ctx.GetAALevel();
    const int n = static_cast<int>(std::clamp(m_inColors, 1u, MAX_COLOURS));
    const int nx = static_cast<int>(std::clamp(m_ixTiles, 1u, MAX_TILES));
    const int ny = static_cast<int>(std::clamp(m_iyTiles, 1u, MAX_TILES));
    if (w <= 0 || h <= 0) return false;

    std::vector<std::uint8_t> vLevels;
    std::vector<COLORREF> vPalettes, vWobbled;
    std::vector<int> vColumnOfX;
    try {
        vLevels.assign(std::size_t(w) * h, 0);
        vPalettes.resize(std::size_t(nx) * ny * n);
        vColumnOfX.resize(std::size_t(W / nx + 2));
    } catch (const std::bad_alloc&) {
        ZLog(LOG_PENDING, "Warhol: not enough memory for a %d x %d picture", w, h);
        return false;
    }

    // The tone of every pixel goes into force-field memory; the field's own
    // values would be overwritten, so the buffer is only borrowed.
    SetStatusText(ctx.progress, "Creating...");
    std::uint8_t* pTones = AcquireForceFieldRam(src.Size());
    if (!pTones) return false;
    int iMin = 255, iMax = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = src.Row(y);
        std::uint8_t* q = pTones + std::size_t(y) * w;
        for (int x = 0; x < w; ++x, p += 3) {
            const int v = ctx.hsv.SelectionValue(p[2], p[1], p[0]);
            q[x] = static_cast<std::uint8_t>(v);
            iMin = std::min(iMin, v), iMax = std::max(iMax, v);
        }
        if (ctx.AbortRequested()) {
            ReleaseForceFieldRam(pTones);
            return false;
        }
        SetPercent(ctx.progress, 0, 25, y * 100 / h);
    }
    // A flat image gives no picture.
    if (iMin == iMax) {
        ReleaseForceFieldRam(pTones);
        return false;
    }

    SetStatusText(ctx.progress, "Splodging...");
    bool bDone = false;
    try {
        bDone = WarholBlurRunning(pTones, w, h, static_cast<int>(std::min(m_iSplodge, 65536u)),
                                  vLevels.data(), &ctx, 25, 50);
    } catch (const std::bad_alloc&) {
        ZLog(LOG_PENDING, "Warhol: not enough memory for a %d x %d picture", w, h);
    }
    ReleaseForceFieldRam(pTones);
    if (!bDone) return false;

    // The levels span the blurred picture's tones, leaving out the darkest and
    // the brightest hundredth: a night photo with a few bright lights would
    // otherwise put almost all of itself in the lowest level and print every
    // tile as one flat colour. Values beyond the span take the end levels.
    BlurredSpan(vLevels, iMin, iMax);
    // Levels: the first k whose upper bound reaches the value, else the middle
    // level. One answer per value, looked up for every byte.
    std::uint8_t aLevel[256];
    for (int v = 0; v < 256; ++v) {
        const int vc = std::clamp(v, iMin, iMax);
        int iLevel = n / 2;
        for (int k = 0; k < n; ++k)
            if ((k + 1) * (iMax - iMin) / n + iMin >= vc) {
                iLevel = k;
                break;
            }
        aLevel[v] = static_cast<std::uint8_t>(iLevel);
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* q = vLevels.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            q[x] = aLevel[q[x]];
        SetPercent(ctx.progress, 50, 75, y * 100 / h);
        if (ctx.AbortRequested()) return false;
    }

    // One palette per tile, tile columns outermost.
    for (int q = 0; q < nx; ++q)
        for (int r = 0; r < ny; ++r)
            for (int i = 0; i < n; ++i)
                vPalettes[(std::size_t(q) * ny + r) * n + i] = RandomColour();

    try {
        vWobbled.resize(std::size_t(n));
    } catch (const std::bad_alloc&) {
        Message("Out of memory creating Mary's palette");
        if (ctx.progress) ctx.progress->RequestAbort();
        return false;
    }
    const double dWobble = (24.0 - static_cast<double>(m_iHandStr)) / 24.0 * 0.1;
    int iTilesDone = 0;
    for (int r = 0; r < ny; ++r) {
        const int y0 = static_cast<int>(static_cast<long long>(r) * H / ny);
        const int y1 = static_cast<int>(static_cast<long long>(r + 1) * H / ny);
        for (int q = 0; q < nx; ++q) {
            const int x0 = static_cast<int>(static_cast<long long>(q) * W / nx);
            const int x1 = static_cast<int>(static_cast<long long>(q + 1) * W / nx);
            const COLORREF* pPalette = vPalettes.data() + (std::size_t(q) * ny + r) * n;
            // The source column under each column of the tile.
            for (int X = x0; X < x1; ++X)
                vColumnOfX[X - x0] =
                    static_cast<int>((static_cast<long long>(X - x0) * nx / aa) % w);
            for (int Y = y0; Y < y1; ++Y) {
                for (int i = 0; i < n; ++i)
                    vWobbled[i] = WobbleColor(pPalette[i], dWobble);
                const int sy = static_cast<int>((static_cast<long long>(Y - y0) * ny / aa) % h);
                const std::uint8_t* pLevel = vLevels.data() + std::size_t(sy) * w;
                std::uint8_t* p = dst.Row(Y) + std::size_t(x0) * 3;
                for (int X = x0; X < x1; ++X, p += 3) {
                    const COLORREF c = vWobbled[pLevel[vColumnOfX[X - x0]]];
                    p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
                }
                if (ctx.AbortRequested()) return false;
            }
            ++iTilesDone;
            SetPercent(ctx.progress, 75, 100, iTilesDone * 100 / (nx * ny));
        }
    }
    SetPercent(ctx.progress, 0, 100, 101);
    SetStatusText(ctx.progress, "");
    return true;
}
