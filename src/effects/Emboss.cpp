#include "Emboss.h"

#include "EffectHelpers.h"
#include "base/ThreadPool.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "engine/ForceField.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Embossing...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    return v.Number("m_eLightDir1") == 0 && v.Number("m_eLightDir2") == 0
               ? "Both lights are set to None\nAt least one should be active"
               : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 283,
                          .pszDialogCaption = "Emboss Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .pfnOkCheck = CheckSettings};

// Releases whatever of the three maps is held.
void ReleaseMaps(std::uint8_t*& pFF, std::uint8_t*& pMap1, std::uint8_t*& pMap2) {
    if (pFF) ReleaseForceFieldRam(pFF);
    if (pMap1) ReleaseForceFieldRam(pMap1);
    if (pMap2) ReleaseForceFieldRam(pMap2);
}

} // namespace

CEmboss::CEmboss() {
    SetTableDefaults();
}

const CFilterInfo& CEmboss::Info() const {
    return INFO;
}

void CEmboss::Describe(CParamTable& t) {
    t.Colour("m_colEmboss1", m_colEmboss1, RGB(0, 0, 255))
        .Caption("Emboss 1 Color")
        .EnabledWhen("m_eLightDir1", EEnableOp::NotEqual, 0);
    t.Colour("m_colEmboss2", m_colEmboss2, RGB(0, 255, 0))
        .Caption("Emboss 2 Color")
        .EnabledWhen("m_eLightDir2", EEnableOp::NotEqual, 0);
    t.Enum("m_eLightDir1", m_eLightDir1, 1).Labels(LIGHT_DIR_LABELS).Caption("Light 1");
    t.Enum("m_eLightDir2", m_eLightDir2, 2).Labels(LIGHT_DIR_LABELS).Caption("Light 2");
    t.Int("m_iEmbossWidth1", m_iEmbossWidth1, 5)
        .Caption("Width of Light 1")
        .UiRange(1, 16)
        .EnabledWhen("m_eLightDir1", EEnableOp::NotEqual, 0);
    t.Int("m_iEmbossWidth2", m_iEmbossWidth2, 5)
        .Caption("Width of Light 2")
        .UiRange(1, 16)
        .EnabledWhen("m_eLightDir2", EEnableOp::NotEqual, 0);
}

void CEmboss::AutoChoose(CHsvSelection&, SIZE) {
    m_Bkg.m_bImage = false;
    m_Bkg.m_col1 = RGB(0, 0, 0);
    m_colEmboss1 = ScaleColour(RandomColour(), 4);
    m_colEmboss2 = ScaleColour(RandomColour(), 4);
    m_iEmbossWidth1 = RandomInt(1, 5);
    m_iEmbossWidth2 = RandomInt(1, 5);
    do {
        m_eLightDir1 = RandomInt(0, 4);
        m_eLightDir2 = RandomInt(0, 4);
    } while (m_eLightDir1 == 0 || m_eLightDir2 == 0);
}

std::uint8_t* CreateEmbossMap(int iDir, int iWidth, const std::uint8_t* pFF, SIZE sz,
                              CRenderContext* pProgress) {
    if (iDir < 1 || iDir > 4) return nullptr;
    // 2w + 1 cells valued k - w (k = 0 ... 2w), negated for up and left. A
    // width the filter cannot take is still handed to it, so that it refuses
    // the mask in its own words; the cells are then never read.
    const int iCells = static_cast<int>(std::clamp(2LL * iWidth + 1, -99LL, 99LL));
    signed char aMask[FF_FILTER_MAX_CELLS + 1] = {};
    const bool bNegate = iDir == 1 || iDir == 3;
    if (iCells >= 1 && iCells <= FF_FILTER_MAX_CELLS)
        for (int k = 0; k < iCells; ++k)
            aMask[k] = static_cast<signed char>(bNegate ? iWidth - k : k - iWidth);
    const SIZE szMask = iDir <= 2 ? SIZE{1, iCells} : SIZE{iCells, 1};
    std::uint8_t* pMap = CreateBlankForceField(sz);
    if (!pMap) return nullptr;
    ApplyFFFilter(pMap, pFF, sz, aMask, szMask, pProgress);
    return pMap;
}

