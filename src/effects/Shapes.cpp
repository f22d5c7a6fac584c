/*
 * Provides shared geometry and raster helpers for effects. Polygon builders place local along and
 * across coordinates through Place and return gdi contours. ClipContour trims a contour to a
 * rectangle, ContourSpans rasterises it into row spans, and BlendSpans paints those spans into a
 * destination. Other helpers copy, blur and stretch force-field bytes, trace one level line of a
 * byte map, and pick random points uniformly, on a jittered grid or without disc overlap.
 * TraceLevelLines registers its collecting mode once per process, and ContourSpans reuses a
 * per-thread buffer.
 */
#include "Shapes.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/Geometry.h"
#include "engine/HsvSelection.h"
#include "gdi/Dc.h"

#include <cmath>
#include <mutex>

// Spans on rows outside the picture are skipped and x is clipped to 0 up to W, with x1 exclusive.
// Full alpha in Over mode writes blue, green, red directly; other cases go through BlendPixel;
// alpha 0 or below leaves dst untouched.
void BlendSpans(CDADC& dst, const std::vector<gdi::CRowSpan>& vSpans, COLORREF col, int iAlpha,
                EBlend eMode) {
    if (iAlpha <= 0) return;
    const std::uint8_t b = GetBValue(col), g = GetGValue(col), r = GetRValue(col);
    const int W = dst.Width(), H = dst.Height();
    for (const gdi::CRowSpan& s : vSpans) {
        if (s.y < 0 || s.y >= H) continue;
        const int x0 = std::max(0, int(s.x0)), x1 = std::min(W, int(s.x1));
        if (x0 >= x1) continue;
        std::uint8_t* p = dst.Row(s.y) + std::size_t(x0) * 3;
        if (iAlpha >= 255 && eMode == EBlend::Over) {
            for (int x = x0; x < x1; ++x, p += 3)
                p[0] = b, p[1] = g, p[2] = r;
        } else {
            for (int x = x0; x < x1; ++x, p += 3)
                BlendPixel(p, b, g, r, iAlpha, eMode);
        }
    }
}

// Copies width times height bytes of the field into the caller's vector and releases the field at
// once. On failure it returns false and leaves vOut unchanged.
bool CopyForceField(const CDADC& src, const CHsvSelection& hsv, CRenderContext* pProgress,
                    std::vector<std::uint8_t>& vOut) {
    std::uint8_t* pFF = CreateForceField(&src, hsv, pProgress);
    if (!pFF) return false;
    vOut.assign(pFF, pFF + std::size_t(src.Width()) * std::size_t(src.Height()));
    ReleaseForceFieldRam(pFF);
    return true;
}

// One-channel blur of a byte field into floats, iPasses passes at radius iRadius.
std::vector<float> BlurredField(const std::vector<std::uint8_t>& vField, SIZE sz, int iRadius,
                                int iPasses) {
    std::vector<float> v(vField.begin(), vField.end());
    BoxBlur(v.data(), sz, 1, iRadius, iPasses);
    // Running sums leave rounding dust just outside 0..255 (a power of -1e-6 is NaN).
    for (float& f : v)
        f = std::clamp(f, 0.0f, 255.0f);
    return v;
}

// ToneStretchTable builds a 256-entry table from the field's own values, then every byte is mapped
// through it in place.
void StretchField(std::vector<std::uint8_t>& vField) {
    std::uint8_t table[256];
    ToneStretchTable(vField.data(), vField.size(), table);
    for (std::uint8_t& v : vField)
        v = table[v];
}

namespace {

// The tracer hands lines to a drawing routine by number: this one collects
// them, under a number no effect type uses.
constexpr int COLLECT_MODE = 100062;

// pLines receives kept lines; lines with fewer than iMinPoints points are dropped.
struct CCollect {
    std::vector<std::vector<CRealPoint>>* pLines;
    int iMinPoints;
};

// The level argument is unused. With no mode data nothing is kept; otherwise each long enough line
// is copied as a new vector.
void CollectLine(const CContourRequest& req, double, const CRealPoint* pPts, int nPts) {
    const auto* pCollect = static_cast<const CCollect*>(req.pModeData);
    if (pCollect && nPts >= pCollect->iMinPoints) pCollect->pLines->emplace_back(pPts, pPts + nPts);
}

} // namespace

