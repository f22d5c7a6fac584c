/*
 * Grows ivy over the part of the photo that the force field ranks highest, on top of either a
 * brick wall or a painted background. Describe and AutoChoose fill the parameters that Apply
 * reads. Apply first builds the field and a blurred steering copy, then grows every shoot as a
 * short walk of stem points with leaves, all on the original's pixel scale, and only afterwards
 * draws them. Each stroke and polygon is issued twice, to the device context at the anti-aliasing
 * scale and to the vector output in ctx.psOp. A coarse cell grid shared by all shoots limits how
 * many leaves crowd one spot.
 */
#include "Ivy.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "Wall.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Null-terminated; Apply passes these same strings to SetPercent and SetStatusText.
const char* const STATUS_TEXTS[] = {"Compost...", nullptr};
const char* const STAGE_TEXTS[] = {"Laying bricks...", "Background...", nullptr};

const CFilterInfo INFO = {214, "Ivy Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CIvy::CIvy() {
    // Apply writes every stem, leaf and vein to ctx.psOp as well as to pixels.
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CIvy::Info() const {
    return INFO;
}

// The wall and background groups register their own parameters first, then the ivy's own entries
// follow, each with its default.
void CIvy::Describe(CParamTable& t) {
    m_Wall.Describe(t);
    m_Bkg.Describe(t);
    t.Bool("m_bBkgIsWall", m_bBkgIsWall, false).Caption("Background Is Wall");
    t.Colour("m_colLeafFill", m_colLeafFill, RGB(65, 188, 4)).Caption("Leaf Fill Color");
    t.Colour("m_colLeafLine", m_colLeafLine, RGB(65, 100, 4)).Caption("Leaf Line Color");
    // Share of the force field kept as the growing area; Apply clamps it to 1..100 before asking
    // for the matching threshold.
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(0, 100);
    // Despite the caption, this is the number of shoots Apply tries to seed. Apply clamps it to
    // 1..5000, and AutoChoose may set up to 3000, which is above the UI range.
    t.UInt("m_iNumNodes", m_iNumNodes, 120).Caption("Number of Nodes").UiRange(1, 250);
    // Leaf length as a percentage of the image diagonal; Apply clamps it to 2..6 again.
    t.Real("m_LeafSizePcent", m_LeafSizePcent, 4.0).Limits(2, 6).Caption("Leaf Size %");
}

void CIvy::AutoChoose(CHsvSelection& hsv, SIZE) {
    // About 65% of runs get the brick wall.
    m_bBkgIsWall = RandomReal(0, 1) < 0.65;
    m_Wall.ChooseRandom();
    m_Bkg.ChooseRandomBkg(0.5, 40, 30);
    // 80% of runs take a hue between 75 and 130 with fairly strong saturation.
    if (RandomReal(0, 1) < 0.8) {
        const double dHue = RandomReal(75, 130), dSat = RandomReal(0.6, 0.95);
        m_colLeafFill = CHsvSelection(dHue, dSat, RandomReal(0.45, 0.8)).Colour();
    } else {
        m_colLeafFill = CHsvSelection(RandomReal(0, 30), 0.8, 0.7).Colour(); // autumn
    }
    m_colLeafLine = ScaleColour(m_colLeafFill, 0.55);
    m_iAreaPcent = unsigned(RandomInt(30, 85));
    m_LeafSizePcent = RandomReal(2, 6);
    // Enough shoots to dress the area about one and a half times over.
    const double c = RandomReal(1.5, 3);
    // Example: c = 2, area 50, leaf 4 gives 2*50*20/16 = 125 shoots. Larger leaves cut the count
    // quadratically, and the clamp keeps it between 20 and 3000.
    m_iNumNodes = unsigned(
        std::clamp(int(c * m_iAreaPcent * 20 / (m_LeafSizePcent * m_LeafSizePcent)), 20, 3000));
    hsv.SetInvert(RandomBool());
}

namespace {

// Stored in the original's pixels with the angle in radians; Apply multiplies by aa only when
// drawing.
struct CLeaf {
    gdi::CPointF node; // on the stem, original's pixels
    double dAngle;
    double dLength;
};

// Apply drops any shoot whose stem never got past its seed point.
struct CShoot {
    std::vector<gdi::CPointF> vStem; // original's pixels
    std::vector<CLeaf> vLeaves;
};

} // namespace

// Returns false if the force field cannot be built, the wall stage fails, or an abort is
// requested.
bool CIvy::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int w = src.Width(), h = src.Height();
    const int aa = ctx.GetAALevel();
    const SIZE sz{w, h};
    SetPercent(ctx.progress, 0, 10, 0, "Compost...");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // The field must go back through ReleaseForceFieldRam, so it is copied into vF and freed at
    // once.
    const std::vector<std::uint8_t> vF(pFF, pFF + std::size_t(w) * h);
    ReleaseForceFieldRam(pFF);
    // L is the threshold LevelFromTop gives for the area percentage, capped at 255. Only pixels at
    // or above L count as inside the ivy's area, both for seeding and for growth.
    const int L = std::min(
        255, LevelFromTop(vF.data(), vF.size(), std::clamp(double(m_iAreaPcent), 1.0, 100.0)));
    // A smoothed copy steers the shoots towards the heart of the area.
    std::vector<float> vSteer(vF.begin(), vF.end());
    // Kept as floats so the blurred values can rank the neighbouring candidates in the growth
    // loop.
    BoxBlur(vSteer.data(), sz, 1, 2, 2);

    if (m_bBkgIsWall) {
        SetStatusText(ctx.progress, "Laying bricks...");
        // The wall stage reports over 0..10 and can fail, which ends Apply with false. The
        // background branch has no failure path.
        if (!DrawBrickWall(dst, m_Wall, aa, ctx, 0, 10, &ctx.psOp)) return false;
    } else {
        SetStatusText(ctx.progress, "Background...");
        DrawBackground(dst, src, m_Bkg, ctx.progress);
        WriteVectorBackground(ctx.psOp, m_Bkg, dst.Size());
    }

    // Growth, on the original's scale so every level grows the same ivy.
    const double dLeaf = std::clamp(m_LeafSizePcent, 2.0, 6.0) / 100 * Diagonal(sz);
    const double dStep = 0.7 * dLeaf;
    // One cell per leaf length. The +1 covers the partial last cell, and max(1) keeps the grid
    // non-empty.
    const int nCellsX = std::max(1, int(w / dLeaf) + 1), nCellsY = std::max(1, int(h / dLeaf) + 1);
    std::vector<std::uint8_t> vCells(std::size_t(nCellsX) * nCellsY, 0);
    auto inside = [&](double x, double y) {
        // The bounds test runs before the lookup, so vF is never indexed outside the image.
        return x >= 0 && y >= 0 && x < w && y < h && vF[std::size_t(y) * w + std::size_t(x)] >= L;
    };
    const int nShoots = int(std::clamp(m_iNumNodes, 1u, 5000u));
    std::vector<CShoot> vShoots;
    vShoots.reserve(std::size_t(nShoots));
    for (int i = 0; i < nShoots; ++i) {
        POINT pt;
        if (!RandomFieldPoint(
                vF.data(), sz, [&](int v) { return v >= L; }, pt))
            continue;
        // Starts pointing up (y grows downward) within 60 degrees either side.
        double dHeading = DegToRad(-90 + RandomReal(-60, 60));
        const int K = RandomInt(4, 10);
        CShoot shoot;
        gdi::CPointF p{pt.x + 0.5, pt.y + 0.5};
        shoot.vStem.push_back(p);
        for (int k = 0; k < K; ++k) {
            // Three candidates: straight on, and about 30 degrees (plus or minus 10) to either
            // side.
            const double a[3] = {dHeading, dHeading + DegToRad(30 + RandomReal(-10, 10)),
                                 dHeading - DegToRad(30 + RandomReal(-10, 10))};
            int iBest = -1;
            float fBest = -1;
            // Keeps the inside candidate with the highest blurred field. The comparison is strict,
            // so a tie goes to the earlier candidate and straight on wins.
            for (int j = 0; j < 3; ++j) {
                const double x = p.x + std::cos(a[j]) * dStep, y = p.y + std::sin(a[j]) * dStep;
                if (!inside(x, y)) continue;
                const float f = vSteer[std::size_t(y) * w + std::size_t(x)];
                if (f > fBest) fBest = f, iBest = j;
            }
            // The stem stops early once all three candidates leave the area.
            if (iBest < 0) break;
            dHeading = a[iBest];
            p = {p.x + std::cos(dHeading) * dStep, p.y + std::sin(dHeading) * dStep};
            shoot.vStem.push_back(p);
            // Leaves on alternate sides, smaller towards the growing tip.
            const double dSide = (k & 1) ? DegToRad(55) : -DegToRad(55);
            // Example with K = 8: the first leaf is a full dLeaf and the last is 1 - 0.45*7/8 =
            // 0.61 of it, each times a jitter of 0.85 to 1.15.
            const double dLen = dLeaf * (1 - 0.45 * k / K) * RandomReal(0.85, 1.15);
            const double dAngle = dHeading + dSide;
            const double cx = p.x + std::cos(dAngle) * dLen / 2,
                         cy = p.y + std::sin(dAngle) * dLen / 2;
            // Leaf centres off the image are clamped into the edge cells.
            const int ix = std::clamp(int(cx / dLeaf), 0, nCellsX - 1);
            const int iy = std::clamp(int(cy / dLeaf), 0, nCellsY - 1);
            std::uint8_t& n = vCells[std::size_t(iy) * nCellsX + ix];
            // Each cell takes at most two leaves across all shoots. A leaf refused here is
            // dropped, but the stem still grows.
            if (n < 2) ++n, shoot.vLeaves.push_back({p, dAngle, dLen});
        }
        if (shoot.vStem.size() > 1) vShoots.push_back(std::move(shoot));
        // Abort and progress (10..40) are checked once every 64 seeds.
        if (i % 64 == 63) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 10, 40, i * 100 / nShoots);
        }
    }

    // Stems, then their leaves: shaded by the photo's tone beneath, outlined,
    // with a stalk and veins.
    gdi::CDC* pDC = dst.GetDC();
    // Saved so the DC's pen and brush can be restored after drawing.
    const gdi::CPen penOld = pDC->GetPen();
    const gdi::CBrush brushOld = pDC->GetBrush();
    const COLORREF colStem = MixColours(0.5, m_colLeafLine, RGB(90, 70, 40));
    // Stem width is dLeaf/14 at output scale and never thinner than aa. Example: dLeaf 200 and aa
    // 2 give 29.
    const int iStemPen = std::max(aa, int(std::lround(dLeaf * aa / 14)));
    const CHsvSelection fill(m_colLeafFill);
    std::vector<POINT> vPts;
    std::vector<gdi::CPointF> vPath;
    // Maps original pixels to output pixels, rounding to the nearest integer.
    auto P = [&](double x, double y) {
        return POINT{int(std::lround(x * aa)), int(std::lround(y * aa))};
    };
    // Uses whatever pen and psOp colour and width were set last. The veins therefore take the leaf
    // outline settings chosen just before them.
    auto line = [&](double x0, double y0, double x1, double y1) {
        const POINT a = P(x0, y0), b = P(x1, y1);
        pDC->MoveTo(a.x, a.y);
        pDC->LineTo(b.x, b.y);
        ctx.psOp.WriteLine(a.x, a.y, b.x, b.y);
    };
    for (std::size_t i = 0; i < vShoots.size(); ++i) {
        const CShoot& s = vShoots[i];
        // Works on a copy so the stored stem keeps its unsmoothed points; two Chaikin passes round
        // the corners.
        vPath = s.vStem;
        Chaikin(vPath, 2);
        vPts.clear();
        for (const gdi::CPointF& q : vPath)
            vPts.push_back(P(q.x, q.y));
        pDC->SelectPen(gdi::CPen{gdi::PS_SOLID, iStemPen, colStem});
        pDC->Polyline(vPts.data(), int(vPts.size()));
        ctx.psOp.SetRGBColor(colStem);
        ctx.psOp.SetLineWidth(iStemPen);
        ctx.psOp.WritePolyline(vPts.data(), int(vPts.size()));
        for (const CLeaf& leaf : s.vLeaves) {
            const double ca = std::cos(leaf.dAngle), sa = std::sin(leaf.dAngle);
            // The leaf's base sits a quarter of its length out from the node, which leaves room
            // for a stalk.
            const double bx = leaf.node.x + ca * 0.25 * leaf.dLength;
            const double by = leaf.node.y + sa * 0.25 * leaf.dLength;
            // The photo is sampled under the leaf's middle, clamped to the image.
            const int sx = std::clamp(int(bx + ca * leaf.dLength / 2), 0, w - 1);
            const int sy = std::clamp(int(by + sa * leaf.dLength / 2), 0, h - 1);
            // Rows hold bytes in B, G, R order, so RGB gets them reversed.
            const std::uint8_t* ps = src.Row(sy) + std::size_t(sx) * 3;
            const double dLuma = Luma(RGB(ps[2], ps[1], ps[0])) / 255.0;
            // Keeps the fill's hue and saturation but scales its value from 0.6 times (black
            // beneath) to 1.1 times (white beneath), capped at 1, then adds a small random wobble.
            const COLORREF col =
                WobbleColor(CHsvSelection(fill.Hue(), fill.Sat(),
                                          std::min(1.0, fill.Val() * (0.6 + 0.5 * dLuma)))
                                .Colour(),
                            0.08);
            // Built directly at output scale, with a width of 0.9 times the length.
            const gdi::CContour poly = LeafPoly(ELeaf::Ivy, {bx * aa, by * aa}, leaf.dAngle,
                                                leaf.dLength * aa, 0.9 * leaf.dLength * aa);
            // vPts is reused, so it now holds the leaf polygon instead of the stem.
            ContourPoints(poly, vPts);
            pDC->SelectPen(gdi::CPen{gdi::PS_SOLID, aa, m_colLeafLine});
            pDC->SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, col});
            pDC->Polygon(vPts.data(), int(vPts.size()));
            ctx.psOp.SetRGBColor(col);
            ctx.psOp.FillPolygon(vPts.data(), int(vPts.size()));
            ctx.psOp.SetRGBColor(m_colLeafLine);
            ctx.psOp.SetLineWidth(aa);
            ctx.psOp.StrokePolygon(vPts.data(), int(vPts.size()));
            // The stalk, the midrib and a fan of side veins.
            line(leaf.node.x, leaf.node.y, bx, by);
            // The midrib runs 80% of the leaf's length from the base.
            line(bx, by, bx + ca * 0.8 * leaf.dLength, by + sa * 0.8 * leaf.dLength);
            // One or two pairs of side veins start at 15% and 35% along the midrib. Each turns
            // 0.75 radians either way and is 35% of the leaf long.
            const int nSide = RandomInt(1, 2);
            for (int k = 0; k < nSide; ++k) {
                const double ox = bx + ca * (0.15 + 0.2 * k) * leaf.dLength;
                const double oy = by + sa * (0.15 + 0.2 * k) * leaf.dLength;
                for (double dTurn : {-0.75, 0.75}) {
                    const double va = leaf.dAngle + dTurn;
                    line(ox, oy, ox + std::cos(va) * 0.35 * leaf.dLength,
                         oy + std::sin(va) * 0.35 * leaf.dLength);
                }
            }
        }
        if (i % 16 == 15) {
            // Uses break rather than return so the pen and brush are still restored; the final
            // line then reports the abort.
            if (ctx.AbortRequested()) break;
            SetPercent(ctx.progress, 40, 100, int(i * 100 / vShoots.size()));
        }
    }
    pDC->SelectPen(penOld);
    pDC->SelectBrush(brushOld);
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
