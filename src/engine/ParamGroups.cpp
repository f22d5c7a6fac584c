/*
 * Implements the shared parameter records, each Describe adding one row per field to a CParamTable
 * with its key, field, default and caption, range or labels. CBkg draws through DrawIntoDC, which
 * clips to an inclusive rectangle and then fills flat, draws one-pixel lines for the linear
 * gradients, or builds rings, outermost first, for gdi::DrawEllipseRings; DrawIntoSurface,
 * MakeImageFromBkg and DrawBackground wrap it. The random choosers take RandomInt and RandomReal
 * values in a fixed order, and CEffectSource keeps its angle within 0..360 for GetSourcePoint.
 */
#include "ParamGroups.h"

#include "ParamTable.h"
#include "RenderContext.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Labels indexed by the stored value, each list ending in a null entry; the background's five
// follow m_iGeom 0 to 4.
const char* const BKG_GEOMETRY[] = {"Flat",     "Horizontal gradient", "Vertical gradient",
                                    "Circular", "Elliptical",          nullptr};
const char* const SOURCE_GEOMETRY[] = {"Circle", nullptr};
const char* const POP_FEATURE_GEOMETRY[] = {"Dots", "Lines", "Squares", "Flat", nullptr};

} // namespace

void CBkg::Describe(CParamTable& t) {
    Describe(t, CBkg());
}

void CBkg::Describe(CParamTable& t, const CBkg& defaults) {
    t.Int("BKG_Geom", m_iGeom, defaults.m_iGeom).Caption("Background").Labels(BKG_GEOMETRY);
    t.Colour("BKG_Col1", m_col1, defaults.m_col1).Caption("First Color");
    t.Colour("BKG_Col2", m_col2, defaults.m_col2).Caption("Second Color");
    t.Bool("BKG_Image", m_bImage, defaults.m_bImage).Caption("Use the image as background");
    t.Real("BKG_RippleFreq", m_RippleFreq, defaults.m_RippleFreq)
        .Caption("Ripple Frequency")
        .UiRange(0, 50);
}

namespace {

// The colour of a gradient step at u (0..1) between the two colours, rippled
// into cosine waves when the frequency is at least 0.5.
COLORREF GradientColour(double u, double dRipple, COLORREF colFirst, COLORREF colSecond) {
    // Below 0.5 the step stays linear; otherwise u becomes (1 - cos(2π·f·u)) / 2, so at f = 1 both
    // ends map to 0 and the middle, u = 0.5, maps to 1, making the gradient run out to the other
    // colour and back.
    if (dRipple >= 0.5) u = (1.0 - std::cos(dRipple * TWO_PI * u)) * 0.5;
    return MixColours(u, colFirst, colSecond);
}

bool Aborted(const CRenderContext* pProgress) {
    return pProgress && pProgress->AbortRequested();
}

} // namespace

namespace {

// The rings of the circular and elliptical gradients, outermost first, with
// the 3-pixel pen: drawn row by row so each pixel is written once (the same
// pixels as one ellipse after another).
bool RingsAborted(void* p) {
    // Turns the void pointer handed to the ring drawer back into the context DrawRings passed,
    // null included, which never aborts.
    return Aborted(static_cast<CRenderContext*>(p));
}

void DrawRings(gdi::CDC& dc, const std::vector<gdi::CEllipseRing>& vRings,
               CRenderContext* pProgress) {
    gdi::DrawEllipseRings(dc, vRings, 3, RingsAborted, pProgress);
}

} // namespace

