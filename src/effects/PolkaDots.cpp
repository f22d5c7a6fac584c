/*
 * Paints stripes and a hexagonal grid of dots over a background, both aligned with one of four
 * directions. Each is drawn on the raster and, when the vector output is open, as matching filled
 * shapes. Apply copies a tone field from the source through the HSV selection, draws the
 * background, then settles the sizes with SizesInUse. Stripes and dots each blur that field to
 * their own scale and sample it at every band point or dot centre, scaling thickness or diameter
 * by Tone against the colour underneath. Stripes go down first, so the dots lie over them.
 */
#include "PolkaDots.h"

#include "EffectHelpers.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "engine/PsOp.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Polka...", "Polka Polka ", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    // Negative sizes count as off too, as they do in SizesInUse.
    return v.Number("m_DotDiamPcent") <= 0 && v.Number("m_StripeWidthPcent") <= 0
               ? "Either the dots or the stripes or both\nmust be bigger than zero."
               : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 285,
                          .pszDialogCaption = "Polka settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4,
                          .pfnOkCheck = CheckSettings,
                          .eMixRule = EMixRule::Vignette};

} // namespace

CPolkaDots::CPolkaDots() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CPolkaDots::Info() const {
    return INFO;
}

void CPolkaDots::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colDot1", m_colDot1, RGB(0, 128, 255)).Caption("Dot 1 Color");
    t.Colour("m_colDot2", m_colDot2, RGB(255, 128, 0)).Caption("Dot 2 Color");
    t.Colour("m_colStripe1", m_colStripe1, RGB(0, 0, 255)).Caption("Stripe 1 Color");
    t.Colour("m_colStripe2", m_colStripe2, RGB(255, 0, 0)).Caption("Stripe 2 Color");
    t.Real("m_DotDiamPcent", m_DotDiamPcent, 1.0).Caption("Dot Diameter %").UiRange(0, 2);
    t.Enum("m_eStripeDir", m_eStripeDir, 0).Labels(STRIPE_DIR_LABELS).Caption("Stripe Dir");
    t.Real("m_StripeWidthPcent", m_StripeWidthPcent, 2.0).Caption("Stripe Width %").UiRange(0, 5);
}

void CPolkaDots::AutoChoose(CHsvSelection&, SIZE) {
    m_Bkg.ChooseRandomBkg(1.2, 0, 30);
    m_colStripe1 = ScaleColour(RandomColour(), 1.2);
    m_colStripe2 = ContrastColour(m_colStripe1);
    m_colDot1 = ScaleColour(RandomColour(), 1.5);
    m_colDot2 = ContrastColour(m_colDot1);
    // Picks one of the four directions Apply knows; Apply clamps stored values to the same 0 to 3.
    m_eStripeDir = RandomInt(0, 3);
    m_DotDiamPcent = RandomReal(0.6, 2);
    m_StripeWidthPcent = RandomReal(1, 4);
}

namespace {

// Sizes in use: zero turns the stripes or dots off, anything else is kept
// within 0.2 to 10 % of the diagonal; with both off, stripes of the default
// width, so a preset that holds two zeros still gives a picture.
void SizesInUse(double dDot, double dStripe, double& dDotUse, double& dStripeUse) {
    // With dDot = 15 and dStripe = 0.1, the sizes in use are 10 and 0.2.
    dDotUse = dDot > 0 ? std::clamp(dDot, 0.2, 10.0) : 0.0;
    dStripeUse = dStripe > 0 ? std::clamp(dStripe, 0.2, 10.0) : 0.0;
    if (dDotUse == 0 && dStripeUse == 0) dStripeUse = 2.0;
}

} // namespace

