/*
 * Turns a photo into overlapping ribbons. The photo's force field is shrunk, blurred and
 * tone-stretched into a map, and Contour traces its level lines, handing each one to CollectRibbon
 * through the contour mode that RegisterRibbons binds to this filter's type. CollectRibbon appends
 * every kept line's points to one shared buffer and records its start, count and level. Apply then
 * paints the lines from the lowest level to the highest. Each ribbon is an outline, a shaded body
 * and a whitened sheen, built from capsules along a smoothed and thinned path.
 */
#include "Ribbons.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/Geometry.h"
#include "engine/RenderContext.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Buying the ribbon...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {276, "Ribbons Settings", STATUS_TEXTS, STAGE_TEXTS};

// One traced line: its points in the shared buffer and its level.
struct CRibbonLine {
    std::size_t uFirst, uCount;
    // The contour level the line was traced at; it orders the painting and mixes the ribbon's
    // colour between the two ribbon colours.
    double dLevel;
};

// Where the tracer's drawing routine puts the lines; they are painted after
// tracing, in level order, so that higher levels lie over lower ones.
struct CRibbonData {
    // These point at Apply's local vectors, so they are valid only while Contour runs inside
    // Apply.
    std::vector<gdi::CPointF>* pPts;
    std::vector<CRibbonLine>* pLines;
    double dMinLength; // destination pixels
};

// Multiplies each point by iDestWidth and iDestHeight to get destination pixels, so the points are
// taken as fractions of the picture. It appends them while summing the polyline's length, and
// ignores a request without mode data or a line of fewer than two points.
void CollectRibbon(const CContourRequest& req, double dLevel, const CRealPoint* pPts, int nPts) {
    if (!req.pModeData || nPts < 2) return;
    const auto& data = *static_cast<const CRibbonData*>(req.pModeData);
    const std::size_t uFirst = data.pPts->size();
    double dLength = 0;
    for (int i = 0; i < nPts; ++i) {
        const gdi::CPointF q{pPts[i].x * req.iDestWidth, pPts[i].y * req.iDestHeight};
        // For i above zero, back() is still this line's own previous point, because each point is
        // pushed right after its distance is measured.
        if (i) dLength += std::hypot(q.x - data.pPts->back().x, q.y - data.pPts->back().y);
        data.pPts->push_back(q);
    }
    // Short loops are noise, not ribbons.
    if (dLength < data.dMinLength) {
        // Rolls the buffer back to where this line began, so a rejected line leaves no points
        // behind and the offsets of later lines stay right. With b = 10 px the limit is 40 px, so
        // a 30 px loop is dropped.
        data.pPts->resize(uFirst);
        return;
    }
    data.pLines->push_back({uFirst, std::size_t(nPts), dLevel});
}

void RegisterRibbons() {
    // call_once registers the collector exactly once, even if several Apply calls race to get
    // here.
    static std::once_flag once;
    std::call_once(once, [] { RegisterContourMode(CRibbons::FILTER_TYPE, CollectRibbon); });
}

} // namespace

CRibbons::CRibbons() {
    SetTableDefaults();
}

const CFilterInfo& CRibbons::Info() const {
    return INFO;
}

void CRibbons::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colOutline", m_colOutline, RGB(0, 0, 0)).Caption("Outline Color");
    t.Colour("m_colRibbon1", m_colRibbon1, RGB(255, 0, 0)).Caption("Ribbon 1 Color");
    t.Colour("m_colRibbon2", m_colRibbon2, RGB(0, 255, 127)).Caption("Ribbon 2 Color");
    t.Int("m_iNumLevels", m_iNumLevels, 5).Limits(1, 10).Caption("Number of Levels");
    t.Real("m_StrokeWidthPcent", m_StrokeWidthPcent, 2.75).Limits(0.5, 5).Caption("Stroke Width %");
}

void CRibbons::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_Bkg.ChooseRandomBkg(1.0, 25, 50);
    m_colRibbon1 = ScaleColour(RandomColour(), 1.2);
    m_colRibbon2 = RandomBool() ? ContrastColour(m_colRibbon1) : WobbleColor(m_colRibbon1, 0.4);
    const int iOutline = RandomInt(1, 100);
    m_colOutline = iOutline <= 60   ? RGB(0, 0, 0)
                   : iOutline <= 80 ? RGB(255, 255, 255)
                                    : ScaleColour(RandomColour(), 0.4);
    m_iNumLevels = RandomInt(2, 8);
    m_StrokeWidthPcent = RandomReal(0.5, 3);
    hsv.SetSmooth(RandomInt(3, 6));
    hsv.SetInvert(RandomBool());
}

