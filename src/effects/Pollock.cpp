/*
 * Paints a background, then scatters random curved strokes over it, each coloured by the source
 * pixel at its centre. Describe registers the five settings, and AutoChoose rerolls them within
 * narrower ranges. For each drip, Apply picks a spot inside the margin and throws every control
 * point within half the drip length of it. It then strokes a Bézier chain with a pen as wide as
 * the drip width, after multiplying the points by the anti-alias level.
 */
#include "Pollock.h"

#include "base/ZrfMath.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Opening the bottle...", nullptr};
const char* const STAGE_TEXTS[] = {"Drinking smoking and dripping...", nullptr};

const CFilterInfo INFO = {235, "Jackson Pollock settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPollock::CPollock() {
    SetTableDefaults();
}

const CFilterInfo& CPollock::Info() const {
    return INFO;
}

void CPollock::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_DripLength", m_DripLength, 10.0).Limits(5, 15).Caption("Drip length (% of diagonal)");
    t.Real("m_DripWidth", m_DripWidth, 0.505).Limits(0.01, 1).Caption("Drip width (% of diagonal)");
    t.UInt("m_iMargin", m_iMargin, 7).Caption("Margin (% of diagonal)").UiRange(0, 20);
    t.UInt("m_iNumBezPerDrip", m_iNumBezPerDrip, 1).Caption("Curves per drip").UiRange(1, 10);
    t.UInt("m_NumDrips", m_NumDrips, 2600).Caption("Number of drips").UiRange(50, 10000);
}

void CPollock::AutoChoose(CHsvSelection&, SIZE szImage) {
    m_NumDrips =
        static_cast<unsigned>(RandomInt(200, szImage.cx >= 200 || szImage.cy >= 200 ? 5000 : 2600));
    m_DripLength = RandomReal(5, 15);
    m_DripWidth = RandomReal(0.01, 0.505);
    m_iNumBezPerDrip = static_cast<unsigned>(RandomInt(1, 3));
    m_Bkg.ChooseRandomBkg(1.0, 0, 20);
    m_iMargin = static_cast<unsigned>(RandomInt(0, 7));
}

bool CPollock::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 10, 100, "Opening the bottle...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    // PolyBezier takes one start point plus three points per curve, so one curve per drip needs 4
    // points and three curves need 10. The same buffer is refilled for every drip.
    const int n = 3 * static_cast<int>(m_iNumBezPerDrip) + 1;
    std::vector<POINT> pts(static_cast<std::size_t>(n));
    SetStatusText(ctx.progress, "Drinking smoking and dripping...");
    const int r = BorderSizeFromPercent(m_DripLength, src.Size()) / 2;
    const int d = BorderSizeFromPercent(m_DripWidth, src.Size());
    const int m = BorderSizeFromPercent(m_iMargin, src.Size());
    // A margin wider than half the picture would leave no room: the spots
    // then gather on the middle row or column.
    const int mx = std::min(m, (w - 1) / 2), my = std::min(m, (h - 1) / 2);
    gdi::CDC* pDC = dst.GetDC();
    const gdi::CPen penOld = pDC->GetPen();
    for (unsigned i = 0; i < m_NumDrips; ++i) {
        const int x = RandomInt(mx, w - mx - 1);
        const int y = RandomInt(my, h - my - 1);
        // Rows hold three bytes per pixel in blue, green, red order, which is why the colour below
        // reads p[2] as red.
        const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
        for (POINT& q : pts) {
            q.x = (x + RandomInt(-r, r)) * aa;
            q.y = (y + RandomInt(-r, r)) * aa;
        }
        const COLORREF col = RGB(p[2], p[1], p[0]);
        if (r == 0) {
            // Every control point on the spot: a dot of the pen's width, which
            // a curve of no length would not leave.
            const int e = aa * d, x0 = x * aa - (e - 1) / 2, y0 = y * aa - (e - 1) / 2;
            pDC->FillSolidRect(x0, y0, e, e, col);
        } else {
            pDC->SelectPen({gdi::PS_SOLID, aa * d, col});
            pDC->PolyBezier(pts.data(), n);
        }
        // The 64-bit product keeps i times 100 from overflowing with large drip counts.
        SetPercent(ctx.progress, 10, 100, static_cast<int>(i * 100ULL / m_NumDrips));
        if (ctx.AbortRequested()) break;
    }
    // Restores the pen saved before the loop, including after an abort breaks out of it.
    pDC->SelectPen(penOld);
    return !ctx.AbortRequested();
}
