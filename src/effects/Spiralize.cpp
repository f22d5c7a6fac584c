/*
 * Scatters shapes along spiral arms that start at the picture's centre, over a chosen background,
 * each shape filled with the source colour beneath it. Apply places nShapes points per arm at
 * evenly growing distances out to half the diagonal, while the angle turns in step. Each point
 * inside the picture is scaled to output pixels and passed to DrawSpiralShape. Describe and
 * AutoChoose set the counts, winding, shape kind and diameter that Apply reads.
 */
#include "Spiralize.h"

#include "base/ZrfMath.h"
#include "engine/RenderContext.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>

#include <cmath>

namespace {

const char* const SPIRAL_SHAPE_LABELS[] = {"None",     "Square", "Disk", "Diamond",
                                           "Triangle", "Mixed",  nullptr};

const char* const STATUS_TEXTS[] = {"Whirrrling...", "zzzzmmmzzzmm...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {265, "Spiralize Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CSpiralize::CSpiralize() {
    SetTableDefaults();
}

const CFilterInfo& CSpiralize::Info() const {
    return INFO;
}

void CSpiralize::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bOutlines", m_bOutlines, true).Caption("Outlines");
    t.Colour("m_ColOutline", m_ColOutline, RGB(255, 255, 255))
        .Caption("Color Outline")
        .EnabledWhen("m_bOutlines", EEnableOp::NotEqual, 0);
    // Index 0 of the labels is None, but the UI offers only 1..5.
    t.Enum("m_eShape", m_eShape, 1).Labels(SPIRAL_SHAPE_LABELS).Caption("Shape").UiRange(1, 5);
    t.Int("m_iNumArms", m_iNumArms, 12).Limits(1, 24).Caption("Number of Arms");
    t.Int("m_iNumShapesPerArm", m_iNumShapesPerArm, 75)
        .Limits(1, 150)
        .Caption("Number of Shapes Per Arm");
    t.Real("m_RadialSpeed", m_RadialSpeed, 10.05)
        .Limits(0.1, 20)
        .Caption("Radial Speed")
        .UiRange(0, 20);
    t.Real("m_ShapeDiam", m_ShapeDiam, 5.5).Limits(1, 10).Caption("Shape Diameter");
}

void CSpiralize::AutoChoose(CHsvSelection&, SIZE) {
    m_Bkg.ChooseRandomBkg(0.5, 0, 90);
    // Styles 2, 3 and 4 override whether the background shows the photo; style 1 keeps what
    // ChooseRandomBkg picked.
    const int iStyle = RandomInt(1, 4);
    m_bOutlines = false;
    // Arms, shapes per arm, winding and diameter, drawn in that order.
    switch (iStyle) {
    case 1:
        m_iNumArms = RandomInt(18, 22);
        m_iNumShapesPerArm = RandomInt(80, 100);
        m_RadialSpeed = RandomReal(10, 12);
        m_ShapeDiam = RandomReal(5, 8);
        break;
    case 2:
        m_iNumArms = RandomInt(8, 12);
        m_iNumShapesPerArm = RandomInt(90, 110);
        m_RadialSpeed = RandomReal(14, 18);
        m_ShapeDiam = RandomReal(3, 5);
        m_Bkg.m_bImage = false;
        break;
    case 3:
        m_iNumArms = RandomInt(18, 20);
        m_iNumShapesPerArm = RandomInt(115, 150);
        m_RadialSpeed = RandomReal(2, 4);
        m_ShapeDiam = RandomReal(2, 5);
        m_Bkg.m_bImage = true;
        break;
    default:
        m_iNumArms = RandomInt(7, 9);
        m_iNumShapesPerArm = RandomInt(80, 96);
        m_RadialSpeed = RandomReal(14, 16);
        m_ShapeDiam = RandomReal(8, 12);
        m_Bkg.m_bImage = true;
        break;
    }
    m_eShape = RandomInt(1, 5);
    m_ColOutline = RandomColour();
    m_ShapeDiam = RandomReal(1, 10);
}

void DrawSpiralShape(gdi::CDC& dc, int x, int y, COLORREF colFill, COLORREF colOutline,
                     bool bOutlines, int iRadius, int iKind, int iPenWidth) {
    if (iRadius < 1) return;
    // Mixed resolves on each call, so neighbouring shapes can differ.
    if (iKind == 5) iKind = RandomInt(1, 4);
    const gdi::CBrush brushOld = dc.SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, colFill});
    const gdi::CPen penOld =
        dc.SelectPen(gdi::CPen{gdi::PS_SOLID, iPenWidth, bOutlines ? colOutline : colFill});
    if (iKind == 2) {
        dc.Ellipse(x - iRadius, y - iRadius, x + iRadius, y + iRadius);
    } else {
        // Any kind other than 2, 3 or 4 falls through to the square. Its corners sit at 45 degrees
        // on the radius, so its half side is about 0.71 of iRadius.
        int n = 4;
        double dPhase = PI / 4; // a square with sides along the axes
        if (iKind == 3) n = 4, dPhase = 0.0;
        if (iKind == 4) n = 3, dPhase = 0.0;
        // Sized for the largest polygons, the four-cornered ones.
        POINT aPts[4];
        for (int m = 0; m < n; ++m) {
            const double dAngle = m * TWO_PI / n + dPhase;
            aPts[m] = POINT{static_cast<int>(std::cos(dAngle) * iRadius + x),
                            static_cast<int>(std::sin(dAngle) * iRadius + y)};
        }
        dc.Polygon(aPts, n);
    }
    // Restores the previous pen and brush, leaving the caller's DC as it was.
    dc.SelectPen(penOld);
    dc.SelectBrush(brushOld);
}

