#include "Net.h"

#include "EffectHelpers.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const NET_GEOMETRY_LABELS[] = {"Square", "Diamond", "Hexagonal", nullptr};

const char* const STATUS_TEXTS[] = {"Knitting...", nullptr};
const char* const STAGE_TEXTS[] = {"Background...", "Knotting...", "Pulling...", nullptr};

const CFilterInfo INFO = {.iDialogId = 192,
                          .pszDialogCaption = "Net settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CNet::CNet() {
    SetTableDefaults();
}

const CFilterInfo& CNet::Info() const {
    return INFO;
}

void CNet::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bEnergyBlur", m_bEnergyBlur, true).Caption("Energy Blur");
    t.Enum("m_eNetGeom", m_eNetGeom, 2).Caption("Net Shape").Labels(NET_GEOMETRY_LABELS);
    t.UInt("m_iNumVLines", m_iNumVLines, 110).Caption("Number of VLines").UiRange(4, 400);
}

void CNet::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_Bkg.ChooseRandomBkg(0.25, 25, 40);
    m_bEnergyBlur = RandomInt(0, 100) < 60;
    m_eNetGeom = RandomInt(0, 2);
    m_iNumVLines = static_cast<unsigned>(RandomInt(30, 160));
    hsv.SetSmooth(RandomInt(3, 6));
}

