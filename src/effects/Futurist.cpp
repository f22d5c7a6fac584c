#include "Futurist.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "engine/ParamGroups.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Thinking....", "Painting....", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {242, "Futurist Settings", STATUS_TEXTS, STAGE_TEXTS};

struct CShard {
    CRealPoint p;
    double d; // distance from the focus
};

// The busiest spot of the middle of the picture: of 40 samples there, the one
// whose smoothed edge energy is largest (a subject has more detail than its
// ground; the brightest spot would often be a specular highlight).
POINT FindFocus(const CFlowField& flow, SIZE sz) {
    // The energy on a coarse grid is enough under a blur of 8 % of the diagonal.
    const int g = std::max(1, int(Diagonal(sz) / 300));
    const SIZE szG{(sz.cx + g - 1) / g, (sz.cy + g - 1) / g};
    std::vector<float> vS(std::size_t(szG.cx) * szG.cy);
    for (int y = 0; y < szG.cy; ++y)
        for (int x = 0; x < szG.cx; ++x)
            vS[std::size_t(y) * szG.cx + x] = float(flow.Strength(x * g, y * g));
    BoxBlur(vS.data(), szG, 1, std::max(1, int(0.08 * Diagonal(sz) / g)), 2);
    POINT best{sz.cx / 2, sz.cy / 2};
    float fBest = -1;
    for (int i = 0; i < 40; ++i) {
        const int x = RandomInt(sz.cx / 5, sz.cx - 1 - sz.cx / 5);
        const int y = RandomInt(sz.cy / 5, sz.cy - 1 - sz.cy / 5);
        const float f = vS[std::size_t(y / g) * szG.cx + x / g];
        if (f > fBest) fBest = f, best = {x, y};
    }
    return best;
}

} // namespace

CFuturist::CFuturist() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFuturist::Info() const {
    return INFO;
}

void CFuturist::Describe(CParamTable& t) {
    t.Real("m_ColFreedom", m_ColFreedom, 0.25).Limits(0, 0.5).Caption("Color Freedom");
    t.Real("m_FeatureSize", m_FeatureSize, 5.5).Limits(1, 10).Caption("Feature Size");
    t.Real("m_Triangles", m_Triangles, 0.5).Limits(0, 1).Caption("Triangles");
}

void CFuturist::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_ColFreedom = RandomReal(0.05, 0.4);
    m_FeatureSize = RandomReal(2, 8);
    m_Triangles = RandomReal(0, 1);
    hsv.SetSmooth(3);
}

COLORREF FuturistColour(COLORREF c) {
    const CHsvSelection hsv(c);
    return CHsvSelection(hsv.Hue(), std::min(1.3 * hsv.Sat(), 1.0), std::sin(hsv.Val() * HALF_PI))
        .Colour();
}

