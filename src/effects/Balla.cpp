/*
 * Paints the Balla effect: a background, then hundreds of short curved gestures that all swing the
 * same way. Each arc is anchored on a point picked through the force field and its flow field, and
 * pivots around a centre offset in one shared direction. It is drawn as three to five concentric
 * echoes, whose radii grow outward while their widths shrink. Every echo is cut into short pieces,
 * each filled as a capsule in the source colour under its middle, altered by one HSV shift drawn
 * per arc. When vector output is open, each piece is also written as a three-point polyline.
 */
#include "Balla.h"

#include "EffectHelpers.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Walking the dog on a lead...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// This is positional initialisation: dialog 291, the caption, then the status and stage texts;
// later fields keep their defaults.
const CFilterInfo INFO = {291, "Giacomo Balla Settings", STATUS_TEXTS, STAGE_TEXTS};

// One arc's shift of hue, saturation and value, drawn as WobbleColor draws
// them and kept for every piece of the arc.
struct CHsvShift {
    double h, s, v;
};

// The amount is held to 0..1. Hue moves up to 179 degrees times the amount, and saturation and
// value up to half of it: for 0.25, hue stays within ±44.75 and saturation and value within
// ±0.125.
CHsvShift DrawShift(double dAmount) {
    dAmount = std::clamp(dAmount, 0.0, 1.0);
    CHsvShift d;
    d.h = RandomReal(-179.0 * dAmount, 179.0 * dAmount);
    d.s = RandomReal(-dAmount / 2.0, dAmount / 2.0);
    d.v = RandomReal(-dAmount / 2.0, dAmount / 2.0);
    return d;
}

COLORREF Shifted(const float bgr[3], const CHsvShift& d) {
    float h, s, v, r, g, b;
    // The sample is blue, green, red in 0..255; it is reordered and scaled to 0..1 before the
    // shift.
    RgbToHsvF(bgr[2] / 255.0f, bgr[1] / 255.0f, bgr[0] / 255.0f, h, s, v);
    // Saturation and value are clamped to 0..1 after the shift, while the hue is passed on
    // unclamped.
    HsvToRgbF(h + float(d.h), std::clamp(s + float(d.s), 0.0f, 1.0f),
              std::clamp(v + float(d.v), 0.0f, 1.0f), r, g, b);
    // Each channel is rounded to nearest by adding 0.5 before truncating.
    return RGB(int(r * 255 + 0.5f), int(g * 255 + 0.5f), int(b * 255 + 0.5f));
}

} // namespace

CBalla::CBalla() {
    // This marks the effect as writing vector output, which Apply does through ctx.psOp.
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CBalla::Info() const {
    return INFO;
}

void CBalla::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumArcs", m_iNumArcs, 500).Caption("Number of Arcs").UiRange(1, 1000);
    t.Real("m_ArcThickness", m_ArcThickness, 2.0).Caption("Arc Thickness").UiRange(0, 5);
    t.Real("m_ColorVar", m_ColorVar, 0.25).Limits(0, 0.5).Caption("Color Variation");
    t.Real("m_DegsAngle", m_DegsAngle, 90.0).Caption("Angle Angle").UiRange(0, 360);
    t.Real("m_Radius", m_Radius, 25.5).Limits(1, 50).Caption("Radius");
}

void CBalla::AutoChoose(CHsvSelection& hsv, SIZE szImage) {
    m_Bkg.ChooseRandomBkg(0.8, 35, 30);
    m_DegsAngle = RandomReal(30, 150);
    m_Radius = RandomReal(5, 35);
    m_ArcThickness = RandomReal(1, 6);
    m_ColorVar = RandomReal(0, 0.35);
    // Enough arcs to cover the picture about one and a half times.
    const double D = std::max(1.0, Diagonal(szImage));
    // dArea is the image area over the squared diagonal, 0.48 for any 4:3 picture, and dOne is the
    // share one arc covers. With radius 20, angle 90 and thickness 3, dOne is about 0.00245, so
    // 1.5 * 0.48 / dOne is about 294, and the clamp lifts it to at least 300.
    const double dArea = double(szImage.cx) * szImage.cy / (D * D);
    const double dOne = 0.65 * m_Radius / 100 * DegToRad(m_DegsAngle) * 4 * m_ArcThickness / 1000;
    m_iNumArcs = std::clamp(int(1.5 * dArea / dOne * RandomReal(0.8, 1.2)), 300, 3000);
    hsv.SetSmooth(3);
}

