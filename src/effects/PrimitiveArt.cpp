/*
 * Draws the subject as a primitive dot painting on a flat ground. It builds a silhouette from the
 * blurred force field, adds rows of dots that follow its outline inward, scatters dots inside and
 * outside it, and places motifs joined by wavering tracks. Apply paints in a fixed order so each
 * layer lies over the last: ground, dot rows, fill and ground dots, tracks, then a ground-coloured
 * disc and a motif at every node. InsideDistance supplies the bands the rows follow, and Circle
 * supplies the outlines of ring motifs.
 */
#include "PrimitiveArt.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

const char* const NODE_SHAPE_LABELS[] = {"Dot", "Ring", "Concentric", "Spiral", nullptr};

const char* const STATUS_TEXTS[] = {"Soaking tools...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 219,
                          .pszDialogCaption = "Primitive Art Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::VignetteOrNone};

} // namespace

CPrimitiveArt::CPrimitiveArt() {
    SetTableDefaults();
}

const CFilterInfo& CPrimitiveArt::Info() const {
    return INFO;
}

void CPrimitiveArt::Describe(CParamTable& t) {
    t.Colour("m_colBkg", m_colBkg, RGB(0, 0, 0)).Caption("Background Color");
    t.Colour("m_colLine", m_colLine, RGB(15, 15, 255)).Caption("Line Color");
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(1, 99);
    t.UInt("m_iNumNodes", m_iNumNodes, 190).Caption("Number of Nodes").UiRange(1, 500);
    t.Enum("m_eNodeShape", m_eNodeShape, 2).Caption("Node Shape").Labels(NODE_SHAPE_LABELS);
    t.Real("m_NodeWidthPcent", m_NodeWidthPcent, 3.5).Limits(1, 6).Caption("Node Width %");
}

namespace {

// The distance (in pixels, 3-4 chamfer) from each pixel inside the mask to
// the nearest pixel outside it; 0 outside.
std::vector<float> InsideDistance(const std::vector<std::uint8_t>& vMask, int w, int h) {
    // INF marks inside pixels not yet reached. The forward pass scans from the top left and the
    // backward pass from the bottom right, and together they give each pixel its chamfer distance.
    const float INF = 1e9f;
    std::vector<float> d(vMask.size());
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = vMask[i] ? INF : 0.0f;
    const auto At = [&](int x, int y) {
        // Beyond the picture counts as inside, so a mask touching the border
        // is not outlined along it.
        return (x < 0 || y < 0 || x >= w || y >= h) ? INF : d[std::size_t(y) * w + x];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float& v = d[std::size_t(y) * w + x];
            if (v == 0) continue;
            v = std::min({v, At(x - 1, y) + 3, At(x, y - 1) + 3, At(x - 1, y - 1) + 4,
                          At(x + 1, y - 1) + 4});
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            float& v = d[std::size_t(y) * w + x];
            if (v == 0) continue;
            v = std::min({v, At(x + 1, y) + 3, At(x, y + 1) + 3, At(x + 1, y + 1) + 4,
                          At(x - 1, y + 1) + 4});
        }
    // Dividing by 3 turns the step cost into pixels: a pixel beside an outside one gets 3, so 1.0,
    // and a diagonal one gets 4, so about 1.33. A mask with no outside pixel stays at INF and
    // becomes 1e6.
    for (float& v : d)
        v = v >= INF ? 1e6f : v / 3.0f;
    return d;
}

// A circle as a closed polygon of n points.
void Circle(double cx, double cy, double r, std::vector<gdi::CPointF>& v, int n = 48) {
    v.clear();
    // Makes n + 1 points, the last repeating the first, so the polyline closes.
    for (int k = 0; k <= n; ++k)
        v.push_back({cx + r * std::cos(TWO_PI * k / n), cy + r * std::sin(TWO_PI * k / n)});
}

} // namespace

