/*
 * Shared stroke helpers for the painting effects. CFlowField turns a byte field into a grid of
 * averaged structure-tensor blocks and answers orientation, strength and mean gradient at any
 * point by bilinear lookup. The span builders turn paths into per-row pixel spans; the Paint
 * functions fill those spans on the DC and, when a CPsOp is open, also write the stroke as vector
 * output. CGlowLayer collects strokes as a max-level mask and blurs it on demand. Many helpers
 * reuse thread_local scratch vectors, so each thread keeps its own buffers between calls.
 */
#include "StrokeKit.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/PsOp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Index of the first pixel whose centre lies at or right of x (or below y).
int FirstCentre(double x) {
    // ceil(x - 0.5) picks the first pixel whose centre x + 0.5 is not left of x: 3.2 gives 3, and
    // 3.6 gives 4. The clamp keeps the cast to int defined for huge or infinite inputs, such as
    // HUGE_VAL.
    return static_cast<int>(std::clamp(std::ceil(x - 0.5), -2.0e9, 2.0e9));
}

// Per block: the two doubled-angle components, the strength, and the mean gx and gy.
constexpr int FLOW_CHANNELS = 5;

} // namespace

CFlowField::CFlowField(const std::uint8_t* pFF, SIZE sz, int iBlock)
    : m_sz(sz), m_iBlock(std::max(1, iBlock)) {
    const int w = std::max<int>(1, sz.cx), h = std::max<int>(1, sz.cy);
    // Ceiling division: 1000 pixels in blocks of 16 gives 63 blocks, the last one partly filled.
    m_szBlocks = {(w + m_iBlock - 1) / m_iBlock, (h + m_iBlock - 1) / m_iBlock};
    const std::size_t nBlocks = std::size_t(m_szBlocks.cx) * m_szBlocks.cy;
    m_vMap.assign(nBlocks * FLOW_CHANNELS, 0.0f);
    // With no field the map stays all zero: Strength and Grad return 0 and Angle returns HALF_PI.
    if (!pFF || sz.cx <= 0 || sz.cy <= 0) return;
    // Sums per block: gx^2, gy^2, gx gy, gx, gy (the tensor in three of them).
    std::vector<double> vSums(nBlocks * 5, 0.0);
    auto at = [&](int x, int y) {
        // Clamping repeats the edge pixels, so border gradients use the nearest values.
        x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
        return int(pFF[std::size_t(y) * w + x]);
    };
    for (int y = 0; y < h; ++y) {
        const int by = y / m_iBlock;
        for (int x = 0; x < w; ++x) {
            const int a = at(x - 1, y - 1), b = at(x, y - 1), c = at(x + 1, y - 1);
            const int d = at(x - 1, y), f = at(x + 1, y);
            const int g = at(x - 1, y + 1), k = at(x, y + 1), l = at(x + 1, y + 1);
            // Sobel divided by 8, so a ramp rising by 1 per pixel gives gx exactly 1.
            const double gx = ((c + 2 * f + l) - (a + 2 * d + g)) / 8.0;
            const double gy = ((g + 2 * k + l) - (a + 2 * b + c)) / 8.0;
            double* s = &vSums[(std::size_t(by) * m_szBlocks.cx + x / m_iBlock) * 5];
            s[0] += gx * gx, s[1] += gy * gy, s[2] += gx * gy, s[3] += gx, s[4] += gy;
        }
    }
    const double dArea = double(m_iBlock) * m_iBlock;
    for (std::size_t i = 0; i < nBlocks; ++i) {
        const double* s = &vSums[i * 5];
        float* m = &m_vMap[i * FLOW_CHANNELS];
        // The doubled-angle vector (j11 - j22, 2 j12): its atan2 is twice the dominant gradient
        // angle, which lets opposite gradients add instead of cancelling.
        m[0] = float((s[0] - s[1]) / dArea);
        m[1] = float(2 * s[2] / dArea);
        m[2] = 0.0f;
        m[3] = float(s[3] / dArea);
        m[4] = float(s[4] / dArea);
        const double j11 = s[0] / dArea, j22 = s[1] / dArea, j12 = s[2] / dArea;
        const double e = 0.5 * (j11 - j22);
        // The square root of the tensor's larger eigenvalue, (j11 + j22)/2 + sqrt(e^2 + j12^2),
        // which is in gradient-magnitude units.
        m[2] = float(std::sqrt(std::max(0.0, 0.5 * (j11 + j22) + std::sqrt(e * e + j12 * j12))));
    }
    // Smoothing over the neighbouring blocks carries a direction into flat
    // areas and steadies it on noise.
    BoxBlur(m_vMap.data(), m_szBlocks, FLOW_CHANNELS, 1, 2);
    std::vector<float> vStrength(nBlocks);
    for (std::size_t i = 0; i < nBlocks; ++i)
        vStrength[i] = m_vMap[i * FLOW_CHANNELS + 2];
    // nBlocks is at least 1, since w and h are at least 1. With 100 blocks k95 is 95, so strengths
    // are normalised to the 95th percentile and the top 5 % saturate at 1.
    const std::size_t k95 = std::min(nBlocks - 1, nBlocks * 95 / 100);
    std::nth_element(vStrength.begin(), vStrength.begin() + k95, vStrength.end());
    // A near-zero percentile, as on a flat image, falls back to 1 to avoid dividing by almost
    // nothing.
    const float fNorm = vStrength[k95] > 1e-6f ? vStrength[k95] : 1.0f;
    for (std::size_t i = 0; i < nBlocks; ++i) {
        float& v = m_vMap[i * FLOW_CHANNELS + 2];
        v = std::min(1.0f, v / fNorm);
    }
}