bool CNet::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height(), W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 0, "Knitting...");
    SetStatusText(ctx.progress, "Background...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    std::vector<float> vField(pFF, pFF + std::size_t(w) * h);
    ReleaseForceFieldRam(pFF);
    BoxBlur(vField.data(), src.Size(), 1, std::max(1, int(Diagonal(src.Size()) * 0.015)), 3);
    SetPercent(ctx.progress, 0, 5, 100);

    // A knot on every third cord: one knot per cord is a screen, not a net.
    SetStatusText(ctx.progress, "Knotting...");
    const int nCords = std::clamp(static_cast<int>(m_iNumVLines), 4, 400);
    // Cells of a few pixels of the original at least: finer is a screen, and
    // a thin picture would need a knot for every pixel.
    const double g = std::max(3.0 * W / nCords, 4.0 * aa);
    const int eGeom = std::clamp(m_eNetGeom, 0, 2);
    // Knot (i, j) of a grid of nx x ny; the geometry decides where it sits and
    // which knots it is tied to.
    double dx = g, dy = g;
    if (eGeom == 1) dy = g / 2;
    if (eGeom == 2) dx = g / 2, dy = g * std::sqrt(3.0) / 2;
    const int nx = int(W / dx) + 3, ny = int(H / dy) + 3;
    std::vector<gdi::CPointF> vKnots(std::size_t(nx) * ny);
    const double dEdge = g / std::sqrt(3.0);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            double x = (i - 1) * dx, y = (j - 1) * dy;
            if (eGeom == 1 && (j & 1)) x += g / 2;
            // Honeycomb: zig-zag chains, every other knot half an edge lower.
            if (eGeom == 2) y = (j - 1) * 1.5 * dEdge + (((i + j) & 1) ? dEdge / 2 : 0);
            x += RandomReal(-0.06, 0.06) * g;
            y += RandomReal(-0.06, 0.06) * g;
            // Knots slide up the slope, so the mesh crowds on the light.
            const double sx = std::clamp(x / aa - 0.5, 0.0, w - 1.0);
            const double sy = std::clamp(y / aa - 0.5, 0.0, h - 1.0);
            const double gx = MapBilinear(vField.data(), src.Size(), 1, 0, sx + 1, sy) -
                              MapBilinear(vField.data(), src.Size(), 1, 0, sx - 1, sy);
            const double gy = MapBilinear(vField.data(), src.Size(), 1, 0, sx, sy + 1) -
                              MapBilinear(vField.data(), src.Size(), 1, 0, sx, sy - 1);
            const double dLen = std::hypot(gx, gy);
            if (dLen > 1e-9) {
                const double s = 0.45 * g * std::tanh(dLen / 8) / dLen;
                x += s * gx, y += s * gy;
            }
            vKnots[std::size_t(j) * nx + i] = {x, y};
        }
    SetStatusText(ctx.progress, "Pulling...");
    // The photo's colours lifted to read against a dark ground, once a pixel
    // of the original: the glow asks for them at every output pixel.
    std::vector<COLORREF> vLifted(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* q = src.Row(y);
        for (int x = 0; x < w; ++x, q += 3)
            vLifted[std::size_t(y) * w + x] = LiftedColour(RGB(q[2], q[1], q[0]), 0.3);
    }
    auto colourAt = [&](double X, double Y) {
        const int px = std::clamp(int(X) / aa, 0, w - 1), py = std::clamp(int(Y) / aa, 0, h - 1);
        return vLifted[std::size_t(py) * w + px];
    };
    const double dBase = PercentOfDiagonal(0.12, dst.Size());
    std::vector<gdi::CPointF> vPath;
    std::vector<gdi::CRowSpan> vSpans;
    gdi::CDC* pDC = dst.GetDC();
    CGlowLayer glow(dst.Size());
    // The cords of a row first into the glow, then drawn sharp over it: the
    // glow is laid once, over the whole net, before the sharp cords.
    struct CCord {
        gdi::CPointF a, b;
    };
    std::vector<CCord> vCords;
    vCords.reserve(std::size_t(nx) * ny * 2);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const gdi::CPointF k = vKnots[std::size_t(j) * nx + i];
            auto tie = [&](int i2, int j2) {
                if (i2 < 0 || i2 >= nx || j2 < 0 || j2 >= ny) return;
                vCords.push_back({k, vKnots[std::size_t(j2) * nx + i2]});
            };
            if (eGeom == 0) tie(i + 1, j), tie(i, j + 1);
            if (eGeom == 1) tie((j & 1) ? i : i - 1, j + 1), tie((j & 1) ? i + 1 : i, j + 1);
            if (eGeom == 2) {
                tie(i + 1, j);
                if ((i + j) & 1) tie(i, j + 1);
            }
        }
    auto flatten = [&](const CCord& c) {
        // A sagging cord: the quadratic whose control point hangs 8 % of the
        // length below the middle, as a cubic.
        const double dLen = std::hypot(c.b.x - c.a.x, c.b.y - c.a.y);
        const gdi::CPointF m{(c.a.x + c.b.x) / 2, (c.a.y + c.b.y) / 2 + 0.08 * dLen};
        const gdi::CPointF c1{c.a.x + 2.0 / 3 * (m.x - c.a.x), c.a.y + 2.0 / 3 * (m.y - c.a.y)};
        const gdi::CPointF c2{c.b.x + 2.0 / 3 * (m.x - c.b.x), c.b.y + 2.0 / 3 * (m.y - c.b.y)};
        vPath.clear();
        vPath.push_back(c.a);
        gdi::FlattenBezier(c.a, c1, c2, c.b, vPath);
        return m;
    };
    auto cordWidth = [&](const gdi::CPointF& m) {
        const double v =
            MapBilinear(vField.data(), src.Size(), 1, 0, m.x / aa - 0.5, m.y / aa - 0.5);
        return std::max(double(aa), dBase * (0.6 + v / 255));
    };
    const std::size_t nAll = vCords.size();
    if (m_bEnergyBlur) {
        for (const CCord& c : vCords) {
            const gdi::CPointF m = flatten(c);
            glow.AddStroke(vPath, 3 * cordWidth(m) + 0.3 * g, 200);
        }
        if (ctx.AbortRequested()) return false;
        const int iRadius = std::max(1, int((3 * dBase + 0.3 * g) / 2));
        glow.Composite(
            dst, [&](int x, int y) { return colourAt(x, y); }, iRadius);
        SetPercent(ctx.progress, 5, 100, 30);
    }
    const int iLow = m_bEnergyBlur ? 35 : 5;
    for (std::size_t n = 0; n < nAll; ++n) {
        const gdi::CPointF m = flatten(vCords[n]);
        const double dWidth = cordWidth(m);
        const COLORREF col = colourAt(m.x, m.y);
        vSpans.clear();
        for (std::size_t s = 0; s + 1 < vPath.size(); ++s)
            AppendCapsuleSpans(vPath[s].x, vPath[s].y, vPath[s + 1].x, vPath[s + 1].y, dWidth / 2,
                               0, H, vSpans);
        pDC->FillSpans(vSpans, col);
        if (n % 256 == 255) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, iLow, 95, int((n + 1) * 100 / nAll));
        }
    }
    // Knots over the cords.
    for (const gdi::CPointF& k : vKnots) {
        const double r = 0.9 * cordWidth(k);
        vSpans.clear();
        AppendCapsuleSpans(k.x, k.y, k.x, k.y, r, 0, H, vSpans);
        pDC->FillSpans(vSpans, ScaleColour(colourAt(k.x, k.y), 1.2));
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
