#include "Newsprint.h"

#include "EffectHelpers.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/DrawingHelpers.h"
#include "engine/Geometry.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Reporting...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 264,
                          .pszDialogCaption = "Newsprint Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::None};

// Ink on paper: a new Newsprint prints its black dots on white, not on the
// black of the background's own default.
CBkg NewsprintPaper() {
    CBkg bkg;
    bkg.m_col1 = RGB(255, 255, 255);
    return bkg;
}

// Truncation toward zero, kept within what a pixel coordinate can hold.
int TruncCoord(double v) {
    return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9));
}

} // namespace

CNewsprint::CNewsprint() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CNewsprint::Info() const {
    return INFO;
}

void CNewsprint::Describe(CParamTable& t) {
    m_Bkg.Describe(t, NewsprintPaper());
    t.Colour("m_colPrint", m_colPrint, RGB(0, 0, 0)).Caption("Ink Color");
    t.Int("m_iHorizDots", m_iHorizDots, 60).Caption("Dots Across").UiRange(4, 200);
    t.Real("m_DotSizePcent", m_DotSizePcent, 80.0).Caption("Dot Size %").UiRange(30, 200);
}

void CNewsprint::AutoChoose(CHsvSelection&, SIZE szImage) {
    m_Bkg.m_bImage = false;
    m_Bkg.m_col1 = RGB(255, 255, 255);
    m_iHorizDots = szImage.cx <= 350 ? RandomInt(15, 40) : RandomInt(40, 100);
    m_DotSizePcent = RandomReal(40, 150);
}

bool CNewsprint::Apply(FilterContext& ctx) {
    ZLog(LOG_TRACE, "CNewsPrint starting...\n");
    SetPercent(ctx.progress, 0, 10, 100, "Reporting...");
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    DrawBackground(dst, src, m_Bkg, ctx.progress);

    // Twice the dots across: only every other cell, in a checkerboard, gets one.
    // No more dots than the picture can hold: cells of at least three pixels
    // of the original, so that a dot still shows.
    const int nDots = std::clamp(m_iHorizDots, 1, std::max(1, src.Width() / 6));
    const CSquareGrid grid(src.Size(), 2 * nDots);
    double dMaxRadius = grid.GetTileSize().x;
    if (!(dMaxRadius > 0.25)) dMaxRadius = 0.25;

    gdi::CDC* pDC = dst.GetDC();
    const gdi::CPen penOld = pDC->GetPen();
    const gdi::CBrush brushOld = pDC->GetBrush();
    gdi::CPen pen;
    gdi::CBrush brush;
    SetPenAndBrush(pen, gdi::PS_SOLID, 1, m_colPrint, brush, m_colPrint, pDC);
    ctx.psOp.SetRGBColor(m_colPrint);
    const int nx = static_cast<int>(grid.Nx()), ny = static_cast<int>(grid.Ny());
    ZLog(LOG_TRACE, "CNewsPrint %d by %d tiles...\n", nx, ny);

    const RECT rcClip = pDC->GetClipBox();
    std::vector<gdi::CRowSpan> vSpans; // reused by every dot
    for (int i = 0; i < nx; ++i) {
        for (int j = i & 1; j < ny; j += 2) { // i + j even
            const CRealPoint c = grid.GetRealCellCentre(i, j);
            const std::uint8_t* p = src.Row(static_cast<int>(c.y)) + std::size_t(c.x) * 3;
            const int l = (p[2] + p[1] + p[0]) / 3;
            const double r = (255 - l) * dMaxRadius / 255 * m_DotSizePcent / 100;
            // A size below zero draws nothing, as it writes nothing: the dot
            // does not turn inside out.
            if (!(r > 0.0)) continue;
            vSpans.clear();
            AppendDotSpans(TruncCoord((c.x - r) * aa), TruncCoord((c.y - r) * aa),
                           TruncCoord((c.x + r) * aa), TruncCoord((c.y + r) * aa), rcClip.top,
                           rcClip.bottom, vSpans);
            pDC->FillSpans(vSpans, m_colPrint);
            if (r > 0.00001) ctx.psOp.FillCircle(c.x * aa, c.y * aa, r * aa);
        }
        SetPercent(ctx.progress, 0, 100, i * 100 / nx, "don't stop the presses...");
        if (ctx.AbortRequested()) break;
    }
    pDC->SelectPen(penOld);
    pDC->SelectBrush(brushOld);
    const bool bAbort = ctx.AbortRequested();
    SetPercent(ctx.progress, 0, 100, 101, "");
    ZLog(LOG_TRACE, "CNewsPrint ending, bAbort=%d.\n", bAbort ? 1 : 0);
    return !bAbort;
}