// Output is cleared first; levels outside 1 to 255 return no lines. call_once registers the
// collecting mode exactly once even with several threads.
void TraceLevelLines(const std::uint8_t* pMap, SIZE sz, int iLevel, int iMinPoints,
                     CRenderContext* pProgress, int iLow, int iHigh,
                     std::vector<std::vector<CRealPoint>>& vLines) {
    vLines.clear();
    if (iLevel <= 0 || iLevel > 255) return;
    static std::once_flag once;
    std::call_once(once, [] { RegisterContourMode(COLLECT_MODE, CollectLine); });
    // The tracer steps its levels down to the map's minimum: a map shifted to
    // put the level at 128 and kept within 64..192 gives it that one level.
    const std::size_t n = std::size_t(sz.cx) * std::size_t(sz.cy);
    std::vector<std::uint8_t> vShifted(n);
    // With level 100, a pixel of 100 becomes 128 and 99 becomes 127, so 127.5 separates them.
    // Pixel 0 clamps to 64 and 255 to 192, so the next level at 27.5 lies below every value.
    for (std::size_t i = 0; i < n; ++i)
        vShifted[i] = std::uint8_t(std::clamp(pMap[i] - iLevel + 128, 64, 192));
    // req points at this local collector, so it is valid only during the Contour call.
    CCollect collect{&vLines, iMinPoints};
    CContourRequest req;
    req.pMap = vShifted.data();
    req.iMapWidth = sz.cx;
    req.iMapHeight = sz.cy;
    req.dFirstLevel = 127.5;
    req.dInterval = 100;
    req.iDestWidth = sz.cx;
    req.iDestHeight = sz.cy;
    req.iProgressLow = iLow;
    req.iProgressHigh = iHigh;
    req.pProgress = pProgress;
    req.iMode = COLLECT_MODE;
    req.pModeData = &collect;
    Contour(req);
}

// Index 0 is the zero vector and 1 to 8 are unit vectors. Starting up and left, they run clockwise
// when y grows downward. Other values give the zero vector.
CRealPoint DirectionVector(int eDir) {
    constexpr double k = 0.70710678118654752;
    static const CRealPoint dirs[9] = {{0, 0}, {-k, -k}, {0, -1}, {k, -k}, {1, 0},
                                       {k, k}, {0, 1},   {-k, k}, {-1, 0}};
    return dirs[eDir >= 0 && eDir <= 8 ? eDir : 0];
}

// Up to iTries uniform guesses, each tested through accept on the field byte. pt changes only on
// success, and an empty size or no tries gives false.
bool RandomFieldPoint(const std::uint8_t* pFF, SIZE sz, const std::function<bool(int)>& accept,
                      POINT& pt, int iTries) {
    if (sz.cx <= 0 || sz.cy <= 0) return false;
    for (int i = 0; i < iTries; ++i) {
        const int x = RandomInt(0, sz.cx - 1);
        const int y = RandomInt(0, sz.cy - 1);
        if (accept(pFF[std::size_t(y) * std::size_t(sz.cx) + std::size_t(x)])) {
            pt = {x, y};
            return true;
        }
    }
    return false;
}

// Columns follow the aspect: 800 by 400 with n = 50 gives sqrt(100) = 10 columns and 5 rows of 80
// by 80 cells. nx times ny may differ from n. A Fisher-Yates shuffle then randomises the visiting
// order.
CJitterGrid::CJitterGrid(SIZE szArea, int n) {
    const double w = std::max<std::int32_t>(1, szArea.cx), h = std::max<std::int32_t>(1, szArea.cy);
    n = std::max(1, n);
    // Near-square cells: nx / ny follows the area's aspect.
    m_nx = std::max(1, int(std::lround(std::sqrt(n * w / h))));
    m_ny = std::max(1, int(std::lround(double(n) / m_nx)));
    m_cw = w / m_nx;
    m_ch = h / m_ny;
    m_vOrder.resize(std::size_t(m_nx) * std::size_t(m_ny));
    for (std::size_t i = 0; i < m_vOrder.size(); ++i)
        m_vOrder[i] = int(i);
    for (int i = int(m_vOrder.size()) - 1; i > 0; --i)
        std::swap(m_vOrder[std::size_t(i)], m_vOrder[std::size_t(RandomInt(0, i))]);
}

