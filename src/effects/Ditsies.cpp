/*
 * Draws the photo as a ditsy print: small sprigs of stem, paired leaves and a five-petal flower,
 * laid over a background wherever the force field built from the source reaches a level chosen for
 * the requested area share. The constructor and AutoChoose fill the sixteen-ink palette and the
 * parameters that Describe registers, and Apply reads them, clamping each again. Apply scatters
 * roots over a jittered grid in source pixels and keeps those on the printed area. It then draws
 * each sprig in destination pixels, which are aa times larger. Every ink comes from the source
 * pixel under the shape, rescaled to the field's tone and snapped to the nearest palette entry.
 */
#include "Ditsies.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/HsvSelection.h"
#include "gdi/Raster.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Both lists end in nullptr; the stage list has no entries before it.
const char* const STATUS_TEXTS[] = {"Ditsie-ing...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {277, "Ditsies ", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

// The random colours are assigned after SetTableDefaults, so they replace whatever the defaults
// put in the palette.
CDitsies::CDitsies() {
    SetTableDefaults();
    // Every new object starts with a palette of its own.
    for (COLORREF& col : m_Palette)
        col = RandomColour();
}

const CFilterInfo& CDitsies::Info() const {
    return INFO;
}

// The background's own parameters are registered before this effect's, and each entry binds a
// field to a name, a default and a caption.
void CDitsies::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_AreaPcent", m_AreaPcent, 50.0).Limits(5, 95).Caption("Area %");
    t.UInt("m_iNumNodes", m_iNumNodes, 165).Caption("Number of Nodes").UiRange(1, 5000);
    t.Real("m_LeafSizePcent", m_LeafSizePcent, 1.625).Limits(0.25, 3).Caption("Leaf Size %");
    t.Real("m_LineWidthPcent", m_LineWidthPcent, 1.0).Limits(0, 2).Caption("Line Width %");
    t.Colours("m_Palette", m_Palette, 16, nullptr).Caption("Palette");
}

namespace {

// Adding 720 before fmod folds negative hues into 0..360: AutoChoose passes hues from -30 to 560,
// and -20 becomes 340. Channels in 0..1 are rounded to 0..255.
COLORREF HsvColour(double h, double s, double v) {
    double r, g, b;
    HsvToRgb(std::fmod(h + 720.0, 360.0), s, v, r, g, b);
    return RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
}

// Sum of channel differences with green counted twice, so it ranges from 0 to 1020; black against
// white gives 255 + 510 + 255 = 1020.
int ColourDistance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + 2 * std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

} // namespace

// Slots 0..9 stay within 30 degrees of one base hue, slots 10..13 within 20 degrees of its
// opposite, 14 is a cream and 15 a near black; the image size is not used.
void CDitsies::AutoChoose(CHsvSelection& hsv, SIZE) {
    // A harmonious print: inks about one hue, a few across the wheel, a cream and a near black.
    const double H = RandomReal(0, 360);
    for (int i = 0; i < 10; ++i) {
        const double h = H + RandomReal(-30, 30), sat = RandomReal(0.35, 0.9);
        m_Palette[i] = HsvColour(h, sat, RandomReal(0.45, 1));
    }
    for (int i = 10; i < 14; ++i) {
        const double h = H + 180 + RandomReal(-20, 20), sat = RandomReal(0.35, 0.9);
        m_Palette[i] = HsvColour(h, sat, RandomReal(0.45, 1));
    }
    m_Palette[14] = RGB(245, 240, 230);
    m_Palette[15] = RGB(35, 30, 40);
    m_Bkg.ChooseRandomBkg(1.1, 30, 25);
    m_AreaPcent = RandomReal(35, 75);
    m_LeafSizePcent = RandomReal(0.8, 2.5);
    m_LineWidthPcent = RandomReal(0.5, 1.5);
    // Dense enough that the print's outline draws the subject.
    const double s = m_LeafSizePcent / 100, c = RandomReal(1.2, 2.2);
    // Worked number: area 50, leaf 1.625 (s = 0.01625, 4.2*s*s = 0.00111) and c = 1.7 give
    // 1.7*0.5*0.48/0.00111 = 367 nodes, then clamped to 30..5000.
    m_iNumNodes =
        unsigned(std::clamp(int(c * (m_AreaPcent / 100) * 0.48 / (4.2 * s * s)), 30, 5000));
    hsv.SetInvert(RandomBool());
}