double CFlowField::Angle(double x, double y) const {
    // Moves from pixel to block coordinates so that block centres line up with samples; with
    // blocks of 16, pixel 7 maps to about -0.03.
    const double bx = (x + 0.5) / m_iBlock - 0.5, by = (y + 0.5) / m_iBlock - 0.5;
    const double c = MapBilinear(m_vMap.data(), m_szBlocks, FLOW_CHANNELS, 0, bx, by);
    const double s = MapBilinear(m_vMap.data(), m_szBlocks, FLOW_CHANNELS, 1, bx, by);
    // Half the doubled angle is the gradient's direction; the isophote runs
    // across it.
    double a = 0.5 * std::atan2(s, c) + HALF_PI;
    // The result lies in (-HALF_PI, HALF_PI]. A purely horizontal gradient gives HALF_PI, a
    // vertical isophote.
    if (a > HALF_PI) a -= PI;
    return a;
}

double CFlowField::Strength(double x, double y) const {
    const double bx = (x + 0.5) / m_iBlock - 0.5, by = (y + 0.5) / m_iBlock - 0.5;
    return MapBilinear(m_vMap.data(), m_szBlocks, FLOW_CHANNELS, 2, bx, by);
}

// These channels keep their sign, so unlike Angle they tell which side is brighter.
void CFlowField::Grad(double x, double y, double& gx, double& gy) const {
    const double bx = (x + 0.5) / m_iBlock - 0.5, by = (y + 0.5) / m_iBlock - 0.5;
    gx = MapBilinear(m_vMap.data(), m_szBlocks, FLOW_CHANNELS, 3, bx, by);
    gy = MapBilinear(m_vMap.data(), m_szBlocks, FLOW_CHANNELS, 4, bx, by);
}

// Tries up to iMaxTries random pixels, at least one, and keeps the first whose weight is at least
// a draw from 0 to 254. Weight 255 always passes and weight 0 passes only on a draw of 0. Edge
// mode weighs by flow strength, or takes the first pixel when there is no flow. The other modes
// weigh by brightness or by its inverse, using pFF with row stride sz.cx. If every try fails, the
// last pixel tried is returned.
POINT PickByField(const std::uint8_t* pFF, SIZE sz, EPick eMode, int iMaxTries,
                  const CFlowField* pFlow) {
    POINT pt{0, 0};
    if (sz.cx <= 0 || sz.cy <= 0) return pt;
    for (int i = 0; i < std::max(1, iMaxTries); ++i) {
        pt.x = RandomInt(0, sz.cx - 1);
        pt.y = RandomInt(0, sz.cy - 1);
        int iWeight = 255;
        if (eMode == EPick::Edge)
            iWeight = pFlow ? int(255 * pFlow->Strength(pt.x, pt.y)) : 255;
        else if (pFF) {
            const int v = pFF[std::size_t(pt.y) * sz.cx + pt.x];
            iWeight = eMode == EPick::Bright ? v : 255 - v;
        }
        if (iWeight >= RandomInt(0, 254)) break;
    }
    return pt;
}

