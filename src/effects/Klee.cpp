/*
 * Paints the photo as a patchwork cut by wandering ink lines. Random walks bend along the force
 * field's strong contours. Their two-pixel trace, together with five blurred tone bands, splits
 * the image into regions, and each region is washed in a colour taken from its average. Apply runs
 * the stages in order, each building arrays the next one reads: walks, line mask, bands,
 * union-find labels, region sums, pixel fill, then the lines painted last. Walks and masks are in
 * the original's pixels; only the painting scales by the anti-aliasing level, and the walks also
 * go to the vector output.
 */
#include "Klee.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Taking a line for a walk...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {198, "Klee Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CKlee::CKlee() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CKlee::Info() const {
    return INFO;
}

void CKlee::Describe(CParamTable& t) {
    // Apply multiplies this by 0.6 before using it as the colour wobble.
    t.Real("m_ColFreedom", m_ColFreedom, 0.25).Limits(0, 0.5).Caption("Color Freedom");
    t.UInt("m_iNumStrokes", m_iNumStrokes, 55).Limits(10, 100).Caption("Number of Strokes");
}

void CKlee::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_ColFreedom = RandomReal(0.05, 0.4);
    // Above about 70 walks the lines become a thicket.
    m_iNumStrokes = static_cast<unsigned>(RandomInt(15, 60));
    hsv.SetSmooth(3);
}

namespace {

constexpr COLORREF KLEE_INK = RGB(35, 30, 40);
constexpr COLORREF KLEE_PAPER = RGB(245, 238, 220);

// Union-find root lookup with path halving: each step points a node at its grandparent. A root is
// an entry that holds its own index.
int Find(std::vector<int>& parent, int i) {
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

// Sums over one region of the patchwork.
struct CRegion {
    double r = 0, g = 0, b = 0, v = 0, x = 0, y = 0;
    int n = 0;
    COLORREF col = 0;
};

} // namespace

// Returns false if the force field cannot be made or an abort is requested.
bool CKlee::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy;
    const std::size_t n = std::size_t(w) * h;
    SetPercent(ctx.progress, 0, 5, 0, "Taking a line for a walk...");
    std::vector<std::uint8_t> vField;
    {
        // Scoped so CFieldHold ends as soon as the field is copied out.
        CFieldHold field;
        field.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
        if (!field.pFF) return false;
        vField.assign(field.pFF, field.pFF + n);
    }
    const CFlowField flow(vField.data(), sz, 6);
    const double dDiag = Diagonal(sz);

    // The walks, in pixels of the original: lazy loops that ride along the
    // photo's contours where they are strong and bounce off the border.
    const int nWalks = int(std::clamp(m_iNumStrokes, 1u, 1000u));
    std::vector<std::vector<gdi::CPointF>> vWalks(static_cast<std::size_t>(nWalks));
    {
        CJitterGrid starts(sz, nWalks);
        // The step is 0.4% of the diagonal but at least half a pixel. Example: diagonal 5000 gives
        // 20 pixels.
        const double dStep = std::max(0.5, 0.004 * dDiag);
        CRealPoint p;
        for (int i = 0; i < nWalks; ++i) {
            // The grid may hold a cell or two fewer than asked: those walks start anywhere.
            if (!starts.Next(p)) p = {RandomReal(0, w), RandomReal(0, h)};
            // Each walk gets a random heading and a small curvature k that it turns by at every
            // step.
            double a = RandomReal(0, TWO_PI);
            double k = RandomReal(-0.04, 0.04);
            // Length is 25% to 60% of the diagonal. With diagonal 5000 and step 20, that is 62 to
            // 150 steps.
            const int nSteps = std::max(2, int(RandomReal(0.25, 0.6) * dDiag / dStep));
            std::vector<gdi::CPointF>& v = vWalks[std::size_t(i)];
            double x = p.x, y = p.y;
            v.push_back({x, y});
            for (int s = 0; s < nSteps; ++s) {
                // The curvature drifts by up to 0.01 each step and is held within 0.065 radians,
                // which makes the lazy loops.
                k = std::clamp(k + RandomReal(-0.01, 0.01), -0.065, 0.065);
                a += k;
                if (flow.Strength(x, y) > 0.35) {
                    double f = flow.Angle(x, y);
                    // A contour direction has two senses, so it is flipped to the one within 90
                    // degrees of the heading. The walk then turns 20% of the wrapped difference,
                    // which std::remainder keeps within plus or minus pi.
                    if (std::cos(f - a) < 0) f += PI;
                    a += 0.2 * std::remainder(f - a, TWO_PI);
                }
                x += std::cos(a) * dStep, y += std::sin(a) * dStep;
                // Bounces mirror the position. A side wall reflects the heading as pi - a, and the
                // top or bottom as -a.
                if (x < 0) x = -x, a = PI - a;
                if (x > w) x = 2.0 * w - x, a = PI - a;
                if (y < 0) y = -y, a = -a;
                if (y > h) y = 2.0 * h - y, a = -a;
                // Covers a step that overshoots by more than the image size.
                x = std::clamp(x, 0.0, double(w)), y = std::clamp(y, 0.0, double(h));
                v.push_back({x, y});
            }
        }
    }
    if (ctx.AbortRequested()) return false;