bool CPolkaDots::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int W = dst.Width(), H = dst.Height();

    SetPercent(ctx.progress, 0, 50, 0, "Polka...");
    std::vector<std::uint8_t> vField;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    WriteVectorBackground(ctx.psOp, m_Bkg, dst.Size());
    if (ctx.AbortRequested()) return false;

    double dDotPcent, dStripePcent;
    SizesInUse(m_DotDiamPcent, m_StripeWidthPcent, dDotPcent, dStripePcent);
    const int eDir = std::clamp(m_eStripeDir, 0, 3);
    // Along the stripes a, across them n.
    const double k = 0.70710678118654752;
    // Unit directions for the four choices: 0 horizontal, 1 vertical, 2 the rising and 3 the
    // falling diagonal in raster coordinates (y down). k is 1/√2.
    const CRealPoint dirs[4] = {{1, 0}, {0, 1}, {k, -k}, {k, k}};
    // The normal is the direction turned a quarter, so (pa, pn) is an orthonormal frame and at()
    // maps back without scaling.
    const CRealPoint a = dirs[eDir], nrm = {-a.y, a.x};
    // The picture's extent along and across, from its corners, so diagonal
    // stripes reach every corner.
    double amin = 1e30, amax = -1e30, nmin = 1e30, nmax = -1e30;
    // For horizontal stripes this gives pa from 0 to W and pn from 0 to H. For a diagonal, both
    // span the projections of all four corners.
    for (const CRealPoint c : {CRealPoint{0, 0}, CRealPoint{double(W), 0}, CRealPoint{0, double(H)},
                               CRealPoint{double(W), double(H)}}) {
        const double pa = c.x * a.x + c.y * a.y, pn = c.x * nrm.x + c.y * nrm.y;
        amin = std::min(amin, pa), amax = std::max(amax, pa);
        nmin = std::min(nmin, pn), nmax = std::max(nmax, pn);
    }
    auto at = [&](double pa, double pn) {
        return CRealPoint{pa * a.x + pn * nrm.x, pa * a.y + pn * nrm.y};
    };
    std::vector<gdi::CRowSpan> vSpans;
    std::vector<POINT> vPts;
    gdi::CContour clipped;

    // Stripes: bands that swell where the photo's tone calls for their colour.
    if (dStripePcent > 0) {
        const double Ws = PercentOfDiagonal(dStripePcent, dst.Size());
        const std::vector<float> vTone =
            BlurredField(vField, sz, std::max(1, int(Ws / (4 * aa))), 2);
        // Points along a band are every half stripe, but never closer than 0.75 of a source pixel,
        // which bounds the points per band.
        const double dStep = std::max(Ws / 2, 0.75 * aa);
        // Band centres sit at whole multiples of Ws across, from the first at or below the extent
        // to the first at or above it, so both edges are covered.
        const int kFirst = int(std::floor(nmin / Ws)), kLast = int(std::ceil(nmax / Ws));
        const int nSteps = int(std::ceil((amax - amin) / dStep)) + 1;
        // Each band is one closed polygon: the upper edge runs forward in slots 0 to nSteps - 1
        // and the lower edge backward in the rest.
        gdi::CContour band(std::size_t(2 * nSteps));
        for (int kS = kFirst; kS <= kLast; ++kS) {
            // The parity of the band index alternates the two colours, and negative indices
            // alternate too.
            const COLORREF col = (kS & 1) ? m_colStripe2 : m_colStripe1;
            const double pn = kS * Ws;
            for (int i = 0; i < nSteps; ++i) {
                const double pa = amin + i * dStep;
                const CRealPoint c = at(pa, pn);
                // Sampling happens in source coordinates: the destination position divided by the
                // level, less half a pixel to reach pixel centres.
                const double v =
                    MapBilinear(vTone.data(), sz, 1, 0, c.x / aa - 0.5, c.y / aa - 0.5);
                // Never thinner than a pinstripe, so a flat photo still prints.
                const double t = std::max(
                    0.49 * Ws * (0.1 + 0.9 * Tone(int(v + 0.5), col, m_Bkg.m_col1)), 0.5 * aa);
                // t is a half-thickness. A tone of 1 gives 0.49 Ws on each side, so neighbouring
                // bands nearly meet, while a tone of 0 gives 0.049 Ws.
                const CRealPoint up = at(pa, pn - t), dn = at(pa, pn + t);
                band[std::size_t(i)] = {up.x, up.y};
                band[std::size_t(2 * nSteps - 1 - i)] = {dn.x, dn.y};
            }
            ContourSpans(band, H, vSpans);
            BlendSpans(dst, vSpans, col, 255);
            if (ctx.psOp.IsOpen()) {
                // The vector copy is clipped to the picture, so it ends where the raster does.
                ClipContour(band, W, H, clipped);
                ContourPoints(clipped, vPts);
                ctx.psOp.SetRGBColor(col);
                ctx.psOp.FillPolygon(vPts.data(), int(vPts.size()));
            }
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 0, 50, (kS - kFirst) * 100 / std::max(1, kLast - kFirst + 1));
        }
    }

    // Dots on a hexagonal lattice aligned with the stripes, alternate rows in
    // the two colours, growing where the tone calls for them.
    SetPercent(ctx.progress, 50, 100, 0, "Polka Polka ");
    if (dDotPcent > 0) {
        const double dNominal = PercentOfDiagonal(dDotPcent, dst.Size());
        // Pitch P is twice the nominal diameter, and rows are P·√3/2 apart with odd rows shifted
        // by P/2. That puts each dot's six neighbours exactly P away.
        const double P = 2 * dNominal, dRow = P * 0.86602540378;
        const std::vector<float> vMean =
            BlurredField(vField, sz, std::max(1, int(P / (2 * aa))), 2);
        const COLORREF colStripes = MixColours(0.5, m_colStripe1, m_colStripe2);
        // Dots are toned against what lies under them: the stripes' mixed colour, or the
        // background's first colour when stripes are off.
        const COLORREF colGround = dStripePcent > 0 ? colStripes : m_Bkg.m_col1;
        const int jFirst = int(std::floor(nmin / dRow)) - 1,
                  jLast = int(std::ceil(nmax / dRow)) + 1;
        for (int j = jFirst; j <= jLast; ++j) {
            const COLORREF col = (j & 1) ? m_colDot2 : m_colDot1;
            const double pn = j * dRow, dShift = (j & 1) ? P / 2 : 0.0;
            const int iFirst = int(std::floor(amin / P)) - 1, iLast = int(std::ceil(amax / P)) + 1;
            vSpans.clear();
            for (int i = iFirst; i <= iLast; ++i) {
                const CRealPoint c = at(i * P + dShift, pn);
                // Centres more than a pitch outside the picture are skipped.
                if (c.x < -P || c.y < -P || c.x > W + P || c.y > H + P) continue;
                const double v =
                    MapBilinear(vMean.data(), sz, 1, 0, c.x / aa - 0.5, c.y / aa - 0.5);
                // Diameter follows the square root of tone, so area follows tone. At a tone of 1
                // it is 1.3 × dNominal = 0.65 P, short of the spacing P.
                const double d = dNominal * 1.3 * std::sqrt(Tone(int(v + 0.5), col, colGround));
                // Dots under half a source pixel would flicker in and out.
                if (d < 0.5 * aa) continue;
                const double r = d / 2;
                // All dots of one row gather in a single span list and are blended together below,
                // one pass per row.
                gdi::RasteriseRoundBox(c.x - r, c.y - r, c.x + r, c.y + r, r, r, 0, H, vSpans);
                if (ctx.psOp.IsOpen()) {
                    ctx.psOp.SetRGBColor(col);
                    // Whole dots go out as true circles; only dots cut by the border use the
                    // 24-sided polygon.
                    if (c.x - r >= 0 && c.y - r >= 0 && c.x + r <= W && c.y + r <= H) {
                        ctx.psOp.FillCircle(c.x, c.y, r);
                    } else {
                        // Dots on the border are cut as the raster cuts them.
                        ClipContour(EllipsePoly(c, r, r, 0, 24), W, H, clipped);
                        ContourPoints(clipped, vPts);
                        if (vPts.size() >= 3) ctx.psOp.FillPolygon(vPts.data(), int(vPts.size()));
                    }
                }
            }
            BlendSpans(dst, vSpans, col, 255);
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 50, 100, (j - jFirst) * 100 / std::max(1, jLast - jFirst + 1));
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