void CBkg::DrawIntoDC(gdi::CDC& dc, RECT rc, CRenderContext* pProgress) const {
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    // Edges are inclusive, so r == l is still a one-pixel column; only a reversed rectangle draws
    // nothing.
    if (r < l || b < t) return;
    // The rectangle takes in its right and bottom edge; drawing stays inside it
    // and inside whatever clip the context already had.
    const RECT rcBox = dc.GetClipBox();
    // r + 1 is formed in 64 bits so an edge at the int maximum cannot overflow; the minimum with
    // the clip box then fits back into 32 bits.
    const RECT rcClip{std::max(rcBox.left, l), std::max(rcBox.top, t),
                      static_cast<std::int32_t>(std::min<std::int64_t>(rcBox.right, r + 1LL)),
                      static_cast<std::int32_t>(std::min<std::int64_t>(rcBox.bottom, b + 1LL))};
    if (rcClip.right <= rcClip.left || rcClip.bottom <= rcClip.top) return;
    if (m_iGeom == 0) {
        dc.FillSolidRect(rcClip, m_col1);
        return;
    }

    const int iSaved = dc.SaveDC();
    dc.SetClipRect(rcClip);
    dc.SelectBrush(gdi::StockBrush(gdi::NULL_BRUSH));
    gdi::CPen pen;
    int iGeom = m_iGeom;
    if (iGeom < 1 || iGeom > 4) {
        ZLog(LOG_ERROR, "CBkg::DrawIntoDC, unrecognised bkg geom: %d\n", m_iGeom);
        iGeom = 1;
    }
    // One less than the pixel counts: a rectangle from 0 to 99 gives w = 99 over 100 columns.
    const int w = r - l, h = b - t;
    if (iGeom >= 3) {
        // The outermost ring stops short of the corners of some rectangles
        // (odd sizes lose half a pixel to the integer halving, a single pixel
        // has no ring at all); those pixels take the outermost ring's colour
        // rather than whatever the surface held before.
        dc.FillSolidRect(rcClip, GradientColour(1.0, m_RippleFreq, m_col2, m_col1));
    }
    const int cx = l + (r - l) / 2, cy = t + (b - t) / 2; // (l + r) / 2 without overflow
    switch (iGeom) {
    case 1: // colour 2 at the left
        pen.iWidth = 1;
        // Columns outside the clip would be clipped away whole.
        for (int x = rcClip.left; x < rcClip.right; ++x) {
            // u is (x - l) / (w + 1), so over 100 columns it runs from 0 to 0.99; the pen is
            // reselected each column as its colour changes, and the line goes to b + 1 so the
            // inclusive bottom row is covered.
            pen.col = GradientColour(double(x - l) / (double(w) + 1), m_RippleFreq, m_col1, m_col2);
            dc.SelectPen(pen);
            dc.MoveTo(x, t);
            dc.LineTo(x, b + 1);
        }
        break;
    case 2: // colour 1 at the top
        pen.iWidth = 1;
        for (int y = rcClip.top; y < rcClip.bottom; ++y) {
            pen.col = GradientColour(double(y - t) / (double(h) + 1), m_RippleFreq, m_col2, m_col1);
            dc.SelectPen(pen);
            dc.MoveTo(l, y);
            dc.LineTo(r + 1, y);
        }
        break;
    case 3: { // rings, colour 2 outside
        pen.iWidth = 3;
        // One ring per pixel of half-diagonal from integer halves: w = 100 and h = 60 give halves
        // 50 and 30 and N = 58 circles, radius 58 down to 1, coloured by n / N; with w and h both
        // below 2, N is 0 and no ring is built.
        const int N = static_cast<int>(
            std::sqrt(double(w / 2) * double(w / 2) + double(h / 2) * double(h / 2)));
        std::vector<gdi::CEllipseRing> vRings;
        for (int n = N; n >= 1; --n)
            vRings.push_back({{cx - n, cy - n, cx + n, cy + n},
                              GradientColour(double(n) / N, m_RippleFreq, m_col2, m_col1)});
        DrawRings(dc, vRings, pProgress);
        break;
    }
    case 4: { // ellipses, colour 2 outside
        pen.iWidth = 3;
        // With cos θ = w/D and sin θ = h/D, f works out as √(w⁴ + h⁴) / D²: for w = 200 and h =
        // 100, f ≈ 0.825 and the outermost ellipse has semi-axes 165 and 83, enough to take in the
        // corner (100, 50).
        const double D = std::sqrt(double(w) * w + double(h) * h);
        const double dTheta = std::atan2(double(h), double(w));
        const double a = double(w) * std::cos(dTheta) / 2, c = double(h) * std::sin(dTheta) / 2;
        // When w and h are both 0 the diagonal is 0, f is 0, and one ring with both semi-axes 1
        // remains.
        const double f = D > 0.0 ? std::sqrt(a * a + c * c) / (D / 2) : 0.0;
        const std::int64_t sx = static_cast<std::int64_t>(w * f) + 1;
        const std::int64_t sy = static_cast<std::int64_t>(h * f) + 1;
        const std::int64_t L = std::max(sx, sy);
        std::vector<gdi::CEllipseRing> vRings;
        for (std::int64_t n = L; n >= 1; --n) {
            // Both semi-axes scale by n / L in 64-bit integers, keeping the sx:sy proportion; the
            // outermost, n = L, has semi-axes sx and sy, and the colour steps by 1 / L.
            const int ax = static_cast<int>(n * sx / L), ay = static_cast<int>(n * sy / L);
            vRings.push_back({{cx - ax, cy - ay, cx + ax, cy + ay},
                              GradientColour(double(n) / double(L), m_RippleFreq, m_col2, m_col1)});
        }
        DrawRings(dc, vRings, pProgress);
        break;
    }
    }
    dc.RestoreDC(iSaved);
}