bool CBalla::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    SetPercent(ctx.progress, 0, 5, 0, "Walking the dog on a lead...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    WriteVectorBackground(ctx.psOp, m_Bkg, dst.Size());
    CFieldHold field;
    // Without a force field the effect stops with only the background drawn.
    field.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!field.pFF) return false;
    const CFlowField flow(field.pFF, sz, 8);

    const double D = Diagonal(dst.Size());
    // One swing for the whole picture: a single gesture, not scribble.
    const double dSwing = RandomReal(0, TWO_PI);
    // Thickness is given in thousandths of the destination diagonal and is never thinner than aa
    // pixels: a 5000-pixel diagonal at 2 gives 10 pixels.
    const double t = std::max<double>(aa, std::clamp(m_ArcThickness, 0.1, 50.0) / 1000 * D);
    const double dSweep = DegToRad(std::clamp(m_DegsAngle, 5.0, 360.0));
    // The radius is a percentage of the diagonal: 25.5 percent of 5000 is 1275 pixels.
    const double dRadius = std::clamp(m_Radius, 1.0, 50.0) / 100 * D;
    const int nArcs = std::clamp(m_iNumArcs, 1, 20000);
    const double dMaxPiece = std::max(2.0 * aa, 0.015 * D);
    // The vector is kept per thread across calls, so every piece reuses its capacity.
    thread_local std::vector<gdi::CRowSpan> vSpans;
    float bgr[3];
    POINT ps[3];
    for (int i = 0; i < nArcs; ++i) {
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 5, 100, int(100LL * i / nArcs));
        const POINT p = PickByField(field.pFF, sz, EPick::Edge, 30, &flow);
        // The anchor sits at the picked pixel's centre, on the destination's scale.
        const double px = (p.x + 0.5) * aa, py = (p.y + 0.5) * aa;
        const double r = RandomReal(0.3, 1) * dRadius;
        const double phi = dSwing + RandomReal(-0.5, 0.5);
        // The pivot sits r away from the anchor, roughly in the shared swing direction, within
        // ±0.5 radian of it.
        const double cx = px + r * std::cos(phi), cy = py + r * std::sin(phi);
        // The arc is centred on the anchor, seen from its pivot.
        const double a0 = phi + PI - dSweep / 2;
        // There are three to five echoes, all sharing this arc's colour shift.
        const int nEchoes = RandomInt(3, 5);
        const CHsvShift shift = DrawShift(m_ColorVar);
        for (int j = 0; j < nEchoes; ++j) {
            // Echoes step outward by 2.5 thicknesses and thin linearly, with a floor of aa. For
            // four echoes and t = 10, the radii are r, r + 25, r + 50 and r + 75, and the widths
            // are 10, 8, 6 and 4.
            const double rj = r + 2.5 * j * t;
            const double wj = std::max<double>(aa, t * (1 - double(j) / (nEchoes + 1)));
            // The vector line width is set once per echo, before its pieces are written.
            ctx.psOp.SetLineWidth(wj);
            // Pieces of at most 6 degrees and 1.5 % of the diagonal, each in
            // the photo's colour under it: the subject stays legible.
            const double dPiece = std::min(DegToRad(6.0), dMaxPiece / std::max(rj, 1.0));
            // With D = 5000 the piece limit is 75 pixels. At rj = 500 that allows 0.15 radian, so
            // the 6-degree limit (0.105 radian) wins, and a 90-degree sweep makes 15 pieces.
            const int nPieces = std::max(1, int(std::ceil(dSweep / dPiece)));
            for (int k = 0; k < nPieces; ++k) {
                const double b0 = a0 + dSweep * k / nPieces, b1 = a0 + dSweep * (k + 1) / nPieces;
                const double bm = 0.5 * (b0 + b1);
                const double x0 = cx + rj * std::cos(b0), y0 = cy + rj * std::sin(b0);
                const double x1 = cx + rj * std::cos(b1), y1 = cy + rj * std::sin(b1);
                const double xm = cx + rj * std::cos(bm), ym = cy + rj * std::sin(bm);
                // A piece is skipped when both its endpoints lie off the canvas by more than the
                // width; only the endpoints are tested.
                if (std::max(x0, x1) < -wj || std::min(x0, x1) > dst.Width() + wj ||
                    std::max(y0, y1) < -wj || std::min(y0, y1) > dst.Height() + wj)
                    continue;
                // The midpoint is taken back to source coordinates, undoing the half-pixel offset
                // used for the anchor.
                SampleBilinear(src, xm / aa - 0.5, ym / aa - 0.5, bgr);
                const COLORREF col = Shifted(bgr, shift);
                vSpans.clear();
                // A capsule of radius wj / 2 around the piece is rasterised into row spans clipped
                // to the canvas rows, then filled in one call.
                AppendCapsuleSpans(x0, y0, x1, y1, wj / 2, 0, dst.Height(), vSpans);
                dst.GetDC()->FillSpans(vSpans, col);
                // The raster piece is drawn whether or not vector output is open; the polyline is
                // written only when it is.
                if (ctx.psOp.IsOpen()) {
                    ctx.psOp.SetRGBColor(col);
                    ps[0] = {std::int32_t(std::lround(x0)), std::int32_t(std::lround(y0))};
                    ps[1] = {std::int32_t(std::lround(xm)), std::int32_t(std::lround(ym))};
                    ps[2] = {std::int32_t(std::lround(x1)), std::int32_t(std::lround(y1))};
                    ctx.psOp.WritePolyline(ps, 3);
                }
            }
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