bool CFuturist::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();
    const int aa = ctx.GetAALevel();
    SetPercent(ctx.progress, 0, 10, 0, "Thinking....");
    // The photo shows, crisp, at the focus and in the chinks between shards;
    // the vector page keeps only the shards on white.
    CBkg photo;
    photo.m_bImage = true;
    DrawBackground(dst, src, photo, ctx.progress);
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    const CFlowField flow(pFF, src.Size(), 6);
    ReleaseForceFieldRam(pFF);
    // A dark or pale photo still gives shards of every value: each colour's
    // value goes halfway to where the photo's tone spread puts it.
    std::uint8_t aStretch[256];
    {
        std::vector<std::uint8_t> vVal(std::size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* p = src.Row(y);
            for (int x = 0; x < w; ++x, p += 3)
                vVal[std::size_t(y) * w + x] = std::max({p[0], p[1], p[2]});
        }
        ToneStretchTable(vVal.data(), vVal.size(), aStretch);
    }
    auto Lifted = [&](COLORREF c) {
        const int v = std::max({GetRValue(c), GetGValue(c), GetBValue(c)});
        if (v == 0) return RGB(aStretch[0] / 2, aStretch[0] / 2, aStretch[0] / 2);
        return ScaleColour(c, (v + aStretch[v]) / (2.0 * v));
    };
    const POINT ptFocus = FindFocus(flow, src.Size());
    const CRealPoint Q{ptFocus.x * aa + aa / 2.0, ptFocus.y * aa + aa / 2.0};
    const double dTheta0 = RandomReal(0, TWO_PI);
    const double dQ = std::max({std::hypot(Q.x, Q.y), std::hypot(W - Q.x, Q.y),
                                std::hypot(Q.x, H - Q.y), std::hypot(W - Q.x, H - Q.y)});
    if (ctx.AbortRequested()) return false;

    // Shards on an even scatter, painted from the edges in, so the short ones
    // near the focus lie on top.
    const double dFeature = std::max(2.0 * aa, PercentOfDiagonal(m_FeatureSize, dst.Size()));
    const int n = std::clamp(int(2.2 * double(W) * H / (dFeature * dFeature)), 200, 20000);
    CJitterGrid grid(dst.Size(), n);
    std::vector<CShard> vShards;
    vShards.reserve(std::size_t(grid.Count()));
    for (CRealPoint p; grid.Next(p);) {
        const double d = std::hypot(p.x - Q.x, p.y - Q.y);
        if (d >= 0.18 * dQ) vShards.push_back({p, d});
    }
    std::stable_sort(vShards.begin(), vShards.end(),
                     [](const CShard& a, const CShard& b) { return a.d > b.d; });

    SetPercent(ctx.progress, 10, 100, 0, "Painting....");
    const double dSlant = DegToRad(20);
    COLORREF colDarkest = RGB(255, 255, 255);
    gdi::CContour poly;
    std::vector<POINT> vPts;
    for (std::size_t i = 0; i < vShards.size(); ++i) {
        const CRealPoint P = vShards[i].p;
        // Along the lines of force: outward from the focus, drawn towards one
        // common motion.
        const double dRadial = std::atan2(P.y - Q.y, P.x - Q.x);
        // The common motion leans the shards without ever turning them back
        // across the crisp centre.
        const double dW0 = RandomReal(0.2, 0.6) * (0.5 + 0.5 * std::cos(dTheta0 - dRadial));
        const double vx = (1 - dW0) * std::cos(dRadial) + dW0 * std::cos(dTheta0);
        const double vy = (1 - dW0) * std::sin(dRadial) + dW0 * std::sin(dTheta0);
        const double dAlpha = std::atan2(vy, vx) + RandomReal(-0.12, 0.12);
        const double dLen = dFeature * RandomReal(1, 3) * (0.2 + 1.2 * vShards[i].d / dQ);
        const double dWidth = dLen * RandomReal(0.25, 0.5);
        const double ux = std::cos(dAlpha), uy = std::sin(dAlpha);
        poly.clear();
        if (RandomReal(0, 1) < m_Triangles) {
            // A wedge from its base at P to a point along the axis.
            poly.push_back({P.x - uy * dWidth / 2, P.y + ux * dWidth / 2});
            poly.push_back({P.x + uy * dWidth / 2, P.y - ux * dWidth / 2});
            poly.push_back({P.x + ux * dLen, P.y + uy * dLen});
        } else {
            // A parallelogram whose ends lean 20 degrees off square.
            const double nx = -std::sin(dAlpha + dSlant), ny = std::cos(dAlpha + dSlant);
            const double hx = nx * dWidth / 2, hy = ny * dWidth / 2;
            poly.push_back({P.x - hx, P.y - hy});
            poly.push_back({P.x + hx, P.y + hy});
            poly.push_back({P.x + hx + ux * dLen, P.y + hy + uy * dLen});
            poly.push_back({P.x - hx + ux * dLen, P.y - hy + uy * dLen});
        }
        const int sx = std::clamp(int(P.x / aa), 0, w - 1),
                  sy = std::clamp(int(P.y / aa), 0, h - 1);
        const std::uint8_t* ps = src.Row(sy) + std::size_t(sx) * 3;
        const COLORREF col =
            WobbleColor(FuturistColour(Lifted(RGB(ps[2], ps[1], ps[0]))), m_ColFreedom / 2);
        if (Luma(col) < Luma(colDarkest)) colDarkest = col;
        // Graded along its length as if in motion: dark shards pale, light
        // shards deepen towards the tip.
        const COLORREF colTip =
            MixColours(0.35, Luma(col) < 128 ? RGB(255, 255, 255) : RGB(0, 0, 0), col);
        const int r0 = GetRValue(col), g0 = GetGValue(col), b0 = GetBValue(col);
        const int dr = GetRValue(colTip) - r0, dg = GetGValue(colTip) - g0,
                  db = GetBValue(colTip) - b0;
        const double kx = ux / dLen, ky = uy / dLen;
        FillPolygonShaded(
            dst, poly,
            [&](int X, int Y) {
                const double t = std::clamp((X + 0.5 - P.x) * kx + (Y + 0.5 - P.y) * ky, 0.0, 1.0);
                return RGB(r0 + int(dr * t), g0 + int(dg * t), b0 + int(db * t));
            },
            1.0);
        ContourPoints(poly, vPts);
        ctx.psOp.SetRGBColor(col);
        ctx.psOp.FillPolygon(vPts.data(), int(vPts.size()));
        if (i % 64 == 63) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 10, 100, int(i * 90 / vShards.size()));
        }
    }

    // Lines of force from near the focus outwards, crossing the crisp centre.
    const double dUnit = PercentOfDiagonal(1, dst.Size());
    const int iPen = std::max(aa, int(0.2 * dUnit + 0.5));
    const COLORREF colLine = ScaleColour(colDarkest, 0.5);
    gdi::CDC* pDC = dst.GetDC();
    const gdi::CPen penOld = pDC->GetPen();
    pDC->SelectPen(gdi::CPen{gdi::PS_SOLID, iPen, colLine});
    ctx.psOp.SetRGBColor(colLine);
    ctx.psOp.SetLineWidth(iPen);
    const double dDiag = 100 * dUnit;
    for (int i = 0; i < 12; ++i) {
        const double a = RandomReal(0, TWO_PI);
        const double r1 = RandomReal(0.4, 1) * dDiag, r0 = 0.12 * dDiag;
        const double x0 = Q.x + std::cos(a) * r0, y0 = Q.y + std::sin(a) * r0;
        const double x1 = Q.x + std::cos(a) * r1, y1 = Q.y + std::sin(a) * r1;
        pDC->MoveTo(int(std::lround(x0)), int(std::lround(y0)));
        pDC->LineTo(int(std::lround(x1)), int(std::lround(y1)));
        ctx.psOp.WriteLine(std::lround(x0), std::lround(y0), std::lround(x1), std::lround(y1));
    }
    pDC->SelectPen(penOld);
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