// Each cell is used once, at a uniform point inside it; after the last cell it returns false.
bool CJitterGrid::Next(CRealPoint& pt) {
    if (m_iNext >= m_vOrder.size()) return false;
    const int k = m_vOrder[m_iNext++];
    const int cx = k % m_nx, cy = k / m_nx;
    pt.x = (cx + RandomReal(0, 1)) * m_cw;
    pt.y = (cy + RandomReal(0, 1)) * m_ch;
    return true;
}

// At 4000 by 3000 the bucket floor is sqrt(12), about 3.46. Fits only searches neighbouring
// buckets, so every conflict is found only while r plus the other radius plus dGap stays within
// one cell.
CDiscGrid::CDiscGrid(SIZE szArea, double dMaxRadius) {
    const double w = std::max<std::int32_t>(1, szArea.cx), h = std::max<std::int32_t>(1, szArea.cy);
    // At least cells of twice the radius; no more than about a million buckets.
    m_dCell = std::max({2 * dMaxRadius, 1.0, std::sqrt(w * h / 1e6)});
    // The extra bucket holds coordinates lying exactly on the far edge.
    m_nx = int(w / m_dCell) + 1;
    m_ny = int(h / m_dCell) + 1;
    m_vBuckets.resize(std::size_t(m_nx) * std::size_t(m_ny));
}

// floor then clamp: negative coordinates or ones past the area fall into the edge buckets.
int CDiscGrid::Bucket(double v, int n) const {
    const int i = int(std::floor(v / m_dCell));
    return std::clamp(i, 0, n - 1);
}

// The strict comparison lets discs sit exactly dGap apart.
bool CDiscGrid::Fits(double x, double y, double r, double dGap) const {
    const int bx = Bucket(x, m_nx), by = Bucket(y, m_ny);
    for (int j = std::max(0, by - 1); j <= std::min(m_ny - 1, by + 1); ++j)
        for (int i = std::max(0, bx - 1); i <= std::min(m_nx - 1, bx + 1); ++i)
            for (const CDisc& d : m_vBuckets[std::size_t(j) * std::size_t(m_nx) + std::size_t(i)]) {
                const double dx = x - d.x, dy = y - d.y, rr = r + d.r + dGap;
                if (dx * dx + dy * dy < rr * rr) return false;
            }
    return true;
}

// No overlap test here; acceptance is decided by calling Fits first.
void CDiscGrid::Add(double x, double y, double r) {
    m_vBuckets[std::size_t(Bucket(y, m_ny)) * std::size_t(m_nx) + std::size_t(Bucket(x, m_nx))]
        .push_back({float(x), float(y), float(r)});
}

namespace {
constexpr double kPi = 3.14159265358979323846;

// Local (along, across) coordinates turned by the angle and moved to the origin.
gdi::CPointF Place(CRealPoint o, double ca, double sa, double u, double v) {
    return {o.x + u * ca - v * sa, o.y + u * sa + v * ca};
}
} // namespace

// n points, at least 3, evenly spaced in the parameter. The first lies rx along the axis turned by
// dAngle; the first point is not repeated at the end.
gdi::CContour EllipsePoly(CRealPoint c, double rx, double ry, double dAngle, int n) {
    n = std::max(3, n);
    const double ca = std::cos(dAngle), sa = std::sin(dAngle);
    gdi::CContour out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        out.push_back(Place(c, ca, sa, rx * std::cos(t), ry * std::sin(t)));
    }
    return out;
}

// Harmonics 2, 3 and 5 with random amplitudes divided by their sum, so the radius swings at most
// dIrregularity times r. With 0.5 it stays between 0.5r and 1.5r, and never below 0.1r.
gdi::CContour BlobPoly(CRealPoint c, double r, double dIrregularity, int n) {
    n = std::max(3, n);
    static const int kHarm[3] = {2, 3, 5};
    double amp[3], ph[3];
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        amp[k] = RandomReal(0.3, 1.0);
        ph[k] = RandomReal(0, 2 * kPi);
        sum += amp[k];
    }
    gdi::CContour out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / n;
        double f = 1;
        for (int k = 0; k < 3; ++k)
            f += dIrregularity * amp[k] / sum * std::sin(kHarm[k] * t + ph[k]);
        const double rr = r * std::max(0.1, f);
        out.push_back({c.x + rr * std::cos(t), c.y + rr * std::sin(t)});
    }
    return out;
}