void CBkg::DrawIntoSurface(CDADC& dadc, CRenderContext* pProgress) const {
    if (!dadc.IsValid()) return;
    DrawIntoDC(*dadc.GetDC(), RECT{0, 0, dadc.Width(), dadc.Height()}, pProgress);
}

void CBkg::SetRippleFreq(double dFreq) {
    m_RippleFreq = KeepWithinRange(dFreq, 0.0, 50.0);
}

// Values are drawn in this order: image test, both colours, gradient test, ripple test, then
// ripple value and geometry; when the image wins, colours, geometry and ripple keep their old
// values, and a flat result keeps the old ripple.
void CBkg::ChooseRandomBkg(double f, int pi, int pg) {
    if (RandomInt(0, 100) < pi) {
        m_bImage = true;
        return;
    }
    m_bImage = false;
    m_col1 = ScaleColour(RandomColour(), f);
    m_col2 = ScaleColour(RandomColour(), f);
    if (RandomInt(0, 100) >= pg) {
        m_iGeom = 0;
        return;
    }
    // One gradient in five ripples exactly once; the rest take a frequency up to 50/3, where
    // values under 0.5 leave the gradient plain.
    if (RandomInt(0, 100) < 20)
        m_RippleFreq = 1.0;
    else
        m_RippleFreq = RandomReal(0.0, 50.0 / 3);
    m_iGeom = RandomInt(1, 4);
}

CDibBytes CBkg::MakeImageFromBkg(int iWidth, int iHeight) const {
    try {
        // The surface reports its own failure.
        CDADC dadc(iWidth, iHeight, RGB(0, 0, 0));
        // Each failing step returns an empty DIB; the drawing runs with no context, so it cannot
        // be aborted part way.
        if (!dadc.IsValid()) return {};
        DrawIntoSurface(dadc);
        vic::CVicImage img;
        if (!VicFromDADC(dadc, img)) return {};
        CDibBytes dib;
        const int iResult = ImageToDib(img, dib);
        if (iResult != vic::VIC_OK) {
            ZLog(LOG_ERROR, "MakeImageFromBkg, imagetodib failed\nrcode=%d", iResult);
            return {};
        }
        return dib;
    } catch (const std::bad_alloc&) {
        // An allocation failure anywhere above is logged with the out-of-memory code and also
        // yields an empty DIB.
        ZLog(LOG_ERROR, "MakeImageFromBkg, imagetodib failed\nrcode=%d", vic::VIC_NO_MEMORY);
        return {};
    }
}

void DrawBackground(CDADC& output, const CDADC& original, const CBkg& bkg,
                    CRenderContext* pProgress) {
    // An invalid output is left untouched, as is the output in image mode when the original is
    // invalid.
    if (!output.IsValid()) return;
    if (!bkg.m_bImage) {
        bkg.DrawIntoSurface(output, pProgress);
        return;
    }
    if (!original.IsValid()) return;
    gdi::CDC* pDC = output.GetDC();
    const int iMode = pDC->SetStretchBltMode(gdi::COLORONCOLOR);
    pDC->StretchBlt(0, 0, output.Width(), output.Height(), original.GetDC(), 0, 0, original.Width(),
                    original.Height(), gdi::SRCCOPY);
    pDC->SetStretchBltMode(iMode);
}