namespace {

// The row cuts of the convex hull of two discs: per row one interval, the
// union of the cuts of both discs and of the quadrilateral between their
// outer tangent points.
void AppendHullSpans(double x0, double y0, double r0, double x1, double y1, double r1, int yMin,
                     int yMax, std::vector<gdi::CRowSpan>& vOut) {
    const double dx = x1 - x0, dy = y1 - y0, d = std::sqrt(dx * dx + dy * dy);
    // A degenerate capsule of the larger disc covers the containing case.
    if (d <= std::fabs(r0 - r1) + 1e-9) {
        // One disc holds the other.
        const bool bFirst = r0 >= r1;
        AppendCapsuleSpans(bFirst ? x0 : x1, bFirst ? y0 : y1, bFirst ? x0 : x1, bFirst ? y0 : y1,
                           bFirst ? r0 : r1, yMin, yMax, vOut);
        return;
    }
    // Near-equal radii would make the tangent geometry redundant, so a capsule of the mean radius
    // is used instead.
    if (std::fabs(r0 - r1) < 1e-3) {
        AppendCapsuleSpans(x0, y0, x1, y1, 0.5 * (r0 + r1), yMin, yMax, vOut);
        return;
    }
    const double ux = dx / d, uy = dy / d;
    // sa is the sine of the angle between the outer tangents and the centre line; the normals are
    // the centre direction turned by that angle either way.
    const double sa = (r0 - r1) / d, ca = std::sqrt(std::max(0.0, 1 - sa * sa));
    // The unit normals of the two outer tangents.
    const double n1x = ux * sa - uy * ca, n1y = uy * sa + ux * ca;
    const double n2x = ux * sa + uy * ca, n2y = uy * sa - ux * ca;
    // The four tangent points, in order around the quadrilateral between the discs.
    const double qx[4] = {x0 + r0 * n1x, x1 + r1 * n1x, x1 + r1 * n2x, x0 + r0 * n2x};
    const double qy[4] = {y0 + r0 * n1y, y1 + r1 * n1y, y1 + r1 * n2y, y0 + r0 * n2y};
    // Rows span the top of the higher disc to the bottom of the lower one, clipped to [yMin,
    // yMax).
    const int yFirst = std::max(FirstCentre(std::min(y0 - r0, y1 - r1)), yMin);
    const int yEnd = std::min(FirstCentre(std::max(y0 + r0, y1 + r1)), yMax);
    for (int y = yFirst; y < yEnd; ++y) {
        const double yc = y + 0.5;
        double dLo = HUGE_VAL, dHi = -HUGE_VAL;
        auto disc = [&](double cx, double cy, double r) {
            const double e = yc - cy;
            if (std::fabs(e) > r) return;
            const double s = std::sqrt(r * r - e * e);
            dLo = std::min(dLo, cx - s), dHi = std::max(dHi, cx + s);
        };
        disc(x0, y0, r0);
        disc(x1, y1, r1);
        // Only quadrilateral edges that cross the row centre contribute; horizontal edges are
        // skipped to avoid dividing by zero.
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) & 3;
            const double ya = qy[i], yb = qy[j];
            if ((ya - yc) * (yb - yc) > 0 || ya == yb) continue;
            const double x = qx[i] + (yc - ya) * (qx[j] - qx[i]) / (yb - ya);
            dLo = std::min(dLo, x), dHi = std::max(dHi, x);
        }
        if (dLo > dHi) continue;
        // End-exclusive span of the pixels whose centres lie in [dLo, dHi]: 2.3 to 5.6 gives
        // pixels 2 to 5, as {y, 2, 6}.
        const int a = FirstCentre(dLo), b = FirstCentre(dHi);
        if (a < b) vOut.push_back({y, a, b});
    }
}

