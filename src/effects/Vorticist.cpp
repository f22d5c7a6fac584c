#include "Vorticist.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"vortex vortax vortin vortox", "triangle biangle bisector ",
                                    "compass ruler ", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// Flat planes round a photo in a soft window read as a frame, not a print:
// the wizard mixes with the photo only by a gradient from one edge.
const CFilterInfo INFO = {.iDialogId = 243,
                          .pszDialogCaption = "Vorticist Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::NoneOrGradient};

using gdi::CContour;
using gdi::CPointF;

struct CTri {
    CPointF p[3];        // destination pixels
    double dMean = 0;    // mean tone of the source under it
    double dSd = 0;      // its standard deviation
    double dParent = -1; // the mean of the triangle it was split from
    int iSibling = 0;    // which half of that split
    double rgb[3] = {};  // mean colour, red first
};

double Area(const CTri& t) {
    return 0.5 * std::abs((t.p[1].x - t.p[0].x) * (t.p[2].y - t.p[0].y) -
                          (t.p[2].x - t.p[0].x) * (t.p[1].y - t.p[0].y));
}

double Dist(CPointF a, CPointF b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The index i of the longest edge p[i] -> p[(i + 1) % 3].
int LongestEdge(const CTri& t) {
    int iBest = 0;
    for (int i = 1; i < 3; ++i)
        if (Dist(t.p[i], t.p[(i + 1) % 3]) > Dist(t.p[iBest], t.p[(iBest + 1) % 3])) iBest = i;
    return iBest;
}

// Tone and colour of the source pixels under the triangle (at source scale,
// so the split is the same at every anti-alias level). A triangle too thin
// to hold a pixel keeps what it is given.
void Measure(CTri& t, int aa, const std::uint8_t* pTone, const CDADC& src,
             std::vector<gdi::CRowSpan>& vSpans) {
    const int w = src.Width();
    CContour c(3);
    for (int i = 0; i < 3; ++i)
        c[i] = {t.p[i].x / aa, t.p[i].y / aa};
    ContourSpans(c, src.Height(), vSpans);
    double s = 0, s2 = 0, r = 0, g = 0, b = 0;
    long long n = 0;
    for (const gdi::CRowSpan& sp : vSpans) {
        const int x0 = std::max(0, sp.x0), x1 = std::min(w, sp.x1);
        const std::uint8_t* pv = pTone + std::size_t(sp.y) * w;
        const std::uint8_t* pc = src.Row(sp.y) + std::size_t(std::max(x0, 0)) * 3;
        for (int x = x0; x < x1; ++x, pc += 3) {
            const double v = pv[x];
            s += v, s2 += v * v;
            b += pc[0], g += pc[1], r += pc[2];
            ++n;
        }
    }
    if (n == 0) return;
    t.dMean = s / double(n);
    t.dSd = std::sqrt(std::max(0.0, s2 / double(n) - t.dMean * t.dMean));
    t.rgb[0] = r / double(n), t.rgb[1] = g / double(n), t.rgb[2] = b / double(n);
}

// The point where a ray from p at angle a leaves the picture.
CPointF BorderHit(CPointF p, double a, double W, double H) {
    const double dx = std::cos(a), dy = std::sin(a);
    double t = 1e30;
    if (dx > 1e-12) t = std::min(t, (W - p.x) / dx);
    if (dx < -1e-12) t = std::min(t, -p.x / dx);
    if (dy > 1e-12) t = std::min(t, (H - p.y) / dy);
    if (dy < -1e-12) t = std::min(t, -p.y / dy);
    t = std::max(0.0, t);
    return {std::clamp(p.x + t * dx, 0.0, W), std::clamp(p.y + t * dy, 0.0, H)};
}

double Cross(CPointF o, CPointF a, CPointF b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Triangles of a simple polygon by ear clipping (a few vertices only).
void Triangulate(std::vector<CPointF> poly, std::vector<CTri>& vOut) {
    double dArea2 = 0;
    for (std::size_t i = 0; i < poly.size(); ++i)
        dArea2 += Cross({0, 0}, poly[i], poly[(i + 1) % poly.size()]);
    if (dArea2 < 0) std::reverse(poly.begin(), poly.end());
    while (poly.size() > 3) {
        const std::size_t n = poly.size();
        std::size_t iEar = n;
        for (std::size_t i = 0; i < n && iEar == n; ++i) {
            const CPointF a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
            if (Cross(a, b, c) <= 0) continue;
            bool bEmpty = true;
            for (std::size_t j = 0; j < n && bEmpty; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                const CPointF q = poly[j];
                bEmpty = !(Cross(a, b, q) > 0 && Cross(b, c, q) > 0 && Cross(c, a, q) > 0);
            }
            if (bEmpty) iEar = i;
        }
        // A degenerate outline has no ear: cut off any corner.
        if (iEar == n) iEar = 0;
        CTri t;
        t.p[0] = poly[(iEar + n - 1) % n], t.p[1] = poly[iEar], t.p[2] = poly[(iEar + 1) % n];
        if (Area(t) > 1e-9) vOut.push_back(t);
        poly.erase(poly.begin() + std::ptrdiff_t(iEar));
    }
    if (poly.size() == 3) {
        CTri t;
        t.p[0] = poly[0], t.p[1] = poly[1], t.p[2] = poly[2];
        if (Area(t) > 1e-9) vOut.push_back(t);
    }
}

// The part of the polygon where lo <= p . n < hi.
void ClipSlab(const CContour& in, double nx, double ny, double lo, double hi, CContour& out) {
    CContour tmp;
    auto clip = [nx, ny](const CContour& src, double c, double sign, CContour& dst) {
        dst.clear();
        for (std::size_t i = 0; i < src.size(); ++i) {
            const CPointF a = src[i], b = src[(i + 1) % src.size()];
            const double fa = sign * (a.x * nx + a.y * ny - c);
            const double fb = sign * (b.x * nx + b.y * ny - c);
            if (fa >= 0) dst.push_back(a);
            if ((fa >= 0) != (fb >= 0)) {
                const double t = fa / (fa - fb);
                dst.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
            }
        }
    };
    clip(in, lo, 1, tmp);
    clip(tmp, hi, -1, out);
}

COLORREF Saturated(const double rgb[3], double f) {
    const CHsvSelection hsv(RGB(int(rgb[0] + 0.5), int(rgb[1] + 0.5), int(rgb[2] + 0.5)));
    return CHsvSelection(hsv.Hue(), std::min(1.0, hsv.Sat() * f), hsv.Val()).Colour();
}

// Dark (0), middle (1) or light (2) per plane by its tone. A photo whose
// tones lie nearly all on one side (a night shot, a snowfield) is split by
// tone rank instead: the darkest 40 % of the area dark, the lightest 30 %
// light, so it still gets all three.
std::vector<int> ToneLevels(const std::vector<CTri>& vTris) {
    const std::size_t n = vTris.size();
    std::vector<int> vLevels(n, 1);
    double dTotal = 0, dDark = 0, dLight = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = Area(vTris[i]);
        dTotal += a;
        if (vTris[i].dMean < 100) vLevels[i] = 0, dDark += a;
        if (vTris[i].dMean >= 156) vLevels[i] = 2, dLight += a;
    }
    if (dDark >= 0.2 * dTotal && dLight >= 0.2 * dTotal) return vLevels;
    std::vector<std::size_t> vOrder(n);
    for (std::size_t i = 0; i < n; ++i)
        vOrder[i] = i;
    std::stable_sort(vOrder.begin(), vOrder.end(),
                     [&](std::size_t a, std::size_t b) { return vTris[a].dMean < vTris[b].dMean; });
    double dSum = 0;
    for (std::size_t i : vOrder) {
        const double a = Area(vTris[i]);
        vLevels[i] = dSum + a / 2 < 0.4 * dTotal ? 0 : (dSum + a / 2 < 0.7 * dTotal ? 1 : 2);
        dSum += a;
    }
    return vLevels;
}

} // namespace

CVorticist::CVorticist() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CVorticist::Info() const {
    return INFO;
}

void CVorticist::Describe(CParamTable& t) {
    t.Colour("m_colDark", m_colDark, RGB(100, 50, 0)).Caption("Dark Color");
    t.Colour("m_colLight", m_colLight, RGB(200, 200, 255)).Caption("Light Color");
    t.Int("m_iNumTrigs", m_iNumTrigs, 12).Limits(5, 20).Caption("Number of Trigs");
    t.Real("m_Mix", m_Mix, 0.5).Limits(0, 1).Caption("Mix");
}

void CVorticist::AutoChoose(CHsvSelection& hsv, SIZE) {
    switch (RandomInt(0, 3)) {
    case 0:
        m_colDark = WobbleColor(RGB(100, 50, 0), 0.05);
        m_colLight = WobbleColor(RGB(200, 200, 255), 0.05);
        break;
    case 1: // black with ochre
        m_colDark = RGB(20, 18, 16);
        m_colLight = RGB(214, 160, 60);
        break;
    case 2: // navy with vermilion
        m_colDark = RGB(20, 30, 80);
        m_colLight = RGB(227, 66, 52);
        break;
    default: {
        m_colDark = CHsvSelection(RandomReal(0, 360), 0.6, 0.3).Colour();
        const CHsvSelection c(ContrastColour(m_colDark));
        m_colLight =
            CHsvSelection(c.Hue(), std::min(c.Sat(), 0.7), std::max(c.Val(), 0.8)).Colour();
        break;
    }
    }
    m_iNumTrigs = RandomInt(5, 20);
    m_Mix = RandomReal(0, 0.6);
    hsv.SetSmooth(2);
}

bool CVorticist::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int w = src.Width(), h = src.Height();
    const double W = dst.Width(), H = dst.Height();
    const int aa = ctx.GetAALevel();
    SetPercent(ctx.progress, 0, 10, 0, "vortex vortax vortin vortox");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    std::vector<std::uint8_t> vTone(pFF, pFF + std::size_t(w) * h);
    ReleaseForceFieldRam(pFF);
    std::uint8_t aStretch[256];
    ToneStretchTable(vTone.data(), vTone.size(), aStretch);
    for (std::uint8_t& v : vTone)
        v = aStretch[v];

    // The fan: blades from the vortex, each bent by the twist halfway to the
    // border, the wedges between them cut into triangles.
    const CPointF V{RandomReal(0.2, 0.8) * W, RandomReal(0.2, 0.8) * H};
    const double dTwist = RandomReal(-0.4, 0.4);
    const double dPhase = RandomReal(0, TWO_PI);
    const int N = std::clamp(m_iNumTrigs, 5, 20);
    struct CRay {
        CPointF m, e;
        double dOut; // angle of e seen from the vortex
    };
    std::vector<CRay> vRays(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) {
        const double a = dPhase + TWO_PI * (i + RandomReal(-0.3, 0.3)) / N;
        const CPointF b = BorderHit(V, a, W, H);
        CRay& r = vRays[std::size_t(i)];
        r.m = {(V.x + b.x) / 2, (V.y + b.y) / 2};
        r.e = BorderHit(r.m, a + dTwist, W, H);
        r.dOut = std::atan2(r.e.y - V.y, r.e.x - V.x);
    }
    const CPointF aCorners[4] = {{W, H}, {0, H}, {0, 0}, {W, 0}};
    std::vector<CTri> vTris;
    for (int i = 0; i < N; ++i) {
        const CRay& r0 = vRays[std::size_t(i)];
        const CRay& r1 = vRays[std::size_t((i + 1) % N)];
        CTri inner;
        inner.p[0] = V, inner.p[1] = r0.m, inner.p[2] = r1.m;
        if (Area(inner) > 1e-9) vTris.push_back(inner);
        // The outer part runs along the border between the two blade ends.
        double dSpan = r1.dOut - r0.dOut;
        while (dSpan <= 0)
            dSpan += TWO_PI;
        std::vector<std::pair<double, CPointF>> vCorners;
        for (const CPointF& c : aCorners) {
            double d = std::atan2(c.y - V.y, c.x - V.x) - r0.dOut;
            while (d <= 0)
                d += TWO_PI;
            if (d < dSpan) vCorners.push_back({d, c});
        }
        std::sort(vCorners.begin(), vCorners.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<CPointF> vOuter{r0.m, r0.e};
        for (const auto& c : vCorners)
            vOuter.push_back(c.second);
        vOuter.push_back(r1.e);
        vOuter.push_back(r1.m);
        Triangulate(vOuter, vTris);
    }

    // Split where the photo has detail: a bisector from the longest edge to
    // the opposite corner, until the planes are even or small.
    SetPercent(ctx.progress, 10, 40, 0, "triangle biangle bisector ");
    std::vector<gdi::CRowSpan> vSpans;
    for (CTri& t : vTris)
        Measure(t, aa, vTone.data(), src, vSpans);
    const double dMinArea = 0.015 * W * H;
    std::vector<CTri> vNext;
    for (int iPass = 0; iPass < 6; ++iPass) {
        vNext.clear();
        bool bSplit = false;
        for (const CTri& t : vTris) {
            if (t.dSd <= 30 || Area(t) <= dMinArea) {
                vNext.push_back(t);
                continue;
            }
            bSplit = true;
            const int e = LongestEdge(t);
            const CPointF a = t.p[e], b = t.p[(e + 1) % 3], c = t.p[(e + 2) % 3];
            const double f = RandomReal(0.4, 0.6);
            const CPointF m{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
            for (int k = 0; k < 2; ++k) {
                CTri child = t;
                child.p[0] = k == 0 ? a : m, child.p[1] = k == 0 ? m : b, child.p[2] = c;
                child.dParent = t.dMean, child.iSibling = k;
                Measure(child, aa, vTone.data(), src, vSpans);
                vNext.push_back(child);
            }
        }
        vTris.swap(vNext);
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 10, 40, (iPass + 1) * 100 / 6);
        if (!bSplit) break;
    }

    // Flat planes: the darks and lights in the two tone colours mixed with
    // the photo's own, the middle tones as dazzle stripes of both.
    const double dUnit = PercentOfDiagonal(1, dst.Size());
    const double dStripe = std::max(2.0 * aa, 0.9 * dUnit);
    CContour poly(3), slab;
    std::vector<POINT> vPts;
    auto fill = [&](const CContour& c, COLORREF col) {
        ContourSpans(c, dst.Height(), vSpans);
        dst.GetDC()->FillSpans(vSpans, col);
        ContourPoints(c, vPts);
        ctx.psOp.SetRGBColor(col);
        ctx.psOp.FillPolygon(vPts.data(), int(vPts.size()));
    };
    const double dMix = std::clamp(m_Mix, 0.0, 1.0);
    const std::vector<int> vLevels = ToneLevels(vTris);
    for (std::size_t i = 0; i < vTris.size(); ++i) {
        const CTri& t = vTris[i];
        for (int k = 0; k < 3; ++k)
            poly[std::size_t(k)] = t.p[k];
        const COLORREF pc = Saturated(t.rgb, 1.4);
        // Halves of a split that came out alike are told apart by value.
        double dShade = 1;
        if (t.dParent >= 0 && std::abs(t.dMean - t.dParent) < 0.05 * 255)
            dShade = t.iSibling ? 0.94 : 1.06;
        const COLORREF colDark = ScaleColour(MixColours(dMix, pc, m_colDark), dShade);
        const COLORREF colLight = ScaleColour(MixColours(dMix, pc, m_colLight), dShade);
        if (vLevels[i] == 0) {
            fill(poly, colDark);
        } else if (vLevels[i] == 2) {
            fill(poly, colLight);
        } else {
            const int e = LongestEdge(t);
            const CPointF a = t.p[e], b = t.p[(e + 1) % 3];
            const double len = std::max(1e-9, Dist(a, b));
            const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
            const double c0 = a.x * nx + a.y * ny;
            double lo = 1e30, hi = -1e30;
            for (const CPointF& p : t.p)
                lo = std::min(lo, p.x * nx + p.y * ny - c0),
                hi = std::max(hi, p.x * nx + p.y * ny - c0);
            for (int k = int(std::floor(lo / dStripe)); k * dStripe < hi; ++k) {
                ClipSlab(poly, nx, ny, c0 + k * dStripe, c0 + (k + 1) * dStripe, slab);
                if (slab.size() >= 3) fill(slab, (k & 1) ? colLight : colDark);
            }
        }
        if (i % 64 == 63) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 40, 90, int(i * 100 / vTris.size()));
        }
    }

    // Ruled edges, only the long ones, and compass arcs around the vortex.
    SetPercent(ctx.progress, 90, 100, 0, "compass ruler ");
    gdi::CDC* pDC = dst.GetDC();
    const gdi::CPen penOld = pDC->GetPen();
    const int iPen = std::max(aa, int(0.3 * dUnit + 0.5));
    const COLORREF colRule = MixColours(0.5, m_colDark, RGB(0, 0, 0));
    pDC->SelectPen(gdi::CPen{gdi::PS_SOLID, iPen, colRule});
    ctx.psOp.SetRGBColor(colRule);
    ctx.psOp.SetLineWidth(iPen);
    for (const CTri& t : vTris)
        for (int k = 0; k < 3; ++k) {
            const CPointF a = t.p[k], b = t.p[(k + 1) % 3];
            if (Dist(a, b) < 10 * dUnit) continue;
            const long x0 = std::lround(a.x), y0 = std::lround(a.y);
            const long x1 = std::lround(b.x), y1 = std::lround(b.y);
            pDC->MoveTo(int(x0), int(y0));
            pDC->LineTo(int(x1), int(y1));
            ctx.psOp.WriteLine(double(x0), double(y0), double(x1), double(y1));
        }
    pDC->SelectPen(gdi::CPen{gdi::PS_SOLID, iPen, m_colLight});
    ctx.psOp.SetRGBColor(m_colLight);
    const int nArcs = RandomInt(3, 6);
    for (int i = 0; i < nArcs; ++i) {
        const double r = RandomReal(0.1, 0.5) * 100 * dUnit;
        const double a0 = RandomReal(0, TWO_PI), dSweep = DegToRad(RandomReal(40, 160));
        const int nSteps = std::max(1, int(RadToDeg(dSweep) / 3));
        vPts.clear();
        for (int k = 0; k <= nSteps; ++k) {
            const double a = a0 + dSweep * k / nSteps;
            vPts.push_back(
                {int(std::lround(V.x + r * std::cos(a))), int(std::lround(V.y + r * std::sin(a)))});
        }
        pDC->Polyline(vPts.data(), int(vPts.size()));
        ctx.psOp.WritePolyline(vPts.data(), int(vPts.size()));
    }
    pDC->SelectPen(penOld);
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
