#include "Swarm.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/DrawingHelpers.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Sharpening pencils...", "Laying eggs...", "Sketching...",
                                   "Swarming...", nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    return v.Number("m_bAngle") == 0 && v.Number("m_bIntensity") == 0 && v.Number("m_bSize") == 0
               ? "Choose at least one of:\nAngle, Intensity, Size"
               : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 168,
                          .pszDialogCaption = "Swarm Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .pfnOkCheck = CheckSettings};

// Gives the force field back to the pool however the drawing ends.
struct CFieldGuard {
    std::uint8_t* pFF;
    ~CFieldGuard() {
        if (pFF) ReleaseForceFieldRam(pFF);
    }
};

// Puts the context's pen and brush back however the drawing ends.
struct CPenGuard {
    gdi::CDC* pDC;
    gdi::CPen pen;
    gdi::CBrush brush;
    explicit CPenGuard(gdi::CDC* p) : pDC(p), pen(p->GetPen()), brush(p->GetBrush()) {}
    ~CPenGuard() {
        pDC->SelectPen(pen);
        pDC->SelectBrush(brush);
    }
};

// The insect stroke at level aa: a stroke with no run across or down is
// widened by one pixel of the original, not of the output, so short insects
// do not turn into level 1's horizontal dashes only at that level. At level 1
// this is DrawInsectStroke.
void DrawLevelInsect(int cx, int cy, double dAngle, double dLength, int aa, gdi::CDC* pDC,
                     CPsOp* pPsOp) {
    const auto Trunc = [](double v) { return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9)); };
    int dx = Trunc(std::sin(dAngle) * dLength) / 2;
    const int dy = Trunc(std::cos(dAngle) * dLength) / 2;
    if (dx == 0 || dy == 0) dx += aa;
    const POINT a{cx - dx, cy - dy}, b{cx + dx, cy + dy};
    thread_local std::vector<gdi::CRowSpan> vSpans;
    vSpans.clear();
    AppendPenLineSpans(pDC->GetPen(), a, b, pDC->GetClipBox(), vSpans);
    pDC->FillSpans(vSpans, pDC->GetPen().col);
    if (pPsOp) pPsOp->WriteLine(a.x, a.y, b.x, b.y);
}

} // namespace

CSwarm::CSwarm() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CSwarm::Info() const {
    return INFO;
}

void CSwarm::Describe(CParamTable& t) {
    t.Bool("m_bAngle", m_bAngle, true).Caption("Angle");
    t.Bool("m_bColFromOrig", m_bColFromOrig, false).Caption("Colors from Image");
    t.Bool("m_bIntensity", m_bIntensity, true).Caption("Intensity");
    t.Bool("m_bSize", m_bSize, true).Caption("Size");
    t.Colour("m_colBack", m_colBack, RGB(0, 0, 0)).Caption("Background Color");
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Fore Color");
    t.UInt("m_iNumInsects", m_iNumInsects, 2000).Caption("Number of Insects").UiRange(10, 10000);
    t.Real("m_LenPcent", m_LenPcent, 2.05).Limits(0.1, 4).Caption("Len %");
}

void CSwarm::AutoChoose(CHsvSelection&, SIZE) {
    m_iNumInsects = static_cast<unsigned>(RandomInt(12500, 25000));
    m_LenPcent = RandomReal(0.1, 4);
    if (RandomBool()) {
        // Sketch mode: pencil strokes in the picture's own colours.
        m_bIntensity = true;
        m_bColFromOrig = true;
        m_bAngle = false;
        m_bSize = true;
        return;
    }
    m_colFore = ScaleColour(RandomColour(), 1.2);
    m_colBack = ContrastColour(m_colFore);
    do {
        m_bAngle = RandomBool();
        m_bIntensity = RandomInt(0, 100) > 10;
        m_bSize = RandomBool();
        m_bColFromOrig = RandomBool();
    } while (!m_bAngle && !m_bIntensity && !m_bSize && !m_bColFromOrig);
}

bool CSwarm::Apply(FilterContext& ctx) {
    SetPercent(ctx.progress, 0, 5, 100);
    SetStatusText(ctx.progress, m_bColFromOrig ? "Sharpening pencils..." : "Laying eggs...");
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    CFieldGuard field{CreateForceField(&src, ctx.hsv, ctx.progress)};
    if (!field.pFF) return false;

    SetPercent(ctx.progress, 0, 10, 100);
    gdi::CDC* pDC = dst.GetDC();
    pDC->FillSolidRect(0, 0, dst.Width(), dst.Height(), m_colBack);
    SetStatusText(ctx.progress, m_bColFromOrig ? "Sketching..." : "Swarming...");

    // The vector page is white: the background goes in first, or light
    // insects on a dark ground would vanish from it.
    ctx.psOp.FillRect(POINT{0, 0}, POINT{dst.Width(), dst.Height()}, m_colBack);
    ctx.psOp.SetRGBColor(m_colFore);
    // PostScript strokes one unit wide unless told: wider pens are written so
    // that the vector picture matches the raster one at every level.
    if (aa > 1) ctx.psOp.SetLineWidth(aa);
    const CPenGuard restore(pDC);
    gdi::CPen pen;
    gdi::CBrush brush;
    SetPenAndBrush(pen, gdi::PS_SOLID, aa, m_colFore, brush, m_colBack, pDC);

    const double dBeta = RandomReal(0.0, PI);
    // Level 1's whole length scaled by the level, so that one seed gives one
    // swarm at every level.
    const double L = aa * BorderSizeFromPercent(m_LenPcent, src.Size());
    const int w = src.Width(), h = src.Height();
    const SIZE sz = src.Size();
    // Progress runs over the whole run of twice the insect count, so it ends at
    // the top of its range.
    const long long llStrokes = 2LL * m_iNumInsects;
    long long i = 0;
    while (!ctx.AbortRequested()) {
        const int x = RandomInt(0, w - 1);
        const int y = RandomInt(0, h - 1);
        const int v = GetFFValue(field.pFF, x, y, sz);
        if (m_bIntensity && v < RandomInt(0, 253)) continue;
        const double l = m_bSize ? v * L / 255 : L;
        const double dAngle = m_bAngle ? v * PI * 0.75 / 255 + dBeta : RandomReal(0.0, PI);
        if (m_bColFromOrig) {
            const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
            const COLORREF col = RGB(p[2], p[1], p[0]);
            SetPenAndBrush(pen, gdi::PS_SOLID, aa, col, brush, m_colBack, pDC);
            ctx.psOp.SetRGBColor(col);
        }
        DrawLevelInsect(aa * x, aa * y, dAngle, l, aa, pDC, &ctx.psOp);
        ++i;
        if (llStrokes > 0) SetPercent(ctx.progress, 20, 100, static_cast<int>(i * 100 / llStrokes));
        if (i >= llStrokes) break;
    }
    SetStatusText(ctx.progress, "");
    return !ctx.AbortRequested();
}