// The leaf runs from base along dAngle for dLength. It has 17 points up one side, tip included,
// then 15 back down the other side, 32 in all, with the base point shared.
gdi::CContour LeafPoly(ELeaf eKind, CRealPoint base, double dAngle, double dLength, double dWidth) {
    const double ca = std::cos(dAngle), sa = std::sin(dAngle);
    const double hw = dWidth / 2;
    gdi::CContour out;
    constexpr int kSteps = 16;
    std::vector<double> half(kSteps + 1); // half width at t = i / kSteps along the leaf
    for (int i = 0; i <= kSteps; ++i) {
        const double t = double(i) / kSteps;
        double w;
        switch (eKind) {
        case ELeaf::Oval:
            // 2 times sqrt(t(1-t)) is 0 at both ends and 1 at t = 0.5.
            w = std::sqrt(std::max(0.0, t * (1 - t))) * 2;
            break;
        case ELeaf::Pointed:
            w = std::pow(std::sin(kPi * t), 0.8) * (1.15 - 0.3 * t);
            break;
        case ELeaf::Maple: {
            // Five lobes: the outline swings between lobe tips and notches.
            const double lobe = 0.55 + 0.45 * std::fabs(std::cos(t * 2.5 * kPi));
            // Scaling t by 1.1 brings the sine to zero at t of about 0.91, leaving a zero-width
            // stretch up to the tip.
            w = std::sqrt(std::max(0.0, std::sin(kPi * std::min(1.0, t * 1.1)))) * lobe;
            break;
        }
        case ELeaf::Oak: {
            // Nine half-turns over the length give the alternating lobes.
            const double lobe = 0.7 + 0.3 * std::cos(t * 9 * kPi);
            w = std::sin(kPi * t) * lobe;
            break;
        }
        default: { // ivy: broad heart-shaped base, three-lobed point
            const double lobe = t < 0.55 ? 1.0 : 0.75 + 0.25 * std::cos((t - 0.55) * 4.4 * kPi);
            // The 0.06 offset keeps the width above zero at the base, and the width reaches zero
            // from t of about 0.895.
            w = std::pow(std::sin(kPi * std::min(1.0, t * 1.05 + 0.06)), 0.6) * lobe;
            break;
        }
        }
        // Half widths are kept between 0 and 1.2 times half of dWidth.
        half[std::size_t(i)] = std::max(0.0, std::min(1.2, w)) * hw;
    }
    for (int i = 0; i <= kSteps; ++i)
        out.push_back(Place(base, ca, sa, dLength * i / kSteps, half[std::size_t(i)]));
    for (int i = kSteps - 1; i >= 1; --i)
        out.push_back(Place(base, ca, sa, dLength * i / kSteps, -half[std::size_t(i)]));
    return out;
}

// The petal starts r0 from c along dAngle, so petals at several angles leave a hole of radius r0.
// It has 13 points out and 11 back.
gdi::CContour PetalPoly(CRealPoint c, double dAngle, double r0, double dLength, double dWidth) {
    const double ca = std::cos(dAngle), sa = std::sin(dAngle);
    gdi::CContour out;
    constexpr int kSteps = 12;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = double(i) / kSteps;
        // Widest two thirds out, rounded tip.
        const double w = (t < 0.67 ? std::sin(t / 0.67 * kPi / 2)
                                   : std::sqrt(std::max(0.0, 1 - std::pow((t - 0.67) / 0.33, 2))));
        out.push_back(Place(c, ca, sa, r0 + dLength * t, w * dWidth / 2));
    }
    for (int i = kSteps - 1; i >= 1; --i) {
        const double t = double(i) / kSteps;
        const double w = (t < 0.67 ? std::sin(t / 0.67 * kPi / 2)
                                   : std::sqrt(std::max(0.0, 1 - std::pow((t - 0.67) / 0.33, 2))));
        out.push_back(Place(c, ca, sa, r0 + dLength * t, -w * dWidth / 2));
    }
    return out;
}

