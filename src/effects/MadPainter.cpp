/*
 * Repaints the picture with short tapered strokes in colours taken from the source. After the
 * background and the force field are made, a first pass lays 60% of the strokes at 1.3 times size
 * on a jittered grid. A second pass lays the rest at 0.55 size at edge points chosen by
 * PickByField. Each stroke's angle comes from the fleck settings around the painter's point,
 * shaken by madness. It bows, stops before a colour change, gains a lighter rim, and sometimes
 * flings drops past its tip.
 */
#include "MadPainter.h"

#include "EffectHelpers.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Drinking oh-ho...", "Drinking ah-ha...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// The painter swings about (100, 100).
CFleck MadPainterFlecks() {
    CFleck fleck;
    fleck.m_pntCenter = {100, 100};
    return fleck;
}

const CFilterInfo INFO = {178, "Mad Painter Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CMadPainter::CMadPainter() {
    SetTableDefaults();
}

const CFilterInfo& CMadPainter::Info() const {
    return INFO;
}

void CMadPainter::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    m_Fleck.Describe(t, MadPainterFlecks());
    t.UInt("m_iNumStrokes", m_iNumStrokes, 6000).Limits(3000, 9000).Caption("Number of Strokes");
    t.Real("m_Madness", m_Madness, 0.0).Caption("Madness").UiRange(0, 1);
    t.Real("m_StrokeLength", m_StrokeLength, 5.125).Limits(0.25, 10).Caption("Stroke Length");
    t.Real("m_AvgWidth", m_AvgWidth, 1.75).Limits(1, 2.5).Caption("Avg Width");
}

// The background group is reset first, so no earlier setting survives. With g in 200..245 the
// canvas blue, g−12, stays within 188..233. The random fleck centre of −50..150 lies inside
// Apply's −100..200 clamp.
void CMadPainter::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_Bkg = CBkg{};
    if (RandomBool()) {
        m_Bkg.m_bImage = true;
    } else {
        // A primed canvas, faintly warm.
        const int g = RandomInt(200, 245);
        m_Bkg.m_col1 = RGB(g, g, g - 12);
    }
    m_iNumStrokes = static_cast<unsigned>(RandomInt(3000, 9000));
    m_Madness = RandomReal(0, 1);
    m_StrokeLength = RandomReal(2, 8);
    m_AvgWidth = RandomReal(1, 2.5);
    m_Fleck.m_iType = static_cast<unsigned>(RandomInt(1, 3));
    m_Fleck.m_Angle = RandomReal(0, PI);
    m_Fleck.m_pntCenter = {RandomInt(-50, 150), RandomInt(-50, 150)};
    hsv.SetSmooth(2);
}

namespace {

// Nearest-pixel read; clamping sends coordinates off the picture to the border pixel. BGR bytes
// are reordered into a COLORREF.
COLORREF SourceAt(const CDADC& src, double x, double y) {
    const int xi = std::clamp(int(x), 0, src.Width() - 1);
    const int yi = std::clamp(int(y), 0, src.Height() - 1);
    const std::uint8_t* p = src.Row(yi) + std::size_t(xi) * 3;
    return RGB(p[2], p[1], p[0]);
}

} // namespace

