#include "Cubist.h"

#include "Cells.h"
#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Squaring the circle...", "Cubing...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {240, "Cubist Settings", STATUS_TEXTS, STAGE_TEXTS};

// How each facet sees its piece of the scene: shifted, zoomed about its seed,
// lit as a tilted plane and toned.
struct CFacet {
    float ox, oy, zoom, gx, gy, tone;
};

// Sobel magnitude of a byte map, at most 255.
std::vector<std::uint8_t> EdgeMagnitude(const std::uint8_t* pF, int w, int h) {
    std::vector<std::uint8_t> v(std::size_t(w) * h, 0);
    const auto At = [&](int x, int y) {
        return int(pF[std::size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int gx = At(x + 1, y - 1) + 2 * At(x + 1, y) + At(x + 1, y + 1) -
                           At(x - 1, y - 1) - 2 * At(x - 1, y) - At(x - 1, y + 1);
            const int gy = At(x - 1, y + 1) + 2 * At(x, y + 1) + At(x + 1, y + 1) -
                           At(x - 1, y - 1) - 2 * At(x, y - 1) - At(x + 1, y - 1);
            v[std::size_t(y) * w + x] =
                std::uint8_t(std::min(255.0, std::sqrt(double(gx * gx + gy * gy)) / 4.0));
        }
    return v;
}

} // namespace

CCubist::CCubist() {
    SetTableDefaults();
}

const CFilterInfo& CCubist::Info() const {
    return INFO;
}

void CCubist::Describe(CParamTable& t) {
    t.Real("m_FeatureSize", m_FeatureSize, 5.5).Limits(1, 10).Caption("Feature Size");
}

void CCubist::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_FeatureSize = RandomReal(2.0, 9.0);
    hsv.SetSmooth(2);
}