// r is the distance from c to the outer vertices. The square sits at 45 degrees so its edges run
// along the axes before rotation, the triangle's apex is at minus 90 degrees, and the star
// alternates r and 0.4r over 10 points. An unlisted kind yields an empty contour.
gdi::CContour RegularShape(EShape eKind, CRealPoint c, double r, double dAngle) {
    const double ca = std::cos(dAngle), sa = std::sin(dAngle);
    gdi::CContour out;
    auto polar = [&](double rr, double t) {
        out.push_back(Place(c, ca, sa, rr * std::cos(t), rr * std::sin(t)));
    };
    switch (eKind) {
    case EShape::Square:
        for (int i = 0; i < 4; ++i)
            polar(r, kPi / 4 + i * kPi / 2);
        break;
    case EShape::Diamond:
        for (int i = 0; i < 4; ++i)
            polar(r, i * kPi / 2);
        break;
    case EShape::Triangle:
        for (int i = 0; i < 3; ++i)
            polar(r, -kPi / 2 + i * 2 * kPi / 3);
        break;
    case EShape::Star:
        for (int i = 0; i < 10; ++i)
            polar(i % 2 ? r * 0.4 : r, -kPi / 2 + i * kPi / 5);
        break;
    case EShape::Cross: {
        // The cross's arm half-width b is a third of its reach a, giving 12 vertices.
        const double a = r * 0.7071, b = a / 3;
        const double pts[12][2] = {{-b, -a}, {b, -a}, {b, -b}, {a, -b}, {a, b},   {b, b},
                                   {b, a},   {-b, a}, {-b, b}, {-a, b}, {-a, -b}, {-b, -b}};
        for (const auto& p : pts)
            out.push_back(Place(c, ca, sa, p[0], p[1]));
        break;
    }
    }
    return out;
}

// Four quarter arcs of 7 points each, 28 in all, centred at plus or minus in on both axes. A
// corner of 0 repeats each corner point, and a corner equal to dHalf gives a circle of radius
// dHalf.
gdi::CContour RoundRectPoly(CRealPoint c, double dHalf, double dCorner, double dAngle) {
    const double ca = std::cos(dAngle), sa = std::sin(dAngle);
    dCorner = std::clamp(dCorner, 0.0, dHalf);
    const double in = dHalf - dCorner;
    gdi::CContour out;
    constexpr int kArc = 6;
    const double cx[4] = {in, -in, -in, in}, cy[4] = {in, in, -in, -in};
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= kArc; ++i) {
            const double t = (q + double(i) / kArc) * kPi / 2;
            out.push_back(
                Place(c, ca, sa, cx[q] + dCorner * std::cos(t), cy[q] + dCorner * std::sin(t)));
        }
    return out;
}

// Sutherland–Hodgman clipping against 0 to w and 0 to h; dist is non-negative inside. For side 0
// with p.x = -2 and q.x = 6, t = 2/8 = 0.25 places the crossing at x = 0. A contour wholly outside
// yields an empty vOut.
void ClipContour(const gdi::CContour& contour, double w, double h, gdi::CContour& vOut) {
    // One edge of the rectangle at a time: keep the inside points and the
    // crossings of every edge that passes the line.
    gdi::CContour cur = contour, next;
    for (int side = 0; side < 4 && !cur.empty(); ++side) {
        auto dist = [&](const gdi::CPointF& p) {
            switch (side) {
            case 0:
                return p.x;
            case 1:
                return w - p.x;
            case 2:
                return p.y;
            default:
                return h - p.y;
            }
        };
        next.clear();
        for (std::size_t i = 0; i < cur.size(); ++i) {
            const gdi::CPointF& p = cur[i];
            const gdi::CPointF& q = cur[(i + 1) % cur.size()];
            const double dp = dist(p), dq = dist(q);
            if (dp >= 0) next.push_back(p);
            if ((dp >= 0) != (dq >= 0)) {
                const double t = dp / (dp - dq);
                next.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
            }
        }
        cur.swap(next);
    }
    vOut.swap(cur);
}

// Winding fill rule with the row range given as 0 and iHeight. The per-thread one-element vector
// is reused across calls, so threads never share it.
void ContourSpans(const gdi::CContour& contour, int iHeight, std::vector<gdi::CRowSpan>& vOut) {
    vOut.clear();
    static thread_local std::vector<gdi::CContour> vOne(1);
    vOne[0] = contour;
    gdi::RasterisePolygons(vOne, gdi::WINDING, 0, iHeight, vOut);
}

// Each point is rounded to the nearest integer pixel.
void ContourPoints(const gdi::CContour& contour, std::vector<POINT>& vOut) {
    vOut.resize(contour.size());
    for (std::size_t i = 0; i < contour.size(); ++i)
        vOut[i] = {std::int32_t(std::lround(contour[i].x)),
                   std::int32_t(std::lround(contour[i].y))};
}