bool CDitsies::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, H = dst.Height();

    SetPercent(ctx.progress, 0, 10, 0, "Ditsie-ing...");
    std::vector<std::uint8_t> vField;
    // A failed field copy ends the effect with false before anything is drawn.
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    const double dArea = std::clamp(m_AreaPcent, 5.0, 95.0);
    // Only field values at or above L count as the printed area; the roots, leaves and flowers
    // below all test against it.
    const int L = LevelFromTop(vField.data(), vField.size(), dArea);
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    if (ctx.AbortRequested()) return false;
    // Maps any colour to the nearest of the sixteen palette inks.
    CNearestColourCache inks(m_Palette, 16);

    // The ink for the photo at a source point: its colour rescaled to the
    // field's tone first, so dark and flat photos still use the whole palette.
    auto inkAt = [&](double X, double Y, double dLighten) {
        // X and Y are destination coordinates, divided by aa and clamped to a source pixel; the
        // pixel bytes run blue first, so p[2] is red.
        const int x = std::clamp(int(X / aa), 0, w - 1), y = std::clamp(int(Y / aa), 0, h - 1);
        const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
        const COLORREF c = RGB(p[2], p[1], p[0]);
        // The +16 keeps a black pixel from dividing by zero. For example, field 200 over luma 100
        // gives k = 216/116 = 1.86, and each scaled channel is capped at 255.
        const double k = (vField[std::size_t(y) * w + x] + 16.0) / (Luma(c) + 16.0) * dLighten;
        const auto ch = [k](int v) { return std::uint8_t(std::min(255.0, v * k)); };
        return inks.Nearest(ch(p[2]), ch(p[1]), ch(p[0]));
    };
    // Same source-pixel mapping as inkAt, returning the raw field value.
    auto fieldAt = [&](double X, double Y) {
        return int(vField[std::size_t(std::clamp(int(Y / aa), 0, h - 1)) * w +
                          std::clamp(int(X / aa), 0, w - 1)]);
    };

    // Leaf length in destination pixels, never under four source pixels.
    const double ell =
        std::max(PercentOfDiagonal(std::clamp(m_LeafSizePcent, 0.25, 3.0), dst.Size()), 4.0 * aa);
    const double dLine = std::clamp(m_LineWidthPcent, 0.0, 2.0);
    // Example: ell 40 at line width 1 gives a stem 4 wide; it is never thinner than aa, one source
    // pixel.
    const double dStem = std::max(double(aa), ell * dLine / 10);
    // Clamped wider than the 1..5000 the dialog offers.
    const int nWanted = int(std::clamp(m_iNumNodes, 1u, 20000u));

    // Stratified roots: about four cells per sprig in the printed area.
    const int nCells = int(std::min(400000.0, 4.0 * nWanted * 100 / dArea));
    CJitterGrid grid(sz, nCells);
    std::vector<CRealPoint> vRoots;
    CRealPoint pt;
    // Stops at the wanted count or when the grid runs out, so fewer roots than asked can come
    // back; grid points are in source pixels and are scaled by aa.
    while (int(vRoots.size()) < nWanted && grid.Next(pt)) {
        const int x = std::min(w - 1, int(pt.x)), y = std::min(h - 1, int(pt.y));
        if (vField[std::size_t(y) * w + x] >= L) vRoots.push_back({pt.x * aa, pt.y * aa});
    }

    std::vector<gdi::CRowSpan> vSpans;
    std::vector<gdi::CPointF> vPath;
    std::vector<gdi::CContour> vOutline;
    // The contour is turned into row spans and blended at full opacity.
    auto fill = [&](const gdi::CContour& c, COLORREF col) {
        ContourSpans(c, H, vSpans);
        BlendSpans(dst, vSpans, col, 255);
    };
    const int n = int(vRoots.size());
    for (int i = 0; i < n; ++i) {
        const CRealPoint root = vRoots[std::size_t(i)];
        const double ang = RandomReal(0, 6.283185307);
        const double ux = std::cos(ang), uy = std::sin(ang);
        // The stem: a cubic bent at both ends, its middle on the root.
        const gdi::CPointF p0{root.x - 1.5 * ell * ux, root.y - 1.5 * ell * uy};
        const gdi::CPointF p3{root.x + 1.5 * ell * ux, root.y + 1.5 * ell * uy};
        // Each end's control handle, one ell long, leaves within 35 degrees of the stem's
        // direction.
        const double b1 = ang + DegToRad(RandomReal(-35, 35)),
                     b2 = ang + DegToRad(RandomReal(-35, 35));
        const gdi::CPointF p1{p0.x + ell * std::cos(b1), p0.y + ell * std::sin(b1)};
        const gdi::CPointF p2{p3.x - ell * std::cos(b2), p3.y - ell * std::sin(b2)};
        auto bez = [&](double t) {
            const double a = (1 - t) * (1 - t) * (1 - t), b = 3 * (1 - t) * (1 - t) * t,
                         c = 3 * (1 - t) * t * t, d = t * t * t;
            return CRealPoint{a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                              a * p0.y + b * p1.y + c * p2.y + d * p3.y};
        };
        // A finite difference over t ± 0.01, clamped to 0..1, so at t = 1 it uses 0.99..1.
        auto tangent = [&](double t) {
            const CRealPoint a = bez(std::max(0.0, t - 0.01)), b = bez(std::min(1.0, t + 0.01));
            return std::atan2(b.y - a.y, b.x - a.x);
        };
        // A zero line width skips the stem; its colour is the root's ink darkened to 80%.
        if (dLine > 0) {
            vPath.assign(1, p0);
            gdi::FlattenBezier(p0, p1, p2, p3, vPath);
            vOutline.clear();
            gdi::StrokeContours(vPath, dStem, false, vOutline);
            vSpans.clear();
            gdi::RasterisePolygons(vOutline, 2 /* winding */, 0, H, vSpans);
            BlendSpans(dst, vSpans, ScaleColour(inkAt(root.x, root.y, 1.0), 0.8), 255);
        }
        // Leaf pairs at the nodes; kept to the printed area for a crisp outline.
        const int nNodes = RandomInt(2, 4);
        for (int k = 0; k < nNodes; ++k) {
            const double t = 0.3 + 0.6 * k / std::max(1, nNodes - 1);
            const CRealPoint q = bez(t);
            const double ta = tangent(t);
            // Both lengths are drawn before the field test, so a skipped node uses the same random
            // draws as a drawn one.
            const double len1 = ell * RandomReal(0.8, 1.1), len2 = ell * RandomReal(0.8, 1.1);
            // The 8-level margin lets leaves just outside the threshold still be drawn.
            if (fieldAt(q.x, q.y) < L - 8) continue;
            const COLORREF col = inkAt(q.x, q.y, 1.0);
            // The two leaves point 50 degrees either side of the stem's tangent, each 0.45*ell
            // wide.
            fill(LeafPoly(ELeaf::Pointed, q, ta + DegToRad(50), len1, 0.45 * ell), col);
            fill(LeafPoly(ELeaf::Pointed, q, ta - DegToRad(50), len2, 0.45 * ell), col);
        }
        // The tip's five-petal flower with an eye in the ink farthest from it.
        const CRealPoint tip{p3.x, p3.y};
        if (fieldAt(tip.x, tip.y) >= L - 8) {
            // The 1.25 factor lightens the petals against the leaves of the same spot.
            const COLORREF colPetal = inkAt(tip.x, tip.y, 1.25);
            const double ta = tangent(1.0);
            // 1.2566370614 is a fifth of a full turn, so five petals spread evenly around the tip.
            for (int k = 0; k < 5; ++k)
                fill(PetalPoly(tip, ta + k * 1.2566370614, 0.05 * ell, 0.6 * ell, 0.4 * ell),
                     colPetal);
            COLORREF colEye = m_Palette[0];
            int best = -1;
            // Because best starts at -1, the first palette colour is always taken even if every
            // distance is zero.
            for (const COLORREF c : m_Palette)
                if (ColourDistance(c, colPetal) > best)
                    best = ColourDistance(c, colPetal), colEye = c;
            fill(EllipsePoly(tip, 0.125 * ell, 0.125 * ell, 0, 12), colEye);
        }
        // Every 32nd sprig checks for abort and reports progress; n is at least i + 1 here, so the
        // division is safe.
        if ((i & 31) == 31) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 10, 100, i * 100 / n);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    // An abort requested after the last check still makes the result false.
    return !ctx.AbortRequested();
}
