/*
 * Plants a bed of flowers on the photo and draws each shape both into the raster output and, when
 * it is open, onto the vector page. AutoChoose picks colours, sizes and a flower count scaled to
 * the petal size and the area, and Describe lists the same parameters with their defaults. Apply
 * takes a force field of the source and keeps only the points at or above a level chosen for the
 * area percentage. It seeds one CFlower per point it finds, draws every leaf first, then each
 * bloom's petals, centre and seeds through the shared fill and disc helpers.
 */
#include "Flowers.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/ParamGroups.h"
#include "engine/PsOp.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Planting...", nullptr};
const char* const STAGE_TEXTS[] = {"Growing...", "Blossoming...", nullptr};

const CFilterInfo INFO = {208, "Flowers Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CFlowers::CFlowers() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFlowers::Info() const {
    return INFO;
}

void CFlowers::Describe(CParamTable& t) {
    t.Bool("m_bFlowerColFromImage", m_bFlowerColFromImage, false)
        .Caption("Flower Color From Image");
    t.Colour("m_colLeaves", m_colLeaves, RGB(5, 100, 5)).Caption("Leaves Color");
    t.Colour("m_colPetals", m_colPetals, RGB(100, 150, 0)).Caption("Petals Color");
    t.Colour("m_colCenter", m_colCenter, RGB(255, 100, 20)).Caption("Center Color");
    t.Real("m_CenDiam", m_CenDiam, 2.15).Limits(0.25, 4.05).Caption("Cen Diameter");
    t.Real("m_LeafLength", m_LeafLength, 3.5).Limits(1, 6).Caption("Leaf Length");
    t.Real("m_LeafWidth", m_LeafWidth, 27.5).Limits(5, 50).Caption("Leaf Width");
    t.Real("m_PetalLength", m_PetalLength, 3.5).Limits(1, 6).Caption("Petal Length");
    t.Real("m_PetalWidth", m_PetalWidth, 27.5).Limits(5, 50).Caption("Petal Width");
    // Only a UI range is set here, so Apply caps the count itself at 20000; the petal count below
    // is likewise clamped there to 3..24.
    t.UInt("m_iNumFlowers", m_iNumFlowers, 1250).Caption("Number of Flowers").UiRange(1, 10000);
    t.UInt("m_iNumPetals", m_iNumPetals, 9).Caption("Number of Petals").UiRange(3, 20);
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(1, 100);
    t.Real("m_Variability", m_Variability, 0.375).Limits(0, 0.75).Caption("Variability");
}

void CFlowers::AutoChoose(CHsvSelection&, SIZE) {
    // Image-coloured petals about 55 times in 100.
    m_bFlowerColFromImage = RandomInt(1, 100) <= 55;
    double r, g, b;
    // Leaf hues between 80 and 150 degrees, kept fairly saturated and of middling value.
    const double h = RandomReal(80, 150), sat = RandomReal(0.5, 0.9);
    HsvToRgb(h, sat, RandomReal(0.3, 0.6), r, g, b);
    m_colLeaves = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
    m_colPetals = ScaleColour(RandomColour(), 1.4);
    // The centre takes a colour chosen to stand out against the petals.
    m_colCenter = ContrastColour(m_colPetals);
    m_CenDiam = RandomReal(0.5, 2.5);
    m_LeafLength = RandomReal(1.5, 5);
    m_PetalLength = RandomReal(1.5, 5);
    m_LeafWidth = RandomReal(15, 45);
    m_PetalWidth = RandomReal(15, 45);
    m_iNumPetals = unsigned(RandomInt(5, 16));
    m_iAreaPcent = unsigned(RandomInt(30, 90));
    m_Variability = RandomReal(0.1, 0.6);
    // The count grows with the area and shrinks with the square of the petal length. For example,
    // PetalLength 3.5 gives s = 0.035, and area 50 with factor 2 gives int(2 * 0.5 * 0.48 / (pi *
    // 0.035^2)) = 124, then clamped to 50..10000.
    const double s = m_PetalLength / 100;
    m_iNumFlowers = unsigned(std::clamp(
        int(RandomReal(1.5, 3) * (m_iAreaPcent / 100.0) * 0.48 / (3.14159265358979 * s * s)), 50,
        10000));
}

