/*
 * Draws a two-ink sketch on paper. Dark strokes in m_col0 hatch the dark zone of the force field
 * and light strokes in m_col1 hatch its light zone, each stroke a short bowed three-point polyline
 * painted into the bitmap and onto the vector page. Apply resolves the paper against both inks,
 * draws the background, and builds the force field and a flow field. It then runs the dark layer
 * before the light one, so highlights land on top. Strokes are placed by rejecting random pixels,
 * with at most forty tries per stroke.
 */
#include "RoughSketch.h"

#include "Paper.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const STATUS_TEXTS[] = {"Getting the paper...", "Background drawing...",
                                    "Highlighting...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    // Refuses only when both counts are zero; either layer alone may be empty.
    return v.Number("m_iStrokes0") == 0 && v.Number("m_iStrokes1") == 0
               ? "You need at least some strokes!"
               : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 289,
                          .pszDialogCaption = "Rough Sketch Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .pfnOkCheck = CheckSettings};

} // namespace

CRoughSketch::CRoughSketch() {
    // Marks the filter as producing vector output, which Apply writes through ctx.psOp.
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CRoughSketch::Info() const {
    return INFO;
}

void CRoughSketch::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_AreaPcent0", m_AreaPcent0, 50.0).Limits(5, 95).Caption("Area % 0");
    t.Colour("m_col0", m_col0, RGB(0, 0, 0)).Caption("0 Color");
    t.Int("m_iDir0", m_iDir0, 89).Limits(0, 179).Caption("Dir 0");
    t.Int("m_iStrokes0", m_iStrokes0, 15000).Limits(0, 30000).Caption("Strokes 0");
    t.Real("m_LengthPcent0", m_LengthPcent0, 2.55).Limits(0.1, 5).Caption("Length % 0");
    t.Real("m_AreaPcent1", m_AreaPcent1, 50.0).Limits(5, 95).Caption("Area % 1");
    t.Colour("m_col1", m_col1, RGB(255, 255, 255)).Caption("1 Color");
    t.Int("m_iDir1", m_iDir1, 89).Limits(0, 179).Caption("Dir 1");
    t.Int("m_iStrokes1", m_iStrokes1, 15000).Limits(0, 30000).Caption("Strokes 1");
    t.Real("m_LengthPcent1", m_LengthPcent1, 2.55).Limits(0.1, 5).Caption("Length % 1");
}

void CRoughSketch::AutoChoose(CHsvSelection& hsv, SIZE) {
    // Resets the background to its defaults before the paper colour is chosen.
    m_Bkg = CBkg{};
    switch (RandomInt(0, 3)) {
    case 0: { // charcoal and white chalk on tinted paper
        m_Bkg.m_col1 =
            CHsvSelection(RandomReal(20, 40), RandomReal(0.1, 0.25), RandomReal(0.55, 0.75))
                .Colour();
        m_col0 = RGB(28, 26, 30);
        m_col1 = RGB(250, 248, 242);
        break;
    }
    case 1: // sepia and cream on cream paper
        m_Bkg.m_col1 = RGB(226, 212, 182);
        m_col0 = RGB(70, 40, 20);
        m_col1 = RGB(255, 250, 235);
        break;
    case 2: // black and white chalk on a dark board
        m_Bkg.m_col1 =
            CHsvSelection(RandomReal(0, 360), RandomReal(0.1, 0.35), RandomReal(0.3, 0.4)).Colour();
        m_col0 = RGB(14, 14, 18);
        m_col1 = RGB(250, 250, 250);
        break;
    default: // graphite and white on blue-grey paper
        m_Bkg.m_col1 =
            CHsvSelection(RandomReal(200, 230), RandomReal(0.08, 0.2), RandomReal(0.6, 0.72))
                .Colour();
        m_col0 = RGB(38, 38, 44);
        m_col1 = RGB(255, 255, 255);
        break;
    }
    m_AreaPcent0 = RandomReal(30, 65);
    m_AreaPcent1 = RandomReal(30, 65);
    m_LengthPcent0 = RandomReal(0.8, 4);
    m_LengthPcent1 = RandomReal(0.8, 4);
    // Enough strokes to cover each zone about as densely whatever their length.
    auto count = [](double dArea, double dLength) {
        // At area 50 and length 2.5 with factor 1 this gives 9000 strokes. Area 30 with length 4
        // gives 9000 × 0.6 × 0.625 = 3375. The result is held within 2000..30000.
        return std::clamp(int(9000 * dArea / 50 * 2.5 / dLength * RandomReal(0.7, 1.3)), 2000,
                          30000);
    };
    m_iStrokes0 = count(m_AreaPcent0, m_LengthPcent0);
    m_iStrokes1 = count(m_AreaPcent1, m_LengthPcent1);
    m_iDir0 = RandomInt(0, 179);
    // Keeps the second direction within 40 degrees of the first and wraps it into 0..179: 10 − 30
    // + 180 = 160.
    m_iDir1 = (m_iDir0 + RandomInt(-40, 40) + 180) % 180;
    hsv.SetInvert(false);
    hsv.SetSmooth(2);
}

namespace {

// One layer of hatching: which zone, in which ink and direction.
struct CLayer {
    // The dark layer hatches pixels at or below iLevel and may also draw outlines; the light layer
    // hatches pixels at or above it.
    bool bDark;
    int iLevel;
    COLORREF col;
    int iDir;
    int nStrokes;
    double dLengthPcent;
};

} // namespace