void CPrimitiveArt::AutoChoose(CHsvSelection& hsv, SIZE) {
    switch (RandomInt(0, 4)) {
    case 0:
        m_colBkg = RGB(0, 0, 0), m_colLine = RGB(255, 255, 255);
        break;
    case 1:
        m_colBkg = RGB(0, 0, 0), m_colLine = RGB(205, 145, 60);
        break;
    case 2:
        m_colBkg = RGB(95, 40, 22), m_colLine = RGB(235, 220, 190);
        break;
    case 3:
        m_colBkg = RGB(200, 168, 118), m_colLine = RGB(60, 35, 20);
        break;
    default:
        // A random colour darkened to 35 percent, with its contrasting colour for the lines.
        m_colBkg = ScaleColour(RandomColour(), 0.35);
        m_colLine = ContrastColour(m_colBkg);
        break;
    }
    m_iAreaPcent = unsigned(RandomInt(30, 70));
    m_iNumNodes = unsigned(RandomInt(40, 300));
    m_eNodeShape = RandomInt(0, 3);
    m_NodeWidthPcent = RandomReal(2.0, 5.0);
    hsv.SetSmooth(3);
    hsv.SetInvert(RandomBool());
}

bool CPrimitiveArt::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 10, 0, "Soaking tools...");
    const COLORREF bkg = m_colBkg;
    // Paint the ground would swallow: keep the paint apart from it.
    COLORREF line = m_colLine;
    // Channel differences are summed. For example, a line of (210, 170, 120) on a ground of (200,
    // 168, 118) differs by 14 and is replaced: by a darkened ground on a light ground, or by a 60
    // percent white mix on a dark one.
    if (std::abs(GetRValue(line) - GetRValue(bkg)) + std::abs(GetGValue(line) - GetGValue(bkg)) +
            std::abs(GetBValue(line) - GetBValue(bkg)) <
        60)
        line = Luma(bkg) > 127 ? ScaleColour(bkg, 0.35) : MixColours(0.6, RGB(255, 255, 255), bkg);
    dst.GetDC()->FillSolidRect(0, 0, dst.Width(), dst.Height(), bkg);

    std::vector<std::uint8_t> vF;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vF)) return false;
    if (ctx.AbortRequested()) return false;
    // A smooth silhouette, not a ragged scatter of islands.
    const double diag = PercentOfDiagonal(1.0, src.Size());
    const std::vector<float> vBlur =
        BlurredField(vF, src.Size(), std::max(1, int(1.5 * diag + 0.5)), 3);
    std::vector<std::uint8_t> vLevel(vBlur.size());
    for (std::size_t i = 0; i < vBlur.size(); ++i)
        vLevel[i] = std::uint8_t(vBlur[i] + 0.5f);
    const int L =
        LevelFromTop(vLevel.data(), vLevel.size(), double(std::clamp(m_iAreaPcent, 1u, 99u)));
    std::vector<std::uint8_t> vMask(vLevel.size());
    for (std::size_t i = 0; i < vMask.size(); ++i)
        vMask[i] = vLevel[i] >= L;
    const std::vector<float> vDist = InsideDistance(vMask, w, h);
    const CFlowField flow(vF.data(), src.Size(), 6);
    SetPercent(ctx.progress, 0, 10, 100);

    // Rows of dots that follow the outline inward, in source pixels.
    const double nodeW = std::clamp(m_NodeWidthPcent, 1.0, 6.0) * diag;
    // Row spacing in source pixels, at least 3. Example: 10 pixels per percent of diagonal and a
    // node width of 3.5 give nodeW 35, q 17.5 and a dot radius r of 4.375.
    const double q = std::max(3.0, 0.5 * nodeW);
    const double r = std::max(1.0, 0.25 * q);
    const double rDst = r * aa;
    // Dots with a soft rim, so a dot of one and a half pixels keeps its size
    // at every level instead of snapping to a pixel square.
    const auto Dot = [&](double cx, double cy, double rr, COLORREF col) {
        const RECT rc = {int(std::floor(cx - rr - 1)), int(std::floor(cy - rr - 1)),
                         int(std::ceil(cx + rr + 1)) + 1, int(std::ceil(cy + rr + 1)) + 1};
        ShadeBox(dst, rc, [&](int x, int y) -> std::optional<CShade> {
            const double dd = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // Coverage falls from full to none across one pixel at the rim, so a pixel centre
            // exactly at distance rr gets half.
            const double a = std::clamp(rr - dd + 0.5, 0.0, 1.0);
            if (a <= 0) return std::nullopt;
            return CShade{col, int(a * 255 + 0.5)};
        });
    };
    const COLORREF half = MixColours(0.5, line, bkg), faint = MixColours(0.3, line, bkg);
    // About one candidate per (q/4)² pixels; for q 8 that is one in every 4.
    const int nCand = std::max(1, int(double(w) * h / (0.25 * q * 0.25 * q)));
    // A single grid serves both passes, so fill and ground dots are tested against the rows
    // already drawn.
    CDiscGrid dots(src.Size(), 1.25 * r);
    CRealPoint pt;
    // The rows first, so that the scattered dots between them never crowd
    // them out; then the fill inside and the faint dotted ground.
    for (int pass = 0; pass < 2; ++pass) {
        CJitterGrid grid(src.Size(), nCand);
        for (int i = 0; grid.Next(pt); ++i) {
            // The first pass takes every row candidate. The second keeps 10 in 60 of the other
            // candidates inside the mask and 6 in 60 outside it.
            const int roll = pass == 1 ? RandomInt(0, 59) : 0;
            const int ix = std::clamp(int(pt.x), 0, w - 1), iy = std::clamp(int(pt.y), 0, h - 1);
            const std::size_t k = std::size_t(iy) * w + ix;
            // A pixel is on a row when its distance modulo q lies within 0.2 q of q / 2. For q 10,
            // that means distances between 3 and 7, between 13 and 17, and so on.
            const bool bRow = vMask[k] && std::abs(std::fmod(vDist[k], q) - q / 2) < 0.2 * q;
            COLORREF col;
            if (pass == 0) {
                if (!bRow) continue;
                col = line;
            } else if (vMask[k]) {
                if (bRow || roll >= 10) continue;
                col = half;
            } else {
                if (roll >= 6) continue;
                col = faint;
            }
            // Dots stand apart like a brush's, so the rows read.
            if (!dots.Fits(pt.x, pt.y, 1.25 * r, 0.0)) continue;
            dots.Add(pt.x, pt.y, 1.25 * r);
            Dot(pt.x * aa, pt.y * aa, rDst, col);
            // Abort and progress are checked every 4096 candidates, with the two passes spread
            // over 0 to 100.
            if (i % 4096 == 4095) {
                if (ctx.AbortRequested()) return false;
                SetPercent(ctx.progress, 10, 60,
                           (pass * 100 + i * 100 / std::max(1, grid.Count())) / 2);
            }
        }
    }

    // Motifs on the silhouette's strongest edges, kept apart.
    std::vector<CRealPoint> vNodes;
    CDiscGrid nodes(src.Size(), 1.5 * nodeW);
    // At most 2000 tries are made. Picks outside the mask or too near a kept node are dropped, so
    // fewer nodes may remain.
    const int nNodes = int(std::min(m_iNumNodes, 2000u));
    for (int i = 0; i < nNodes; ++i) {
        const POINT p = PickByField(vF.data(), src.Size(), EPick::Edge, 30, &flow);
        const double x = p.x + 0.5, y = p.y + 0.5;
        if (!vMask[std::size_t(p.y) * w + p.x] || !nodes.Fits(x, y, 1.5 * nodeW, 0.0)) continue;
        nodes.Add(x, y, 1.5 * nodeW);
        vNodes.push_back({x, y});
    }
    // Tracks: each motif joins its two nearest, each pair once.
    const double d = nodeW * aa;
    const double trackW = std::max(double(aa), 0.15 * d);
    std::vector<std::pair<int, int>> vPairs;
    for (int a = 0; a < int(vNodes.size()); ++a) {
        int n1 = -1, n2 = -1;
        double b1 = 1e300, b2 = 1e300;
        for (int b = 0; b < int(vNodes.size()); ++b) {
            if (b == a) continue;
            const double dd = std::hypot(vNodes[b].x - vNodes[a].x, vNodes[b].y - vNodes[a].y);
            // Keeps the nearest node in n1 and the second nearest in n2. With a single node both
            // stay -1, and no pair is added.
            if (dd < b1)
                b2 = b1, n2 = n1, b1 = dd, n1 = b;
            else if (dd < b2)
                b2 = dd, n2 = b;
        }
        for (const int b : {n1, n2})
            if (b >= 0) vPairs.push_back({std::min(a, b), std::max(a, b)});
    }
    // Pairs are stored smallest index first, so a pair found from both ends collapses to one after
    // sorting and unique.
    std::sort(vPairs.begin(), vPairs.end());
    vPairs.erase(std::unique(vPairs.begin(), vPairs.end()), vPairs.end());
    std::vector<gdi::CPointF> vPath;
    for (const auto& [a, b] : vPairs) {
        const CRealPoint &A = vNodes[a], &B = vNodes[b];
        const double dx = B.x - A.x, dy = B.y - A.y;
        vPath.clear();
        for (int k = 0; k <= 4; ++k) {
            // The ends stay on the nodes, while the three inner points shift sideways by up to 12
            // percent of the track length. Chaikin then rounds the bends.
            const double t = k / 4.0, wob = (k == 0 || k == 4) ? 0.0 : RandomReal(-0.12, 0.12);
            vPath.push_back({(A.x + dx * t - dy * wob) * aa, (A.y + dy * t + dx * wob) * aa});
        }
        Chaikin(vPath, 2);
        PaintPolyline(dst, vPath.data(), int(vPath.size()), trackW, line, nullptr);
    }
    SetPercent(ctx.progress, 10, 60, 100);

    const int eShape = std::clamp(m_eNodeShape, 0, 3);
    // Concentric rings are 0.6 times as thick, so the three rings spaced 0.14 d apart are each
    // 0.108 d wide.
    const double ringW = std::max(double(aa), 0.18 * d * (eShape == 2 ? 0.6 : 1.0));
    for (std::size_t i = 0; i < vNodes.size(); ++i) {
        const double cx = vNodes[i].x * aa, cy = vNodes[i].y * aa;
        // A disc of ground first cuts the tracks.
        Dot(cx, cy, std::max(1.0, 0.55 * d), bkg);
        switch (eShape) {
        case 0: {
            Dot(cx, cy, std::max(double(aa), 0.35 * d), line);
            break;
        }
        case 1:
            Circle(cx, cy, 0.38 * d, vPath);
            PaintPolyline(dst, vPath.data(), int(vPath.size()), ringW, line, nullptr);
            break;
        case 2: {
            for (const double f : {0.45, 0.31, 0.17}) {
                Circle(cx, cy, f * d, vPath);
                PaintPolyline(dst, vPath.data(), int(vPath.size()), ringW, line, nullptr);
            }
            Dot(cx, cy, std::max(double(aa), 0.06 * d), line);
            break;
        }
        default: {
            // Two and a half turns from the middle out.
            vPath.clear();
            const int n = 90;
            for (int k = 0; k <= n; ++k) {
                const double t = double(k) / n, a = t * 2.5 * TWO_PI;
                // Radius grows linearly from 0 to 0.45 d over 91 points.
                vPath.push_back({cx + 0.45 * d * t * std::cos(a), cy + 0.45 * d * t * std::sin(a)});
            }
            PaintPolyline(dst, vPath.data(), int(vPath.size()), ringW * 0.8, line, nullptr);
            break;
        }
        }
        // Abort and progress are checked every 16 nodes.
        if (i % 16 == 15) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 60, 100, int(i * 100 / vNodes.size()));
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
