#include "Pointilism.h"

#include "EffectHelpers.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/Geometry.h"
#include "engine/HsvSelection.h"
#include "engine/RenderContext.h"
#include "gdi/Dc.h"
#include "gdi/Raster.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <mutex>

namespace {

const char* const STATUS_TEXTS[] = {"Setting up the easel...", "...inquadratura...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    return v.Number("m_iLineDotDen") == 0 && v.Number("m_iFillDotDen") == 0
               ? "Please select a line density or\nfill density greater than zero, else\n"
                 "there is not going to be much to draw"
               : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 258,
                          .pszDialogCaption = "Pointillism Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .pfnOkCheck = CheckSettings};

constexpr int CONTOUR_MODE = 68;
constexpr int MAX_FILL_DOTS = 200000;
// The fill layer looks at the abort request once per batch of dots.
constexpr int DOT_BATCH = 1024;

// What the line layer's drawing routine needs besides the request.
struct CDotLineData {
    int iDotRadius = 1;                     // destination pixels
    int iStepBase = 2;                      // 26 - 2 x line density
    const CDADC* pSrc = nullptr;            // the colours
    std::vector<CLineDot>* pDots = nullptr; // where the line dots are collected
};

COLORREF SourceColour(const CDADC& src, int x, int y) {
    const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

// Dots strung along one traced line, in the image's own colours.
void DrawDotLine(const CContourRequest& req, double, const CRealPoint* pPts, int nPts) {
    if (nPts < 20 || !req.pDC || !req.pModeData) return;
    if (req.pProgress && req.pProgress->AbortRequested()) return;
    const CDotLineData& data = *static_cast<const CDotLineData*>(req.pModeData);
    const CDADC& src = *data.pSrc;
    const int aa = std::max(1, req.iAALevel);
    const int xMax = (req.iDestWidth - 1) / aa, yMax = (req.iDestHeight - 1) / aa;
    for (int i = 0; i < nPts; ++i) {
        if (!DotLineStepHit(i, data.iStepBase)) continue;
        const int x = static_cast<int>(pPts[i].x * req.iDestWidth);
        const int y = static_cast<int>(pPts[i].y * req.iDestHeight);
        const int sx = std::clamp(x / aa, 0, std::min(xMax, src.Width() - 1));
        const int sy = std::clamp(y / aa, 0, std::min(yMax, src.Height() - 1));
        data.pDots->push_back({x, y, SourceColour(src, sx, sy)});
    }
}

void RegisterDotLines() {
    static std::once_flag once;
    std::call_once(once, [] { RegisterContourMode(CONTOUR_MODE, DrawDotLine); });
}

} // namespace

CPointilism::CPointilism() {
    SetTableDefaults();
    // Every new object starts with a palette of its own.
    for (COLORREF& col : m_Palette)
        col = RandomColour();
}

const CFilterInfo& CPointilism::Info() const {
    return INFO;
}

void CPointilism::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iFillDotDen", m_iFillDotDen, 50).Limits(0, 100).Caption("Fill Dot Den");
    t.Int("m_iLineDotDen", m_iLineDotDen, 12).Limits(0, 25).Caption("Line Dot Den");
    t.Real("m_ColorVar", m_ColorVar, 0.2).Limits(0, 0.4).Caption("Color Variation");
    t.Real("m_LineDotRad", m_LineDotRad, 0.8).Limits(0.1, 1.5).Caption("Line Dot Rad");
    t.Colours("m_Palette", m_Palette, 25, nullptr).Caption("Palette");
    // Set by the random choice only: presets neither carry nor compare it.
    t.Real("m_FillDotRad", m_FillDotRad, 0.8).Flags(PARAM_NOT_WRITTEN | PARAM_NOT_COMPARED);
}

void CPointilism::AutoChoose(CHsvSelection& hsv, SIZE) {
    if (RandomBool()) {
        m_Bkg.m_bImage = false;
        m_Bkg.m_iGeom = 0;
        m_Bkg.m_col1 = RandomBool() ? RGB(0, 0, 0) : RGB(255, 255, 255);
    } else if (RandomBool()) {
        m_Bkg.m_iGeom = RandomInt(1, 4);
        m_Bkg.m_col1 = ScaleColour(RandomColour(), 1.2);
        m_Bkg.m_col2 = ContrastColour(m_Bkg.m_col1);
        m_Bkg.m_bImage = false;
    } else {
        m_Bkg.m_bImage = true;
    }
    hsv.SetSmooth(8);
    hsv.SetInvert(RandomBool());
    m_LineDotRad = RandomReal(0.2, 0.4);
    m_FillDotRad = RandomReal(0.2, 0.4);
    m_ColorVar = RandomReal(0, 0.4);
    m_iLineDotDen = RandomBool() ? 25 : RandomInt(12, 25);
    m_iFillDotDen = RandomInt(12, 25);
    m_Palette[0] = RGB(255, 255, 255);
    m_Palette[1] = RGB(0, 0, 0);
    for (int i = 2; i < 25; ++i)
        m_Palette[i] = RandomColour();
    m_Palette[0] = ScaleColour(m_Palette[0], 6);
    m_Palette[24] = ScaleColour(m_Palette[24], 0.075);
}

void FillDot(gdi::CDC& dc, int x, int y, int r, COLORREF col, std::vector<gdi::CRowSpan>& vSpans) {
    // The ellipse of the box [x - r, x + r) without a pen: the shape inscribed
    // in the box less its right and bottom edge.
    const int l = x - r, t = y - r, rt = x + r, b = y + r;
    if (rt <= l || b <= t) return;
    const RECT rc = dc.GetClipBox();
    vSpans.clear();
    gdi::RasteriseRoundBox(l, t, rt - 1, b - 1, (rt - l - 1) / 2.0, (b - t - 1) / 2.0, rc.top,
                           rc.bottom, vSpans);
    dc.FillSpans(vSpans, col);
}

bool PaintDotsInOrder(gdi::CDC& dc, const std::vector<CLineDot>& vDots, int r,
                      CRenderContext* pProgress) {
    const RECT rc = dc.GetClipBox();
    if (rc.bottom <= rc.top || vDots.empty()) return !(pProgress && pProgress->AbortRequested());
    // Per row of the clip box: the covered runs [x0, x1), sorted and disjoint.
    struct CRun {
        int x0, x1;
    };
    std::vector<std::vector<CRun>> vCovered(std::size_t(rc.bottom - rc.top));
    std::vector<gdi::CRowSpan> vShape, vGaps;
    std::size_t n = 0;
    for (auto it = vDots.rbegin(); it != vDots.rend(); ++it, ++n) {
        if (n % DOT_BATCH == 0 && pProgress && pProgress->AbortRequested()) return false;
        const int l = it->x - r, t = it->y - r, rt = it->x + r, b = it->y + r;
        if (rt <= l || b <= t) continue;
        vShape.clear();
        gdi::RasteriseRoundBox(l, t, rt - 1, b - 1, (rt - l - 1) / 2.0, (b - t - 1) / 2.0, rc.top,
                               rc.bottom, vShape);
        vGaps.clear();
        for (const gdi::CRowSpan& s : vShape) {
            const int x0 = std::max<int>(s.x0, rc.left), x1 = std::min<int>(s.x1, rc.right);
            if (x0 >= x1) continue;
            std::vector<CRun>& vRow = vCovered[std::size_t(s.y - rc.top)];
            // The first run that ends at or after x0; runs up to x1 merge with the span.
            auto first = std::lower_bound(vRow.begin(), vRow.end(), x0,
                                          [](const CRun& c, int x) { return c.x1 < x; });
            auto last = first;
            int x = x0, iNew0 = x0, iNew1 = x1;
            for (; last != vRow.end() && last->x0 <= x1; ++last) {
                if (last->x0 > x) vGaps.push_back({s.y, x, last->x0});
                x = std::max(x, last->x1);
                iNew0 = std::min(iNew0, last->x0);
                iNew1 = std::max(iNew1, last->x1);
            }
            if (x < x1) vGaps.push_back({s.y, x, x1});
            if (first == last) {
                vRow.insert(first, CRun{iNew0, iNew1});
            } else {
                *first = CRun{iNew0, iNew1};
                vRow.erase(first + 1, last);
            }
        }
        dc.FillSpans(vGaps, it->col);
    }
    return true;
}

bool DotLineStepHit(int i, int iStepBase) {
    int s = iStepBase;
    if (RandomBool()) s = RandomBool() ? iStepBase + 1 : iStepBase + 2;
    if (s == 0) s = 1;
    // A negative step places a dot every |s| points.
    return i % s == 0;
}

bool CPointilism::Apply(FilterContext& ctx) {
    SetPercent(ctx.progress, 0, 10, 100, "Setting up the easel...");
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    DrawBackground(dst, src, m_Bkg, ctx.progress);

    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    gdi::CDC& dc = *dst.GetDC();
    std::vector<gdi::CRowSpan> vSpans;

    if (m_iFillDotDen != 0) {
        const double r = PercentOfDiagonal(m_FillDotRad, dst.Size());
        const double dArea = 3.14159265359 * r * r;
        const double dCount = dArea > 0.0 ? double(W) * double(H) / dArea : double(MAX_FILL_DOTS);
        const long long llCount =
            std::min<long long>(static_cast<long long>(std::min(dCount, 1e12)) * 6, MAX_FILL_DOTS);
        const long long nDots = llCount * m_iFillDotDen / 100;
        // Level 1's whole radius scaled by the level: the pixel it adds is one
        // of the original, so the dots keep their size at every level.
        const int R = aa * static_cast<int>(PercentOfDiagonal(m_FillDotRad, src.Size()) + 1);
        const int xMax = (W - 1) / aa, yMax = (H - 1) / aa;
        for (long long i = 0; i < nDots; ++i) {
            // Not every dot: a check per batch keeps an abort prompt.
            if (i % DOT_BATCH == 0 && ctx.AbortRequested()) return false;
            const int x = RandomInt(1, xMax);
            const int y = RandomInt(1, yMax);
            // A picture one pixel wide or high still reads inside the original.
            const int sx = std::min(x, src.Width() - 1), sy = std::min(y, src.Height() - 1);
            COLORREF col = NearestPaletteColour(SourceColour(src, sx, sy), m_Palette, 25);
            col = WobbleColor(col, m_ColorVar);
            FillDot(dc, aa * x, aa * y, R, col, vSpans);
            SetPercent(ctx.progress, 10, 50, static_cast<int>(i * 100 / nDots));
        }
    }

    if (m_iLineDotDen != 0 && !ctx.AbortRequested()) {
        std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
        if (!pFF) return false;
        SetPercent(ctx.progress, 50, 100, 5, "...inquadratura...");
        const SIZE szSrc = src.Size();
        const SIZE szQuarter{szSrc.cx / 4, szSrc.cy / 4};
        const SIZE szMap = szQuarter.cx > 20 && szQuarter.cy > 20 ? szQuarter : szSrc;
        std::uint8_t* pMap = CreateResizedForceField(pFF, szSrc, szMap);
        if (pMap) {
            RegisterDotLines();
            CDotLineData data;
            // Level 1's radius, at least one pixel, scaled by the level.
            data.iDotRadius = aa * BorderSizeFromPercent(m_LineDotRad, src.Size());
            data.iStepBase = 26 - 2 * m_iLineDotDen;
            data.pSrc = &src;
            std::vector<CLineDot> vDots;
            data.pDots = &vDots;
            CContourRequest req;
            req.pMap = pMap;
            req.iMapWidth = szMap.cx;
            req.iMapHeight = szMap.cy;
            req.dFirstLevel = 16;
            req.dInterval = 16;
            req.iAALevel = aa;
            req.pDC = &dc;
            req.iDestWidth = W;
            req.iDestHeight = H;
            req.iProgressLow = 50;
            req.iProgressHigh = 100;
            req.pProgress = ctx.progress;
            req.iMode = CONTOUR_MODE;
            req.pModeData = &data;
            Contour(req);
            // The dots were collected in drawing order; each pixel is painted
            // once, by the last dot over it.
            PaintDotsInOrder(dc, vDots, data.iDotRadius, ctx.progress);
            ReleaseForceFieldRam(pMap);
        }
        ReleaseForceFieldRam(pFF);
        SetPercent(ctx.progress, 50, 100, 99);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