    // The line mask, two pixels wide so no region leaks through a diagonal gap.
    std::vector<std::uint8_t> vLine(n, 0);
    {
        std::vector<gdi::CRowSpan> vSpans;
        for (const auto& v : vWalks)
            for (std::size_t i = 0; i + 1 < v.size(); ++i)
                AppendCapsuleSpans(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, 1.0, 0, h, vSpans);
        for (const gdi::CRowSpan& s : vSpans)
            for (int x = std::max(0, s.x0); x < std::min(w, s.x1); ++x)
                vLine[std::size_t(s.y) * w + x] = 1;
    }
    // Five broad tone bands split the cells again, so a face is not averaged away.
    std::vector<std::uint8_t> vBand(n);
    {
        std::vector<float> vTone(vField.begin(), vField.end());
        // The blur radius is 1% of the diagonal, at least 1, which smooths the bands' edges.
        BoxBlur(vTone.data(), sz, 1, std::max(1, int(0.01 * dDiag)), 3);
        for (std::size_t i = 0; i < n; ++i)
            vBand[i] = std::uint8_t(std::clamp(int(vTone[i] * 5 / 256), 0, 4));
    }
    // Regions: 4-connected pixels off the lines within one band.
    std::vector<int> vLabel(n, -1), vParent;
    vParent.reserve(1024);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            if (vLine[i]) continue;
            // A neighbour joins only if it is off the lines and in the same band.
            const bool bLeft = x > 0 && !vLine[i - 1] && vBand[i - 1] == vBand[i];
            const bool bUp = y > 0 && !vLine[i - w] && vBand[i - w] == vBand[i];
            if (bLeft) vLabel[i] = vLabel[i - 1];
            if (bUp) {
                if (vLabel[i] < 0)
                    vLabel[i] = vLabel[i - w];
                else {
                    const int a = Find(vParent, vLabel[i]), b = Find(vParent, vLabel[i - w]);
                    // The larger root is pointed at the smaller, so every root is the lowest label
                    // of its set.
                    if (a != b) vParent[std::size_t(std::max(a, b))] = std::min(a, b);
                }
            }
            if (vLabel[i] < 0) {
                vLabel[i] = int(vParent.size());
                vParent.push_back(vLabel[i]);
            }
        }
    // Dense region numbers in scan order; line pixels take a neighbour's region.
    std::vector<int> vDense(vParent.size(), -1);
    int nRegions = 0;
    // Renumbers the roots 0..nRegions-1 in the order they are first met while scanning.
    for (std::size_t i = 0; i < n; ++i) {
        if (vLabel[i] < 0) continue;
        int& d = vDense[std::size_t(Find(vParent, vLabel[i]))];
        if (d < 0) d = nRegions++;
        vLabel[i] = d;
    }
    // The forward pass copies a left or upper label into each line pixel, so labels run along line
    // segments. The backward pass fills any still unlabelled from the right or below.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = pass == 0 ? k : n - 1 - k;
            if (vLabel[i] >= 0 && !vLine[i]) continue;
            const int x = int(i % w);
            if (pass == 0) {
                if (x > 0 && vLabel[i - 1] >= 0)
                    vLabel[i] = vLabel[i - 1];
                else if (i >= std::size_t(w) && vLabel[i - w] >= 0)
                    vLabel[i] = vLabel[i - w];
            } else if (vLabel[i] < 0) {
                if (x + 1 < w && vLabel[i + 1] >= 0)
                    vLabel[i] = vLabel[i + 1];
                else if (i + w < n && vLabel[i + w] >= 0)
                    vLabel[i] = vLabel[i + w];
            }
        }
    // At least one region exists, so max(0, label) below stays valid even if every pixel is a
    // line.
    std::vector<CRegion> vRegions(std::size_t(std::max(1, nRegions)));
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const std::size_t i = std::size_t(y) * w + x;
            CRegion& r = vRegions[std::size_t(std::max(0, vLabel[i]))];
            // Line pixels are summed into the region they were given.
            r.b += p[0], r.g += p[1], r.r += p[2], r.v += vField[i], r.x += x, r.y += y, ++r.n;
        }
    }
    // Each patch washed in a colour of its own: the photo's hue there, a
    // little richer, its light from the tone, shifted by the painter's freedom.
    const double dFreedom = 0.6 * std::clamp(m_ColFreedom, 0.0, 1.0);
    for (CRegion& r : vRegions) {
        const double k = 1.0 / std::max(1, r.n);
        double hh, ss, vv;
        RgbToHsv(r.r * k / 255, r.g * k / 255, r.b * k / 255, hh, ss, vv);
        double rr, gg, bb;
        // Saturation is raised by 15% and capped. The value comes from the mean tone, mapped into
        // 0.22..0.95.
        HsvToRgb(hh, std::min(1.0, ss * 1.15), 0.22 + 0.73 * r.v * k / 255, rr, gg, bb);
        const COLORREF c =
            WobbleColor(RGB(Clamp8(rr * 255), Clamp8(gg * 255), Clamp8(bb * 255)), dFreedom);
        r.col = MixColours(0.15, KLEE_PAPER, c);
        r.x *= k, r.y *= k;
    }
    // One grain seed per run, so the noise pattern is stable within the image.
    const std::uint32_t uGrain = std::uint32_t(RandomInt(0, 32767));
    for (int y = 0; y < h; ++y) {
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 5, 70, y * 100 / h);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const CRegion& r = vRegions[std::size_t(std::max(0, vLabel[i]))];
            // Luminous towards the patch's centre, with a fine grain.
            const double dRadius = std::sqrt(r.n / PI) + 1;
            const double t = std::max(0.0, 1 - std::hypot(x - r.x, y - r.y) / dRadius);
            // Grain changes brightness by up to 3% either way.
            const double g = ((HashNoise(uGrain, x, y) & 1023) / 1023.0 * 2 - 1) * 0.03;
            COLORREF c = MixColours(0.08 * t, RGB(255, 255, 255), r.col);
            c = ScaleColour(c, 1 + g);
            // The tone shapes faintly outlined: the under-drawing.
            if ((x > 0 && vBand[i - 1] != vBand[i]) || (y > 0 && vBand[i - w] != vBand[i]))
                c = MixColours(0.4, KLEE_INK, c);
            PutBlock(dst, x, y, aa, GetBValue(c), GetGValue(c), GetRValue(c));
        }
    }

    // The lines on top, at the output's scale, swelling gently as a pen does.
    const double D = Diagonal(dst.Size());
    // The line is 0.25% of the output diagonal wide, never thinner than aa.
    const double dWidth = std::max<double>(aa, 0.0025 * D);
    const double dSwell = std::max(1.0, 0.05 * D);
    ctx.psOp.SetRGBColor(KLEE_INK);
    ctx.psOp.SetLineWidth(dWidth);
    std::vector<gdi::CPointF> vPath;
    std::vector<POINT> vPoints;
    for (std::size_t iw = 0; iw < vWalks.size(); ++iw) {
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 70, 100, int(iw * 100 / vWalks.size()));
        vPath.clear();
        for (const gdi::CPointF& p : vWalks[iw])
            vPath.push_back({p.x * aa, p.y * aa});
        Chaikin(vPath, 3);
        double s = 0;
        for (std::size_t i = 0; i + 1 < vPath.size(); ++i) {
            const double l = std::hypot(vPath[i + 1].x - vPath[i].x, vPath[i + 1].y - vPath[i].y);
            // The width swings between 0.8 and 1.2 of dWidth with arc length. Each segment is
            // painted with its own end widths so the swell stays continuous.
            const double w0 = dWidth * (0.8 + 0.4 * std::sin(s / dSwell));
            const double w1 = dWidth * (0.8 + 0.4 * std::sin((s + l) / dSwell));
            PaintTaperedStroke(dst, &vPath[i], 2, w0, w1, KLEE_INK, nullptr);
            s += l;
        }
        ContourPoints(vPath, vPoints);
        // The vector output gets the smoothed path at one fixed width.
        ctx.psOp.WritePolyline(vPoints.data(), int(vPoints.size()));
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