bool CMadPainter::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 0, "Drinking oh-ho...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    CFieldHold field;
    field.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    // On failure the background has already been drawn, yet false is returned.
    if (!field.pFF) return false;
    const CFlowField flow(field.pFF, sz, 6);
    // Where the painter stands, in percent of the picture.
    const double qx = std::clamp<double>(m_Fleck.m_pntCenter.x, -100, 200) / 100 * W;
    const double qy = std::clamp<double>(m_Fleck.m_pntCenter.y, -100, 200) / 100 * H;
    const double m = std::clamp(m_Madness, 0.0, 1.0);
    const double D = Diagonal(dst.Size());
    // Length and width are percent of the output diagonal: 5.125% of a 1000-pixel diagonal is
    // about 51 pixels.
    const double L = std::clamp(m_StrokeLength, 0.25, 10.0) / 100 * D;
    const double B = std::max<double>(aa, std::clamp(m_AvgWidth, 1.0, 2.5) / 100 * D);
    const int nStrokes = int(std::clamp(m_iNumStrokes, 1u, 100000u));
    // 6000 strokes split into 3600 underpainting and 2400 detail strokes.
    const int nFirst = nStrokes * 6 / 10;

    // Shared by every stroke call and overwritten each time; only the points up to n are valid.
    gdi::CPointF path[5], rim[5];
    // Reused for each splatter drop instead of a new vector per drop.
    thread_local std::vector<gdi::CRowSpan> vSpans;
    auto stroke = [&](double x, double y, double dSize) {
        // The angle is shaken by up to ±m·π/2, and half the time reversed so the stroke runs
        // either way.
        double a = m_Fleck.StrokeAngle(x, y, qx, qy) + RandomReal(-1, 1) * m * HALF_PI;
        if (RandomBool()) a += PI;
        const double l = L * dSize * (1 + m * RandomReal(-0.6, 0.6));
        const double b = std::max<double>(aa, B * dSize * (1 + m * RandomReal(-0.6, 0.6)));
        const double dBend = RandomReal(-1, 1) * (0.1 + 0.4 * m) * l;
        // uy is −sin because image y grows downwards.
        const double ux = std::cos(a), uy = -std::sin(a);
        for (int j = 0; j < 5; ++j) {
            const double t = j / 4.0;
            // The bow is 4t(1−t)·dBend: zero at both ends and the full dBend at t=0.5.
            const double off = dBend * 4 * t * (1 - t);
            path[j] = {x + ux * l * t - uy * off, y + uy * l * t + ux * off};
        }
        // The paint taken up a quarter of the way along; the stroke stops
        // where it would run into a different colour.
        const COLORREF colSrc = SourceAt(src, path[1].x / aa, path[1].y / aa);
        const COLORREF col = WobbleColor(colSrc, 0.05 + 0.25 * m);
        int n = 5;
        // The first of points 2..4 past the colour threshold cuts the stroke before it: a change
        // at point 3 keeps points 0..2.
        for (int j = 2; j < 5; ++j)
            if (ColourDistance(SourceAt(src, path[j].x / aa, path[j].y / aa), colSrc) > 90) {
                n = j;
                break;
            }
        // Nor does it start across an edge from its paint.
        const int iFirst =
            ColourDistance(SourceAt(src, path[0].x / aa, path[0].y / aa), colSrc) > 90 ? 1 : 0;
        const bool bSplatter = RandomReal(0, 1) < 0.3 * m;
        PaintTaperedStroke(dst, path + iFirst, n - iFirst, b, 0.35 * b, col, nullptr);
        // A lit rim along the side towards the top left suggests the ridge of paint.
        const double nx = -uy, ny = ux;
        // A normal pointing down and right has nx+ny>0 and is flipped, so the rim lies towards the
        // upper left.
        const double side = nx + ny > 0 ? -1.0 : 1.0;
        for (int j = iFirst; j < n; ++j) {
            // The rim sits at 80% of the half width, shrinking by up to 65% along the stroke:
            // 0.4·b at point 0 and 0.14·b at point 4.
            const double hw = 0.5 * b * (1 - 0.65 * j / 4.0) * 0.8;
            rim[j] = {path[j].x + side * nx * hw, path[j].y + side * ny * hw};
        }
        PaintPolyline(dst, rim + iFirst, n - iFirst, aa, ScaleColour(col, 1.15), nullptr);
        // The splatter roll, with chance 0.3·m, was made before painting.
        if (!bSplatter) return;
        const int nDrops = RandomInt(3, 8);
        const gdi::CPointF tip = path[n - 1];
        for (int k = 0; k < nDrops; ++k) {
            // Drops land 0.3·l plus 0.2..1.2·b past the last kept point, within ±0.6 radians of
            // the stroke's angle.
            const double d = RandomReal(0.2, 1.2) * b + 0.3 * l;
            const double da = a + RandomReal(-0.6, 0.6);
            const double r = std::max(0.5 * aa, RandomReal(0.1, 0.35) * b);
            const double dx = tip.x + std::cos(da) * d, dy = tip.y - std::sin(da) * d;
            vSpans.clear();
            // A capsule with equal ends is a disc of radius r, restricted to rows 0..H.
            AppendCapsuleSpans(dx, dy, dx, dy, r, 0, H, vSpans);
            dst.GetDC()->FillSpans(vSpans, col);
        }
    };

    // Underpainting: big strokes spread evenly, never sweeping down the canvas.
    CJitterGrid grid(dst.Size(), std::max(1, nFirst));
    CRealPoint pt;
    for (int i = 0; grid.Next(pt); ++i) {
        // Abort and progress are checked every 64 strokes.
        if ((i & 63) == 0) {
            if (ctx.AbortRequested()) break;
            SetPercent(ctx.progress, 5, 60, int(100LL * i / grid.Count()));
        }
        stroke(pt.x, pt.y, 1.3);
    }
    // Detail: finer strokes laid along the edges keep faces and outlines.
    const int nSecond = nStrokes - nFirst;
    SetPercent(ctx.progress, 60, 100, 0, "Drinking ah-ha...");
    for (int i = 0; i < nSecond && !ctx.AbortRequested(); ++i) {
        if ((i & 63) == 0) SetPercent(ctx.progress, 60, 100, int(100LL * i / nSecond));
        const POINT p = PickByField(field.pFF, sz, EPick::Edge, 40, &flow);
        // p is in source pixels; the random fraction spreads strokes within the pixel before
        // scaling to the level.
        stroke((p.x + RandomReal(0, 1)) * aa, (p.y + RandomReal(0, 1)) * aa, 0.55);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