namespace {

// One planted flower. x and y are in output pixels, already scaled by the AA level. sigma scales
// every length, rot turns the petal ring, and leafJitter offsets the two leaf angles in radians.
struct CFlower {
    double x, y, sigma, rot, leafJitter[2];
    COLORREF colLeaf;
};

} // namespace

bool CFlowers::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int H = dst.Height();

    SetPercent(ctx.progress, 0, 10, 0, "Planting...");
    std::vector<std::uint8_t> vField;
    // With no force field nothing is drawn and the render fails.
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    // L comes from LevelFromTop for the clamped area percentage, capped at 255. Only pixels whose
    // field value reaches L can hold a flower.
    const int L = std::min(255, LevelFromTop(vField.data(), vField.size(),
                                             std::clamp(double(m_iAreaPcent), 1.0, 100.0)));
    CBkg ground;
    ground.m_bImage = true;
    DrawBackground(dst, src, ground, ctx.progress);
    if (ctx.AbortRequested()) return false;

    // The bed: centres in the chosen part, each flower with its own size,
    // turn and leaf green.
    const double dVar = std::clamp(m_Variability, 0.0, 0.75);
    const int nWanted = int(std::min(m_iNumFlowers, 20000u));
    std::vector<CFlower> vFlowers;
    POINT pt;
    for (int i = 0; i < nWanted; ++i) {
        // A draw that finds no point is skipped, so fewer than nWanted flowers may be planted.
        if (!RandomFieldPoint(
                vField.data(), sz, [L](int v) { return v >= L; }, pt))
            continue;
        CFlower f;
        // The random fraction spreads centres inside the source pixel before scaling to output
        // pixels.
        f.x = (pt.x + RandomReal(0, 1)) * aa, f.y = (pt.y + RandomReal(0, 1)) * aa;
        // sigma lies in [1 - dVar, 1 + dVar], so 0.375 gives sizes from 0.625 to 1.375 times the
        // base.
        f.sigma = 1 + dVar * RandomReal(-1, 1);
        f.rot = RandomReal(0, 6.283185307);
        // Each leaf turns by up to 40 * dVar degrees either way, for example about 15 degrees at
        // 0.375.
        f.leafJitter[0] = DegToRad(dVar * RandomReal(-40, 40));
        f.leafJitter[1] = DegToRad(dVar * RandomReal(-40, 40));
        f.colLeaf = WobbleColor(m_colLeaves, 0.3 * dVar);
        vFlowers.push_back(f);
    }

    std::vector<gdi::CRowSpan> vSpans;
    std::vector<POINT> vPts;
    // Rasterises a contour into rows, blends it fully opaque, and writes the same polygon to the
    // vector page only when that page is open. The span and point buffers are shared between
    // calls.
    auto fill = [&](const gdi::CContour& c, COLORREF col) {
        ContourSpans(c, H, vSpans);
        BlendSpans(dst, vSpans, col, 255);
        if (ctx.psOp.IsOpen()) {
            ContourPoints(c, vPts);
            ctx.psOp.SetRGBColor(col);
            ctx.psOp.FillPolygon(vPts.data(), int(vPts.size()));
        }
    };
    // A round box whose corner radii equal its half-size is a filled circle of radius r. The span
    // buffer is cleared first because it is shared with fill.
    auto disc = [&](CRealPoint c, double r, COLORREF col) {
        vSpans.clear();
        gdi::RasteriseRoundBox(c.x - r, c.y - r, c.x + r, c.y + r, r, r, 0, H, vSpans);
        BlendSpans(dst, vSpans, col, 255);
        if (ctx.psOp.IsOpen()) {
            ctx.psOp.SetRGBColor(col);
            ctx.psOp.FillCircle(c.x, c.y, r);
        }
    };
    const double D = Diagonal(dst.Size());
    // Lengths are percents of the output diagonal, and widths are percents of the shape's own
    // length. For example, LeafLength 3.5 on a 1000-pixel diagonal gives a 35-pixel leaf, and
    // LeafWidth 27.5 makes it about 9.6 pixels wide.
    const double dLeafLen = std::clamp(m_LeafLength, 1.0, 6.0) / 100 * D;
    const double dLeafW = std::clamp(m_LeafWidth, 5.0, 50.0) / 100;
    const double dPetalLen = std::clamp(m_PetalLength, 1.0, 6.0) / 100 * D;
    const double dPetalW = std::clamp(m_PetalWidth, 5.0, 50.0) / 100;
    const double dCen = std::clamp(m_CenDiam, 0.25, 4.05) / 100 * D;
    const int nPetals = int(std::clamp(m_iNumPetals, 3u, 24u));
    const int n = int(vFlowers.size());

    // All leaves first, so no leaf covers an earlier bloom; they spread to
    // the lower sides like a plant's.
    SetPercent(ctx.progress, 10, 50, 0);
    SetStatusText(ctx.progress, "Growing...");
    for (int i = 0; i < n; ++i) {
        const CFlower& f = vFlowers[std::size_t(i)];
        // Never shorter than two AA pixels, so tiny leaves still show at every AA level.
        const double len = std::max(dLeafLen * f.sigma, 2.0 * aa);
        for (int k = 0; k < 2; ++k) {
            // The angles are 90 degrees plus or minus 70, that is 20 and 160 degrees, one leaf to
            // each side.
            const double a = 1.5707963268 + (k ? 1.2217 : -1.2217) + f.leafJitter[k];
            fill(LeafPoly(ELeaf::Pointed, {f.x, f.y}, a, len, len * dLeafW), f.colLeaf);
            // The midrib, a thin darker leaf inside.
            fill(
                LeafPoly(ELeaf::Pointed, {f.x, f.y}, a, 0.85 * len, std::max(0.06 * len, 0.6 * aa)),
                ScaleColour(f.colLeaf, 0.7));
        }
        // The abort check and the progress update run once every 64 flowers; n is at least 1
        // inside the loop, so the division is defined.
        if ((i & 63) == 63) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 10, 50, i * 100 / n);
        }
    }

    SetStatusText(ctx.progress, "Blossoming...");
    float bgr[3];
    for (int i = 0; i < n; ++i) {
        const CFlower& f = vFlowers[std::size_t(i)];
        COLORREF colPetal = m_colPetals;
        if (m_bFlowerColFromImage) {
            // Centres are mapped back to source pixels, and 0.5 is subtracted so the bilinear
            // sample lines up with pixel centres. The samples come back in blue, green, red order.
            SampleBilinear(src, f.x / aa - 0.5, f.y / aa - 0.5, bgr);
            double hh, ss, vv;
            RgbToHsv(bgr[2] / 255.0, bgr[1] / 255.0, bgr[0] / 255.0, hh, ss, vv);
            double r, g, b;
            // Lifted a little, so blooms on a dark ground still open.
            HsvToRgb(std::fmod(hh + 360.0, 360.0), std::min(1.0, ss * 1.2), 0.3 + 0.7 * vv, r, g,
                     b);
            colPetal = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
        }
        const double len = std::max(dPetalLen * f.sigma, 2.0 * aa);
        // The centre radius is half the scaled diameter, at least half an AA pixel, and at most
        // 0.45 of the petal length. For example, dCen 21.5 and len 35 give rc = 10.75.
        const double rc = std::min(std::max(dCen * f.sigma / 2, 0.5 * aa), 0.45 * len);
        const CRealPoint c{f.x, f.y};
        for (int k = 0; k < nPetals; ++k) {
            const double a = f.rot + k * 6.283185307 / nPetals;
            // Each petal starts 0.3 rc out from the centre. A smaller copy at 0.6 of its size and
            // 82% brightness shades the inner part.
            fill(PetalPoly(c, a, 0.3 * rc, len, len * dPetalW), colPetal);
            fill(PetalPoly(c, a, 0.3 * rc, 0.6 * len, 0.6 * len * dPetalW),
                 ScaleColour(colPetal, 0.82));
        }
        // The centre is drawn after the petals so it covers their bases.
        disc(c, rc, m_colCenter);
        // Seeds on the centre.
        const COLORREF colSeed = ScaleColour(m_colCenter, 0.6);
        // Seeds appear only on centres at least two AA pixels in radius: six discs 60 degrees
        // apart, half-way out, each 0.15 rc wide.
        if (rc >= 2.0 * aa)
            for (int k = 0; k < 6; ++k) {
                const double a = f.rot + k * 1.0471975512;
                disc({c.x + 0.5 * rc * std::cos(a), c.y + 0.5 * rc * std::sin(a)}, 0.15 * rc,
                     colSeed);
            }
        if ((i & 63) == 63) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 50, 100, i * 100 / n);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    // An abort requested after the last check still reports failure.
    return !ctx.AbortRequested();
}