bool CCubist::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 20, 0, "Squaring the circle...");

    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    const std::vector<std::uint8_t> vEdge = EdgeMagnitude(pFF, w, h);
    ReleaseForceFieldRam(pFF);
    if (ctx.AbortRequested()) return false;
    SetPercent(ctx.progress, 0, 20, 50);

    // Facets in source pixels, so every level draws the same ones. The cells
    // are cut in a stretched, turned frame: straight borders, and planes that
    // lean along one shared axis as a painter's would, not round crystals.
    const double s =
        std::max(2.0, PercentOfDiagonal(std::clamp(m_FeatureSize, 1.0, 10.0), src.Size()));
    const double theta = DegToRad(90.0 + RandomReal(-35.0, 35.0));
    const double stretch = std::sqrt(RandomReal(1.3, 1.8));
    const double ca = std::cos(theta), sa = std::sin(theta);
    // Frame coordinates (u, v) of a source point, shifted so the picture's
    // corners all land at u, v >= 0.
    double u0 = 1e30, v0 = 1e30, u1 = -1e30, v1 = -1e30;
    for (const double cx : {0.0, double(w)})
        for (const double cy : {0.0, double(h)}) {
            const double u = (cx * ca + cy * sa) / stretch, v = (-cx * sa + cy * ca) * stretch;
            u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
        }
    const auto ToU = [&](double x, double y) { return (x * ca + y * sa) / stretch - u0; };
    const auto ToV = [&](double x, double y) { return (-x * sa + y * ca) * stretch - v0; };
    CJitterCells cells(SIZE{int(std::ceil(u1 - u0)) + 1, int(std::ceil(v1 - v0)) + 1}, s, 0.9);
    // Busy cells (the top 30 % by edge energy) get two more facets, so faces
    // and edges are cut finer than sky.
    const int nCells = cells.CellsX() * cells.CellsY();
    std::vector<double> vSum(nCells, 0.0), vCount(nCells, 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = cells.CellAt(ToU(x, y), ToV(x, y));
            vSum[c] += vEdge[std::size_t(y) * w + x];
            vCount[c] += 1;
        }
    std::vector<double> vMean;
    for (int c = 0; c < nCells; ++c)
        if (vCount[c] > 0) vMean.push_back(vSum[c] / vCount[c]);
    double busy = 1e30;
    if (!vMean.empty()) {
        const std::size_t iCut = std::min(vMean.size() - 1, std::size_t(vMean.size() * 0.7));
        std::nth_element(vMean.begin(), vMean.begin() + iCut, vMean.end());
        busy = std::max(1.0, vMean[iCut]);
    }
    for (int c = 0; c < nCells; ++c)
        if (vCount[c] > 0 && vSum[c] / vCount[c] >= busy) cells.AddSeeds(c, 2);

    // Each facet's seed back in the picture, and how it sees its piece.
    std::vector<CFacet> vFacet(cells.SeedCount());
    std::vector<double> vSx(vFacet.size()), vSy(vFacet.size());
    for (std::size_t i = 0; i < vFacet.size(); ++i) {
        const double u = cells.SeedX(int(i)) + u0, v = cells.SeedY(int(i)) + v0;
        const double fu = u * stretch, fv = v / stretch;
        vSx[i] = fu * ca - fv * sa;
        vSy[i] = fu * sa + fv * ca;
        CFacet& f = vFacet[i];
        f.ox = float(RandomReal(-0.3, 0.3) * s);
        f.oy = float(RandomReal(-0.3, 0.3) * s);
        f.zoom = float(RandomReal(0.88, 1.15));
        const double a = RandomReal(0.0, TWO_PI), g = RandomReal(0.1, 0.3) / s;
        f.gx = float(std::cos(a) * g);
        f.gy = float(std::sin(a) * g);
        f.tone = float(RandomReal(0.92, 1.08));
    }
    // Dark photos are brightened (up to three times) so their planes show.
    std::size_t hist[256] = {};
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* q = src.Row(y);
        for (int x = 0; x < w; ++x, q += 3)
            ++hist[(29 * q[0] + 150 * q[1] + 77 * q[2]) >> 8];
    }
    int top = 255;
    for (std::size_t n = 0; top > 0; --top)
        if ((n += hist[top]) * 50 >= std::size_t(w) * h) break;
    const double gain = std::clamp(200.0 / std::max(1, top), 1.0, 3.0);
    SetPercent(ctx.progress, 0, 20, 100);

    // Thin seams along the facet borders, in destination pixels; a facet
    // darkens towards the borders that face away from its light.
    const double seam = std::max(0.6 * aa, PercentOfDiagonal(0.12, dst.Size()));
    const double ramp = 0.22 * s;
    float bgr[3];
    for (int y = 0; y < H; ++y) {
        std::uint8_t* p = dst.Row(y);
        const double py = (y + 0.5) / aa - 0.5;
        for (int x = 0; x < W; ++x, p += 3) {
            const double px = (x + 0.5) / aa - 0.5;
            const CJitterCells::CHit hit = cells.Nearest(ToU(px, py), ToV(px, py));
            const CFacet& f = vFacet[hit.id];
            const double sx = vSx[hit.id], sy = vSy[hit.id];
            const double dx = px - sx, dy = py - sy;
            SampleBilinear(src, sx + dx * f.zoom + f.ox, sy + dy * f.zoom + f.oy, bgr);
            const double light = f.gx * dx + f.gy * dy;
            double k = gain * f.tone * (1.0 + light);
            if (hit.id2 >= 0 && hit.edge < ramp) {
                const double nx = vSx[hit.id2] - sx, ny = vSy[hit.id2] - sy;
                if (nx * f.gx + ny * f.gy < 0) {
                    const double t = 1.0 - hit.edge / ramp;
                    k *= 1.0 - 0.4 * t * t;
                }
            }
            k *= 0.4 + 0.6 * SmoothStep(seam - 0.5, seam + 0.5, hit.edge * aa);
            // A little less saturation, so the facets read as paint; the lit
            // side of a plane shows even on black.
            const double sheen = 90.0 * std::max(0.0, light);
            const float lum = 0.114f * bgr[0] + 0.587f * bgr[1] + 0.299f * bgr[2];
            for (int c = 0; c < 3; ++c) {
                const double v = (lum + 0.85f * (bgr[c] - lum)) * k + sheen;
                p[c] = std::uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
            }
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 20, 100, y * 100 / H, y == 0 ? "Cubing..." : nullptr);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