bool CRoughSketch::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    SetPercent(ctx.progress, 0, 5, 0, "Getting the paper...");
    const COLORREF inks[2] = {m_col0, m_col1};
    const CBkg paper = ResolvePaper(m_Bkg, inks, 2);
    DrawBackground(dst, src, paper, ctx.progress);
    WriteVectorBackground(ctx.psOp, paper, dst.Size());
    CFieldHold field;
    field.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!field.pFF) return false;
    const std::size_t n = std::size_t(sz.cx) * sz.cy;
    const CFlowField flow(field.pFF, sz, 6);
    // Both layers empty would leave bare paper (or the photo): a preset may
    // hold that although the dialog refuses it, so both then draw their usual count.
    const bool bNone = m_iStrokes0 <= 0 && m_iStrokes1 <= 0;
    const CLayer layers[2] = {{true, LevelFromBottom(field.pFF, n, m_AreaPcent0), m_col0, m_iDir0,
                               bNone ? 15000 : std::max(0, m_iStrokes0), m_LengthPcent0},
                              {false, LevelFromTop(field.pFF, n, m_AreaPcent1), m_col1, m_iDir1,
                               bNone ? 15000 : std::max(0, m_iStrokes1), m_LengthPcent1}};
    const double D = Diagonal(dst.Size());
    // The pen is at least one anti-alias step wide, otherwise a thousandth of the diagonal.
    const double dPen = std::max<double>(aa, 0.001 * D);
    const double dJitter = DegToRad(6.0);
    gdi::CPointF pts[3];
    for (int iLayer = 0; iLayer < 2 && !ctx.AbortRequested(); ++iLayer) {
        const CLayer& L = layers[iLayer];
        // Progress runs from 5 to 55 for the dark layer and from 55 to 100 for the light layer.
        const int iLow = iLayer == 0 ? 5 : 55, iHigh = iLayer == 0 ? 55 : 100;
        SetPercent(ctx.progress, iLow, iHigh, 0,
                   iLayer == 0 ? "Background drawing..." : "Highlighting...");
        // A layer with no strokes is skipped, but only after its status text is shown.
        if (L.nStrokes == 0) continue;
        ctx.psOp.SetLineWidth(dPen);
        const double dLength = L.dLengthPcent / 100 * D;
        const double dDir = DegToRad(L.iDir);
        // The cap stops a small or empty zone from looping forever: 15000 strokes allow 600000
        // tries.
        const long long llMaxTries = 40LL * L.nStrokes;
        int nDone = 0;
        for (long long llTry = 0; llTry < llMaxTries && nDone < L.nStrokes; ++llTry) {
            // Checks for an abort and updates progress once every 256 tries.
            if ((llTry & 255) == 0) {
                if (ctx.AbortRequested()) break;
                SetPercent(ctx.progress, iLow, iHigh, int(100LL * nDone / L.nStrokes));
            }
            // A fifth of the dark strokes draw the outlines wherever they are,
            // the rest hatch their zone.
            const bool bOutline = L.bDark && RandomInt(0, 4) == 0;
            const int x = RandomInt(0, sz.cx - 1), y = RandomInt(0, sz.cy - 1);
            const int v = field.pFF[std::size_t(y) * sz.cx + x];
            double a = dDir + RandomReal(-dJitter, dJitter);
            if (bOutline) {
                const double s = flow.Strength(x, y);
                // Outlines go only where the flow strength is at least 0.3, and are accepted with
                // a chance equal to that strength.
                if (s < 0.3 || s < RandomReal(0, 1)) continue;
                a = -flow.Angle(x, y); // screen angles run anticlockwise
            } else {
                // Denser the deeper into the zone, falling off towards the
                // mid-tones, which stay paper.
                const double dDepth = L.bDark ? (L.iLevel - v + 1.0) / (L.iLevel + 1.0)
                                              : (v - L.iLevel + 1.0) / (256.0 - L.iLevel);
                // Accepted with a chance of depth squared. At dark level 100, v = 0 gives depth 1,
                // v = 50 gives about 0.5 and so a 0.25 chance, and v above 100 gives depth 0 or
                // less and is rejected.
                if (dDepth <= 0 || RandomReal(0, 1) > dDepth * dDepth) continue;
                // Below a third of the level, every other stroke is turned 70 degrees,
                // cross-hatching the deepest darks.
                if (L.bDark && v < L.iLevel / 3 && (nDone & 1)) a += DegToRad(70.0);
            }
            const double l = dLength * RandomReal(0.6, 1.2);
            const double dBow = l * RandomReal(-0.06, 0.06);
            // Pressure: charcoal and chalk build up stroke over stroke.
            const int iAlpha = RandomInt(90, 190);
            // uy is negated because screen y grows downward while the angle runs anticlockwise.
            const double ux = std::cos(a), uy = -std::sin(a);
            const double cx = (x + 0.5) * aa, cy = (y + 0.5) * aa;
            pts[0] = {cx - ux * l / 2, cy - uy * l / 2};
            // The middle point is pushed sideways by dBow, up to 6% of the length either way,
            // giving the stroke a slight bow.
            pts[1] = {cx - uy * dBow, cy + ux * dBow};
            pts[2] = {cx + ux * l / 2, cy + uy * l / 2};
            // The vector page has no translucency: a stroke there takes the
            // colour it gives over the paper.
            ctx.psOp.SetRGBColor(MixColours(iAlpha / 255.0, L.col, paper.m_col1));
            // The bitmap gets the stroke at alpha iAlpha, so overlapping strokes build up.
            PaintPolyline(dst, pts, 3, dPen, L.col, &ctx.psOp, iAlpha);
            ++nDone;
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