// The width at each point of the path, by its length from the start.
void WidthsAlong(const gdi::CPointF* pPath, int n, double w0, double w1,
                 std::vector<double>& vOut) {
    // Widths are linear in arc length and floored at 0. Lengths 3 and 1 with w0 4 and w1 0 give 4,
    // 1 and 0. A zero-length path gets w0 throughout.
    vOut.resize(std::size_t(n));
    double dTotal = 0;
    for (int i = 1; i < n; ++i)
        dTotal += std::hypot(pPath[i].x - pPath[i - 1].x, pPath[i].y - pPath[i - 1].y);
    double s = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) s += std::hypot(pPath[i].x - pPath[i - 1].x, pPath[i].y - pPath[i - 1].y);
        const double t = dTotal > 0 ? s / dTotal : 0.0;
        vOut[std::size_t(i)] = std::max(0.0, w0 + (w1 - w0) * t);
    }
}

} // namespace

// One hull per segment between consecutive discs. Overlapping spans from neighbouring segments are
// left unmerged.
void AppendTaperedSpans(const gdi::CPointF* pPath, int n, double w0, double w1, int yMin, int yMax,
                        std::vector<gdi::CRowSpan>& vOut) {
    if (n <= 0) return;
    thread_local std::vector<double> vWidths;
    WidthsAlong(pPath, n, w0, w1, vWidths);
    if (n == 1) {
        AppendCapsuleSpans(pPath[0].x, pPath[0].y, pPath[0].x, pPath[0].y, w0 / 2, yMin, yMax,
                           vOut);
        return;
    }
    for (int i = 0; i + 1 < n; ++i)
        AppendHullSpans(pPath[i].x, pPath[i].y, vWidths[std::size_t(i)] / 2, pPath[i + 1].x,
                        pPath[i + 1].y, vWidths[std::size_t(i) + 1] / 2, yMin, yMax, vOut);
}

// Builds a closed polygon: the left offsets forward, points on a half circle at the last point,
// the right offsets back, then points on a half circle at the first point. Offsets use each
// point's half width along its averaged normal.
void TaperedOutline(const gdi::CPointF* pPath, int n, double w0, double w1,
                    std::vector<gdi::CPointF>& vOut) {
    vOut.clear();
    if (n <= 0) return;
    thread_local std::vector<double> vWidths;
    WidthsAlong(pPath, n, w0, w1, vWidths);
    thread_local std::vector<gdi::CPointF> vNormals;
    vNormals.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // The mean of the neighbouring segments' normals.
        double nx = 0, ny = 0;
        for (int j : {i - 1, i}) {
            if (j < 0 || j + 1 >= n) continue;
            const double dx = pPath[j + 1].x - pPath[j].x, dy = pPath[j + 1].y - pPath[j].y;
            const double l = std::hypot(dx, dy);
            // (-dy, dx)/l is the segment's left normal. A point with no usable segment falls back
            // to (0, 1).
            if (l > 0) nx += -dy / l, ny += dx / l;
        }
        const double l = std::hypot(nx, ny);
        vNormals[std::size_t(i)] = l > 0 ? gdi::CPointF{nx / l, ny / l} : gdi::CPointF{0, 1};
    }
    auto cap = [&](int i, double a0) {
        const double r = vWidths[std::size_t(i)] / 2;
        // The number of points grows with the radius, from 2 to 10 steps, and k - 1 are written: a
        // radius of 0.4 adds one point.
        const int k = std::clamp(int(std::ceil(r)), 2, 10);
        for (int j = 1; j < k; ++j) {
            const double a = a0 + PI * j / k;
            vOut.push_back({pPath[i].x + r * std::cos(a), pPath[i].y + r * std::sin(a)});
        }
    };
    for (int i = 0; i < n; ++i) {
        const double h = vWidths[std::size_t(i)] / 2;
        vOut.push_back({pPath[i].x + h * vNormals[std::size_t(i)].x,
                        pPath[i].y + h * vNormals[std::size_t(i)].y});
    }
    cap(n - 1, std::atan2(vNormals[std::size_t(n) - 1].y, vNormals[std::size_t(n) - 1].x));
    for (int i = n - 1; i >= 0; --i) {
        const double h = vWidths[std::size_t(i)] / 2;
        vOut.push_back({pPath[i].x - h * vNormals[std::size_t(i)].x,
                        pPath[i].y - h * vNormals[std::size_t(i)].y});
    }
    cap(0, std::atan2(-vNormals[0].y, -vNormals[0].x));
}