const COLORREF CWall::BRICK_COLOURS[NUM_BRICK_COLOURS] = {RGB(131, 94, 102),  RGB(148, 120, 132),
                                                          RGB(140, 100, 108), RGB(119, 98, 101),
                                                          RGB(182, 199, 163), RGB(112, 126, 93)};
const COLORREF CWall::MORTAR_COLOURS[NUM_MORTAR_COLOURS] = {
    RGB(143, 143, 135), RGB(164, 148, 174), RGB(110, 135, 105), RGB(85, 111, 84), RGB(98, 136, 99)};

void CWall::Describe(CParamTable& t) {
    t.Real("WALL_m_BrickWidthPcent", m_BrickWidthPcent, 12.5)
        .Limits(5, 20)
        .Caption("Brick Width %");
    t.Real("WALL_m_GeomRegularity", m_GeomRegularity, 0.75)
        .Caption("Brick Regularity")
        .UiRange(0, 1);
    t.Real("WALL_m_ColorRegularity", m_ColorRegularity, 0.75)
        .Caption("Brick Color Regularity")
        .UiRange(0, 1);
    t.Colour("WALL_m_BaseBrickColor", m_BaseBrickColor, BRICK_COLOURS[0])
        .Caption("Base Brick Color");
    // The file format keeps a line under the mortar colour's key, but it holds
    // the brick width again.
    t.Real("WALL_m_BaseMortarColor", m_BrickWidthPcent, 12.5).Flags(PARAM_ALIAS);
    t.Colour("WALL_m_BaseMortarColor", m_BaseMortarColor, MORTAR_COLOURS[0])
        .Flags(PARAM_NOT_WRITTEN | PARAM_NOT_COMPARED);
}

void CWall::ChooseRandom() {
    m_BrickWidthPcent = RandomReal(5.0, 20.0);
    m_BaseBrickColor = BRICK_COLOURS[RandomInt(0, NUM_BRICK_COLOURS - 1)];
    m_BaseMortarColor = MORTAR_COLOURS[RandomInt(0, NUM_MORTAR_COLOURS - 1)];
    m_GeomRegularity = RandomReal(0.25, 0.95);
    m_ColorRegularity = RandomReal(0.25, 0.95);
}

void CFleck::Describe(CParamTable& t) {
    Describe(t, CFleck());
}

void CFleck::Describe(CParamTable& t, const CFleck& defaults) {
    t.Real("Fleck_Angle", m_Angle, defaults.m_Angle)
        .Caption("Stroke Angle (rad)")
        .UiRange(0, 6.2832);
    t.UInt("Fleck_iType", m_iType, defaults.m_iType).Caption("Stroke Direction Type").UiRange(0, 3);
    t.Int("Fleck_pntCenter_x", m_pntCenter.x, defaults.m_pntCenter.x)
        .Caption("Stroke Center X")
        .UiRange(0, 8500);
    t.Int("Fleck_pntCenter_y", m_pntCenter.y, defaults.m_pntCenter.y)
        .Caption("Stroke Center Y")
        .UiRange(0, 8500);
}

double CFleck::StrokeAngle(double x, double y, double fx, double fy) const {
    switch (m_iType) {
    case 2:
        // The y difference is taken focus minus point because screen y grows downward, giving the
        // ray's angle with y up: a point 10 pixels right of the focus gives 0 for type 3 and π/2
        // for type 2.
        return std::atan2(fy - y, x - fx) + HALF_PI;
    case 3:
        return std::atan2(fy - y, x - fx);
    // Types 0, 1 and any above 3 use the fixed angle.
    default:
        return m_Angle;
    }
}

void CEffectSource::Describe(CParamTable& t) {
    Describe(t, CEffectSource());
}