namespace {
// A light's colour mixed over every background value at every strength,
// channel by channel, as MixColours mixes them: a look-up per channel instead
// of the arithmetic per pixel.
class CLightMixes {
public:
    CLightMixes(COLORREF col, const double* pStrength) : m_v(std::size_t(3) << 16) {
        for (int e = 0; e < 256; ++e)
            for (int v = 0; v < 256; ++v) {
                const COLORREF m = MixColours(pStrength[e], col, RGB(v, v, v));
                m_v[Index(2, e, v)] = GetRValue(m);
                m_v[Index(1, e, v)] = GetGValue(m);
                m_v[Index(0, e, v)] = GetBValue(m);
            }
    }
    // The light at strength e over the pixel p (blue, green, red).
    COLORREF Over(int e, const std::uint8_t* p) const {
        return RGB(m_v[Index(2, e, p[2])], m_v[Index(1, e, p[1])], m_v[Index(0, e, p[0])]);
    }

private:
    static std::size_t Index(int iChannel, int e, int v) {
        return (std::size_t(iChannel) << 16) | (std::size_t(e) << 8) | std::size_t(v);
    }
    std::vector<std::uint8_t> m_v;
};
} // namespace

bool CEmboss::Apply(FilterContext& ctx) {
    SetPercent(ctx.progress, 0, 2, 100, "Embossing...");
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;

    SetPercent(ctx.progress, 2, 10, 100);
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    SetPercent(ctx.progress, 10, 20, 100);

    std::uint8_t* pMap1 = CreateEmbossMap(m_eLightDir1, m_iEmbossWidth1, pFF, sz, ctx.progress);
    SetPercent(ctx.progress, 20, 30, 100);
    std::uint8_t* pMap2 = CreateEmbossMap(m_eLightDir2, m_iEmbossWidth2, pFF, sz, ctx.progress);
    SetPercent(ctx.progress, 30, 40, 100);
    // A light that was asked for but has no map (the pool is exhausted) is a failure.
    const bool bMissing = (m_eLightDir1 >= 1 && m_eLightDir1 <= 4 && !pMap1) ||
                          (m_eLightDir2 >= 1 && m_eLightDir2 <= 4 && !pMap2);
    if (ctx.AbortRequested() || bMissing) {
        ReleaseMaps(pFF, pMap1, pMap2);
        return false;
    }
    if (!pMap1 && !pMap2) {
        ReleaseMaps(pFF, pMap1, pMap2);
        return true; // the picture is the background
    }

    // Each pixel reads the background only under its own block, so rows in
    // memory order give the same pixels as columns, and bands of rows run on
    // every core; progress and the abort request are taken per row.
    const int aa = ctx.GetAALevel();
    const int w = sz.cx, h = sz.cy;
    double aU[256];
    for (int e = 0; e < 256; ++e)
        aU[e] = e / 255.0;
    // Only the lights that have a map are tabled.
    std::optional<CLightMixes> light1, light2;
    if (pMap1) light1.emplace(m_colEmboss1, aU);
    if (pMap2) light2.emplace(m_colEmboss2, aU);
    std::atomic<int> nRowsDone{0};
    ForEachRowBand(h, [&](int y0, int y1) {
        for (int y = y0; y < y1 && !ctx.AbortRequested(); ++y) {
            const std::uint8_t* pE1 = pMap1 ? pMap1 + std::size_t(y) * w : nullptr;
            const std::uint8_t* pE2 = pMap2 ? pMap2 + std::size_t(y) * w : nullptr;
            const std::uint8_t* pBkg = dst.Row(y * aa);
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* b = pBkg + std::size_t(x) * aa * 3;
                const COLORREF colBkg = RGB(b[2], b[1], b[0]);
                const int e1 = pE1 ? pE1[x] : 0, e2 = pE2 ? pE2[x] : 0;
                COLORREF col;
                if (pE1 && pE2) {
                    if (e1 + e2 == 0) {
                        col = colBkg;
                    } else {
                        const COLORREF c1 = light1->Over(e1, b);
                        const COLORREF c2 = light2->Over(e2, b);
                        col = MixColours(static_cast<double>(e1) / (e1 + e2), c1, c2);
                    }
                } else if (pE1) {
                    col = light1->Over(e1, b);
                } else {
                    col = light2->Over(e2, b);
                }
                PutBlock(dst, x, y, aa, GetBValue(col), GetGValue(col), GetRValue(col));
            }
            SetPercent(ctx.progress, 40, 100, nRowsDone.fetch_add(1) * 100 / h);
        }
    });
    ReleaseMaps(pFF, pMap1, pMap2);
    SetStatusText(ctx.progress, "");
    return !ctx.AbortRequested();
}