void PaintTaperedStroke(CDADC& dst, const gdi::CPointF* pPath, int n, double w0, double w1,
                        COLORREF col, CPsOp* pPsOp) {
    if (n <= 0) return;
    thread_local std::vector<gdi::CRowSpan> vSpans;
    vSpans.clear();
    AppendTaperedSpans(pPath, n, w0, w1, 0, dst.Height(), vSpans);
    dst.GetDC()->FillSpans(vSpans, col);
    // The raster fill always happens; the outline is computed and written only when a PostScript
    // operation is open.
    if (!pPsOp || !pPsOp->IsOpen()) return;
    thread_local std::vector<gdi::CPointF> vOutline;
    thread_local std::vector<POINT> vPoints;
    TaperedOutline(pPath, n, w0, w1, vOutline);
    ContourPoints(vOutline, vPoints);
    pPsOp->SetRGBColor(col);
    pPsOp->FillPolygon(vPoints.data(), int(vPoints.size()));
}

// Sorts by row, then by start, drops empty spans, and joins overlapping or touching ones in place:
// {y, 2, 5} and {y, 5, 8} become {y, 2, 8}.
void MergeRowSpans(std::vector<gdi::CRowSpan>& v) {
    std::sort(v.begin(), v.end(), [](const gdi::CRowSpan& a, const gdi::CRowSpan& b) {
        return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
    });
    std::size_t n = 0;
    for (const gdi::CRowSpan& s : v) {
        if (s.x1 <= s.x0) continue;
        if (n > 0 && v[n - 1].y == s.y && s.x0 <= v[n - 1].x1)
            v[n - 1].x1 = std::max(v[n - 1].x1, s.x1);
        else
            v[n++] = s;
    }
    v.resize(n);
}

void PaintPolyline(CDADC& dst, const gdi::CPointF* pPath, int n, double dWidth, COLORREF col,
                   CPsOp* pPsOp, int iAlpha) {
    if (n <= 0) return;
    thread_local std::vector<gdi::CRowSpan> vSpans;
    vSpans.clear();
    const double h = dWidth / 2;
    if (n == 1)
        AppendCapsuleSpans(pPath[0].x, pPath[0].y, pPath[0].x, pPath[0].y, h, 0, dst.Height(),
                           vSpans);
    for (int i = 0; i + 1 < n; ++i)
        AppendCapsuleSpans(pPath[i].x, pPath[i].y, pPath[i + 1].x, pPath[i + 1].y, h, 0,
                           dst.Height(), vSpans);
    // Opaque strokes fill the raw, overlapping spans directly. Translucent ones are merged first,
    // so pixels under two capsules are blended once.
    if (iAlpha >= 255) {
        dst.GetDC()->FillSpans(vSpans, col);
    } else {
        MergeRowSpans(vSpans);
        BlendSpans(dst, vSpans, col, iAlpha);
    }
    if (!pPsOp || !pPsOp->IsOpen()) return;
    thread_local std::vector<POINT> vPoints;
    vPoints.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        vPoints[std::size_t(i)] = {static_cast<std::int32_t>(std::lround(pPath[i].x)),
                                   static_cast<std::int32_t>(std::lround(pPath[i].y))};
    // A single point is doubled so the written polyline has two vertices.
    if (n == 1) vPoints.push_back(vPoints[0]);
    pPsOp->WritePolyline(vPoints.data(), int(vPoints.size()));
}

// Negative sizes become 0, which leaves the map empty and makes AddStroke do nothing.
CGlowLayer::CGlowLayer(SIZE sz)
    : m_sz{std::max(0, int(sz.cx)), std::max(0, int(sz.cy))},
      m_vMap(std::size_t(m_sz.cx) * m_sz.cy, 0) {}