void CEffectSource::Describe(CParamTable& t, const CEffectSource& defaults) {
    t.Real("EFFSRC_m_RadiusPcent", m_RadiusPcent, defaults.m_RadiusPcent)
        .Limits(0, 100)
        .Caption("Source Radius %");
    t.Real("EFFSRC_m_DegsAngle", m_DegsAngle, defaults.m_DegsAngle)
        .Caption("Source Angle (deg)")
        .UiRange(0, 360);
    t.Real("EFFSRC_m_Posx", m_Posx, defaults.m_Posx).Caption("Source X").UiRange(-1, 1);
    t.Real("EFFSRC_m_Posy", m_Posy, defaults.m_Posy).Caption("Source Y").UiRange(-1, 1);
    t.Enum("EFFSRC_m_eSrcGeom", m_eSrcGeom, defaults.m_eSrcGeom)
        .Caption("Source Shape")
        .Labels(SOURCE_GEOMETRY);
    t.Int("EFFSRC_m_iNumSides", m_iNumSides, defaults.m_iNumSides)
        .Caption("Source Sides")
        .UiRange(3, 12);
}

void CEffectSource::SetEffSrcData(int eSrcGeom, double dPosx, double dPosy, double dRadiusPcent,
                                  int iNumSides, double dDegsAngle) {
    m_eSrcGeom = eSrcGeom;
    m_Posx = dPosx;
    m_Posy = dPosy;
    m_RadiusPcent = dRadiusPcent;
    if (iNumSides > 12) {
        ZLog(LOG_ERROR, "SetEffSrcData with %d sides", iNumSides);
        iNumSides = 5;
    }
    m_iNumSides = iNumSides;
    // Far-off angles lose their whole turns at once (fmod is exact), landing
    // where turn-by-turn steps would: 360 from above, 0 from below.
    if (!std::isfinite(dDegsAngle)) {
        dDegsAngle = 0.0;
    } else if (dDegsAngle > 3600.0) {
        dDegsAngle = std::fmod(dDegsAngle, 360.0);
        if (dDegsAngle == 0.0) dDegsAngle = 360.0;
    } else if (dDegsAngle < -3600.0) {
        dDegsAngle = std::fmod(dDegsAngle, 360.0);
        dDegsAngle = dDegsAngle < 0.0 ? dDegsAngle + 360.0 : 0.0;
    }
    // The loops keep 360 itself, so the result lies in [0, 360]: 720 ends at 360 and -30 at 330.
    while (dDegsAngle < 0.0)
        dDegsAngle += 360.0;
    while (dDegsAngle > 360.0)
        dDegsAngle -= 360.0;
    m_DegsAngle = dDegsAngle;
}

CRealPoint CEffectSource::GetSourcePoint(double t, SIZE szImage) const {
    const double w = szImage.cx, h = szImage.cy;
    // Posx and Posy map -1..1 across the image with y inverted: in a 200 by 100 image, 0.5 and 0.5
    // put the centre at (150, 25).
    const CRealPoint centre{w / 2 + (w / 2) * m_Posx, h / 2 - (h / 2) * m_Posy};
    if (m_eSrcGeom != 0) {
        ZLog(LOG_ERROR, "Other source geometries not yet implemented  %d", m_eSrcGeom);
        return centre;
    }
    // With t and the angle both 0, d is -π/2 and the point sits straight above the centre; a
    // growing d turns clockwise on screen as y grows downward. t is clamped to 0..1.
    const double d = std::clamp(t, 0.0, 1.0) * TWO_PI + DegToRad(m_DegsAngle) - HALF_PI;
    const double r = PercentOfDiagonal(m_RadiusPcent, szImage);
    return {centre.x + std::cos(d) * r, centre.y + std::sin(d) * r};
}

void CPopFeature::Describe(CParamTable& t, const CPopFeature& defaults) {
    t.Colour("m_colBack", m_colBack, defaults.m_colBack).Caption("Background Color");
    t.Colour("m_colFore", m_colFore, defaults.m_colFore).Caption("Fore Color");
    t.Real("m_FeatureSize", m_FeatureSize, defaults.m_FeatureSize)
        .Caption("Feature Size")
        .UiRange(0, 1);
    t.Enum("m_eGeom", m_eGeom, defaults.m_eGeom).Caption("Shape").Labels(POP_FEATURE_GEOMETRY);
}