bool CRibbons::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int w = src.Width(), h = src.Height(), W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 10, 0, "Buying the ribbon...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    // Without a force field there is nothing to trace, so the filter reports failure.
    if (!pFF) return false;
    // A third of the photo's size, blurred: the lines follow its shapes, not
    // its noise.
    SIZE szMap{w / 3, h / 3};
    // A third of 20 px or less on either side keeps the full size. A 90x300 photo gives a 30x100
    // map, while a 60x300 photo keeps 60x300.
    if (szMap.cx <= 20 || szMap.cy <= 20) szMap = src.Size();
    // Only the width is compared: a full-size map skips the resize and is copied straight from the
    // force field.
    std::uint8_t* pMap = szMap.cx == w ? nullptr : CreateResizedForceField(pFF, src.Size(), szMap);
    std::vector<float> vBlur(std::size_t(szMap.cx) * szMap.cy);
    std::copy(pMap ? pMap : pFF, (pMap ? pMap : pFF) + vBlur.size(), vBlur.begin());
    if (pMap) ReleaseForceFieldRam(pMap);
    ReleaseForceFieldRam(pFF);
    BoxBlur(vBlur.data(), szMap, 1, 2, 1);
    std::vector<std::uint8_t> vMap(vBlur.size());
    for (std::size_t i = 0; i < vMap.size(); ++i)
        vMap[i] = static_cast<std::uint8_t>(std::clamp(vBlur[i] + 0.5f, 0.0f, 255.0f));
    // Tones spread over the whole range: a night or a snow field gets its
    // levels too, instead of an empty page.
    std::uint8_t aTone[256];
    ToneStretchTable(vMap.data(), vMap.size(), aTone);
    for (std::uint8_t& v : vMap)
        v = aTone[v];
    SetPercent(ctx.progress, 0, 10, 100);

    // b is the stroke width in destination pixels, with the setting clamped to its dialog limits
    // first.
    const double b = PercentOfDiagonal(std::clamp(m_StrokeWidthPcent, 0.5, 5.0), dst.Size());
    const int nLevels = std::clamp(m_iNumLevels, 1, 10);
    std::vector<gdi::CPointF> vPts;
    std::vector<CRibbonLine> vLines;
    // CollectRibbon drops any line shorter than four stroke widths.
    CRibbonData data{&vPts, &vLines, 4 * b};
    RegisterRibbons();
    CContourRequest req;
    req.pMap = vMap.data();
    req.iMapWidth = szMap.cx;
    req.iMapHeight = szMap.cy;
    // The levels are spaced evenly inside 0..255. With 5 levels the interval and the first level
    // are both 42.5, so no level sits at 0.
    req.dInterval = 255.0 / (nLevels + 1);
    req.dFirstLevel = req.dInterval;
    req.iAALevel = ctx.GetAALevel();
    req.iDestWidth = W;
    req.iDestHeight = H;
    req.iProgressLow = 10;
    req.iProgressHigh = 60;
    req.pProgress = ctx.progress;
    // Selects the mode that RegisterRibbons bound to CollectRibbon, which must happen before
    // Contour runs.
    req.iMode = FILTER_TYPE;
    req.pModeData = &data;
    Contour(req);
    if (ctx.AbortRequested()) return false;
    // A stable sort keeps the trace order among lines of equal level, so the same input paints the
    // same overlaps.
    std::stable_sort(vLines.begin(), vLines.end(), [](const CRibbonLine& l, const CRibbonLine& r) {
        return l.dLevel < r.dLevel;
    });

    // Each ribbon: an outline, a body whose shade turns with it toward the
    // light, and a sheen down its middle.
    const int aa = ctx.GetAALevel();
    // o is how far the outline reaches past the body on each side: at least one anti-alias step,
    // or a twelfth of the width.
    const double o = std::max(double(aa), b / 12);
    const double dStep = std::max(2.0 * aa, b / 6);
    gdi::CDC* pDC = dst.GetDC();
    std::vector<gdi::CPointF> vPath;
    std::vector<gdi::CRowSpan> vSpans;
    for (std::size_t n = 0; n < vLines.size(); ++n) {
        const CRibbonLine& line = vLines[n];
        // Copies the line's slice out of the shared buffer, because the path is edited in place
        // below.
        vPath.assign(vPts.begin() + std::ptrdiff_t(line.uFirst),
                     vPts.begin() + std::ptrdiff_t(line.uFirst + line.uCount));
        Chaikin(vPath, 2);
        // Capsules far wider than their segments only paint each other over:
        // keep points a fraction of the ribbon's width apart.
        std::size_t uKept = 1;
        for (std::size_t k = 1; k < vPath.size(); ++k) {
            const gdi::CPointF& last = vPath[uKept - 1];
            if (k + 1 == vPath.size() ||
                std::hypot(vPath[k].x - last.x, vPath[k].y - last.y) >= dStep)
                vPath[uKept++] = vPath[k];
        }
        vPath.resize(uKept);
        // The weight is the level over 255, so the colour shifts from one ribbon colour toward the
        // other as the level rises.
        const COLORREF col = MixColours(line.dLevel / 255, m_colRibbon2, m_colRibbon1);
        vSpans.clear();
        // All capsules of the outline go into one span list and are filled once, at radius b/2 +
        // o.
        for (std::size_t k = 0; k + 1 < vPath.size(); ++k)
            AppendCapsuleSpans(vPath[k].x, vPath[k].y, vPath[k + 1].x, vPath[k + 1].y, b / 2 + o, 0,
                               H, vSpans);
        pDC->FillSpans(vSpans, m_colOutline);
        // Pass 0 lays the body at radius b/2 and pass 1 lays the sheen at radius b/8, mixed with
        // white at 0.45. Each segment is filled separately.
        for (int iPass = 0; iPass < 2; ++iPass)
            for (std::size_t k = 0; k + 1 < vPath.size(); ++k) {
                const gdi::CPointF p0 = vPath[k], p1 = vPath[k + 1];
                const double dAngle = std::atan2(p1.y - p0.y, p1.x - p0.x);
                const COLORREF body =
                    ScaleColour(col, 0.7 + 0.3 * std::fabs(std::cos(dAngle - PI / 4)));
                vSpans.clear();
                AppendCapsuleSpans(p0.x, p0.y, p1.x, p1.y, iPass == 0 ? b / 2 : b / 8, 0, H,
                                   vSpans);
                pDC->FillSpans(vSpans,
                               iPass == 0 ? body : MixColours(0.45, RGB(255, 255, 255), body));
            }
        if (ctx.AbortRequested()) return false;
        // Progress runs from 60 to 100 by the count of lines painted; vLines is never empty inside
        // the loop.
        SetPercent(ctx.progress, 60, 100, int((n + 1) * 100 / vLines.size()));
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