bool CSpiralize::Apply(FilterContext& ctx) {
    SetPercent(ctx.progress, 0, 10, 100, "Whirrrling...");
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    DrawBackground(dst, src, m_Bkg, ctx.progress);

    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const int nArms = m_iNumArms, nShapes = m_iNumShapesPerArm;
    // The counts are used unclamped, so zero or negative values leave only the background.
    if (nArms < 1 || nShapes < 1) {
        // Nothing to lay out: the picture is the background.
        SetPercent(ctx.progress, 0, 100, 101, "");
        return !ctx.AbortRequested();
    }
    // Half the diagonal, so the arms reach the corners; shapes that fall beyond the picture are
    // skipped below.
    const double R = std::sqrt(double(w) * w + double(h) * h) / 2;
    const double dArmStep = TWO_PI / nArms;
    const int cx = w / 2, cy = h / 2;
    // The radius comes from the output size, so it is already in output pixels.
    const int iRadius = std::max(1, BorderSizeFromPercent(m_ShapeDiam, dst.Size()) / 2);
    // The outline is one pixel of the original wide, so that it does not
    // fade to a hairline at the higher levels.
    gdi::CDC& dc = *dst.GetDC();
    // Abort is checked only between arms.
    for (int i = 0; i < nArms && !ctx.AbortRequested(); ++i) {
        const double dBase = i * TWO_PI / nArms + HALF_PI;
        for (int j = 0; j < nShapes; ++j) {
            // Shape j sits at fraction j/nShapes of R and turns by that fraction of dArmStep *
            // m_RadialSpeed. With 12 arms and speed 10.05, a full arm would turn 301.5 degrees
            // past its start. Every arm's j = 0 shape lands on the centre.
            const double t = static_cast<double>(j) / nShapes;
            const double d = R * t;
            const double dAngle = t * dArmStep * m_RadialSpeed + dBase;
            const int x = static_cast<int>(std::cos(dAngle) * d + cx);
            const int y = static_cast<int>(std::sin(dAngle) * d + cy);
            // Positions are in source pixels: the colour is read from the source pixel there, and
            // the shape is drawn at the same place scaled by aa.
            if (x >= 0 && x < w && y >= 0 && y < h) {
                const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
                DrawSpiralShape(dc, x * aa, y * aa, RGB(p[2], p[1], p[0]), m_ColOutline,
                                m_bOutlines, iRadius, m_eShape, aa);
            }
            // Each arm takes an equal share: with 4 arms and 50 shapes, arm 1 shape 25 reports 25
            // + 12 = 37.
            SetPercent(ctx.progress, 0, 100,
                       i * 100 / nArms + static_cast<int>(j * (100.0 / nArms) / nShapes),
                       "zzzzmmmzzzmm...");
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
