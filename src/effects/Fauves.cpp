#include "Fauves.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/DrawingHelpers.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const STATUS_TEXTS[] = {"a cage of wild beasts...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// The dabs lie on a mid grey unless the user picks another background.
CBkg FauvesBackground() {
    CBkg bkg;
    bkg.m_col1 = RGB(150, 150, 150);
    return bkg;
}

// The key holds the byte 0xF2 in place of "l"; presets keep it byte for byte.
// clang-format off
constexpr char COLOR_WOBBLE_KEY[] = "m_ColorWobb\xF2" "e";
// clang-format on

const CFilterInfo INFO = {.iDialogId = 290,
                          .pszDialogCaption = "Fauves Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 0};

} // namespace

CFauves::CFauves() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFauves::Info() const {
    return INFO;
}

void CFauves::Describe(CParamTable& t) {
    m_Bkg.Describe(t, FauvesBackground());
    t.Int("m_iStrokes", m_iStrokes, 15500).Limits(1000, 30000).Caption("Number of dabs");
    // Smaller dabs than this leave the background almost bare.
    t.Real("m_SizePcent", m_SizePcent, 0.55).Caption("Dab size (% of diagonal)").UiRange(0.2, 3);
    t.Real(COLOR_WOBBLE_KEY, m_ColorWobble, 0.125).Limits(0, 0.25).Caption("Color wobble");
}

void CFauves::AutoChoose(CHsvSelection&, SIZE) {
    m_Bkg.m_bImage = RandomBool();
    m_Bkg.m_iGeom = 0;
    m_Bkg.m_col1 = RGB(120, 120, 120);
    m_iStrokes = RandomInt(10000, 30000);
    m_SizePcent = RandomReal(0.5, 2);
    m_ColorWobble = RandomReal(0, 0.15);
}

COLORREF FauvesColour(COLORREF c) {
    const CHsvSelection hsv(c);
    const double dSat = std::min(3 * hsv.Sat(), 1.0);
    const double dVal = std::sin(hsv.Val() * 1.570796326795);
    return CHsvSelection(hsv.Hue(), dSat, dVal).Colour();
}

bool CFauves::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int w = src.Width(), h = src.Height();
    const int s = ctx.GetAALevel();
    SetPercent(ctx.progress, 0, 5, 50, "a cage of wild beasts...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    gdi::CDC* pDC = dst.GetDC();
    const gdi::CPen penOld = pDC->GetPen();
    const gdi::CBrush brushOld = pDC->GetBrush();
    gdi::CPen pen;
    gdi::CBrush brush;
    const double dTwoPi = 2 * 3.14159265358979;
    const double D = PercentOfDiagonal(m_SizePcent, dst.Size());
    // A dab narrower than a source pixel would truncate to a point and leave
    // nothing at level 1 while it shows at level 4: the radii never go below
    // one and one and a half source pixels.
    const double rmin = std::max(0.4 * D, 1.0 * s), rmax = std::max(0.6 * D, 1.5 * s);
    POINT pts[12];
    for (int i = 0; i < m_iStrokes; ++i) {
        const int x = RandomInt(0, w - 1);
        const int y = RandomInt(0, h - 1);
        const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
        const COLORREF col = WobbleColor(FauvesColour(RGB(p[2], p[1], p[0])), m_ColorWobble);
        SetPenAndBrush(pen, gdi::PS_SOLID, s, col, brush, col, pDC);
        ctx.psOp.SetRGBColor(col);
        const int n = RandomInt(12, 12);
        for (int j = 0; j < n; ++j) {
            const double theta = j * dTwoPi / n;
            const double rx = RandomReal(rmin, rmax);
            pts[j].x = x * s + static_cast<int>(std::cos(theta) * rx);
            const double ry = RandomReal(rmin, rmax);
            pts[j].y = y * s + static_cast<int>(std::sin(theta) * ry);
        }
        pDC->Polygon(pts, n);
        ctx.psOp.FillPolygon(pts, n);
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 0, 100, i * 100 / m_iStrokes);
    }
    pDC->SelectPen(penOld);
    pDC->SelectBrush(brushOld);
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