void CGlowLayer::AddStroke(const gdi::CPointF* pPath, int n, double dWidth, int iLevel) {
    if (n <= 0 || m_vMap.empty()) return;
    const std::uint8_t uLevel = static_cast<std::uint8_t>(std::clamp(iLevel, 0, 255));
    m_vSpans.clear();
    // The half width is at least 0.5, so even hairline strokes mark pixels.
    const double h = std::max(0.5, dWidth / 2);
    if (n == 1)
        AppendCapsuleSpans(pPath[0].x, pPath[0].y, pPath[0].x, pPath[0].y, h, 0, m_sz.cy, m_vSpans);
    for (int i = 0; i + 1 < n; ++i)
        AppendCapsuleSpans(pPath[i].x, pPath[i].y, pPath[i + 1].x, pPath[i + 1].y, h, 0, m_sz.cy,
                           m_vSpans);
    // Rows are already limited to the map by the capsule bounds; columns are clipped here. Taking
    // the max means overlapping strokes keep the brightest level instead of adding up.
    for (const gdi::CRowSpan& s : m_vSpans) {
        const int x0 = std::max(0, s.x0), x1 = std::min<int>(m_sz.cx, s.x1);
        std::uint8_t* p = m_vMap.data() + std::size_t(s.y) * m_sz.cx;
        for (int x = x0; x < x1; ++x)
            p[x] = std::max(p[x], uLevel);
    }
}

// Returns a member buffer that the next call overwrites; the radius is at least 1.
const std::vector<float>& CGlowLayer::Blurred(int iRadius) {
    m_vBlur.assign(m_vMap.begin(), m_vMap.end());
    BoxBlur(m_vBlur.data(), m_sz, 1, std::max(1, iRadius), 3);
    return m_vBlur;
}

// Each pass keeps both ends and replaces every segment by its quarter and three-quarter points, so
// n points become 2n; 3 points become 6. Paths of two points or fewer are left as they are.
void Chaikin(std::vector<gdi::CPointF>& vPath, int iPasses) {
    thread_local std::vector<gdi::CPointF> vTmp;
    for (int p = 0; p < iPasses && vPath.size() > 2; ++p) {
        vTmp.clear();
        vTmp.push_back(vPath.front());
        for (std::size_t i = 0; i + 1 < vPath.size(); ++i) {
            const gdi::CPointF a = vPath[i], b = vPath[i + 1];
            vTmp.push_back({0.75 * a.x + 0.25 * b.x, 0.75 * a.y + 0.25 * b.y});
            vTmp.push_back({0.25 * a.x + 0.75 * b.x, 0.25 * a.y + 0.75 * b.y});
        }
        vTmp.push_back(vPath.back());
        vPath.swap(vTmp);
    }
}

// Only a plain one-colour background is adjusted. If col1 is within 60 of any ink, col2 is used,
// or the mix of both if col2 clashes too. With no inks, nothing clashes.
CBkg ResolvePaper(const CBkg& bkg, const COLORREF* pInks, int nInks) {
    if (bkg.m_bImage || bkg.m_iGeom != 0) return bkg;
    auto clashes = [&](COLORREF c) {
        for (int i = 0; i < nInks; ++i)
            if (ColourDistance(c, pInks[i]) <= 60) return true;
        return false;
    };
    CBkg out = bkg;
    if (!clashes(bkg.m_col1)) return out;
    out.m_col1 = clashes(bkg.m_col2) ? MixColours(0.5, bkg.m_col1, bkg.m_col2) : bkg.m_col2;
    return out;
}

// An image background writes nothing. Otherwise one full-page rectangle gets col1, or the midpoint
// of both colours when m_iGeom is not 0.
void WriteVectorBackground(CPsOp& ps, const CBkg& bkg, SIZE sz) {
    if (bkg.m_bImage) return;
    const COLORREF col = bkg.m_iGeom == 0 ? bkg.m_col1 : MixColours(0.5, bkg.m_col1, bkg.m_col2);
    ps.FillRect(POINT{0, 0}, POINT{sz.cx, sz.cy}, col);
}
