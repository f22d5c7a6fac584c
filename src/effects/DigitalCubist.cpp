/*
 * Re-photographs the picture as overlapping rectangular panels. Apply first stretches the whole
 * photo onto the destination. It then chooses panel sizes, sorts them largest first, and centres
 * each on a point picked from the force field with a flow field. Each panel shows a shifted,
 * rescaled window of the source under one of five treatments, above a drop shadow and inside a
 * hairline frame. Panel geometry is worked out in source pixels and scaled by the anti-alias level
 * only when placed, so every level draws the same panels.
 */
#include "DigitalCubist.h"

#include "Cells.h"
#include "EffectHelpers.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/HsvSelection.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"I am a computer...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 316,
                          .pszDialogCaption = "Digital Cubism Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CDigitalCubist::CDigitalCubist() {
    SetTableDefaults();
}

const CFilterInfo& CDigitalCubist::Info() const {
    return INFO;
}

void CDigitalCubist::Describe(CParamTable& t) {
    // Apply clamps the count to 1..300, and the size and variation to their limits, whatever the
    // table holds.
    t.Int("m_iNumRectangles", m_iNumRectangles, 20).Caption("Number of Rectangles").UiRange(1, 300);
    t.Real("m_RectSizePcent", m_RectSizePcent, 40.0).Limits(5, 75).Caption("Rect Size %");
    t.Real("m_RectSizeVar", m_RectSizeVar, 0.5).Limits(0, 1).Caption("Rect Size Variation");
}

namespace {

// RandomInt(0, 4) picks among these five with equal chance; PLAIN gets only the default bilinear
// sample.
enum ETreatment { PLAIN, POSTER, HUE, SPLIT, BLOCKS };

// One re-shot piece of the scene: where it lies (destination pixels), the
// source window it shows (source pixels) and what was done to it.
struct CPanel {
    // Set in source pixels, then multiplied by aa once the source window has been fixed.
    double x0, y0, x1, y1;     // destination
    double sx0, sy0, sx1, sy1; // source window
    int treatment;
    // Non-zero only for HUE, where it is added to the hue from RgbToHsvF.
    float hueTurn;
};

} // namespace

void CDigitalCubist::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_iNumRectangles = RandomInt(8, 60);
    // Fewer panels get larger ones: 160/√n scaled by 0.7..1.3 and held to 8..70. For example, n =
    // 16 gives 28..52 %.
    m_RectSizePcent =
        std::clamp(RandomReal(0.7, 1.3) * 160.0 / std::sqrt(double(m_iNumRectangles)), 8.0, 70.0);
    m_RectSizeVar = RandomReal(0.2, 0.9);
    hsv.SetSmooth(2);
}

bool CDigitalCubist::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 0, "I am a computer...");
    // The intact photo lies underneath, stretched as the screen would.
    gdi::CDC* pDC = dst.GetDC();
    // The old mode is put back so the destination DC is left as it was found.
    const int iOldMode = pDC->SetStretchBltMode(gdi::COLORONCOLOR);
    pDC->StretchBlt(0, 0, W, H, src.GetDC(), 0, 0, w, h, gdi::SRCCOPY);
    pDC->SetStretchBltMode(iOldMode);
    float bgr[3];
    std::vector<std::uint8_t> vF;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vF)) return false;
    // Guides PickByField when panel centres are chosen.
    const CFlowField flow(vF.data(), src.Size(), 6);
    // Summed-area table of the source, for the BLOCKS treatment's block means.
    const CIntegralImage sat(src);
    if (ctx.AbortRequested()) return false;

    // Sizes first, so the largest panels are painted first and the small
    // ones lie on top.
    const int n = std::clamp(m_iNumRectangles, 1, 300);
    const double size = std::clamp(m_RectSizePcent, 5.0, 75.0);
    const double var = std::clamp(m_RectSizeVar, 0.0, 1.0);
    struct CSize {
        double pw, ph;
    };
    std::vector<CSize> vSizes(n);
    for (CSize& s : vSizes) {
        // The size fraction is cut by up to var of itself. For example, size 40 and var 0.5 give
        // 0.2..0.4.
        const double si = size * (1.0 - var * RandomReal(0.0, 1.0)) / 100.0;
        // Width is multiplied and height divided by a, so the aspect varies from about 0.77 to
        // 1.26 squared while the area stays si²·side².
        const double a = std::sqrt(RandomReal(0.6, 1.6));
        // Sides from the picture's mean side, so a panorama gets panels, not
        // slivers as flat as the picture.
        const double side = std::sqrt(double(w) * h);
        // Both sides are at least one pixel.
        s = {std::max(1.0, si * side * a), std::max(1.0, si * side / a)};
    }
    // Largest area first; stable, so equal areas keep their drawn order.
    std::stable_sort(vSizes.begin(), vSizes.end(),
                     [](const CSize& a, const CSize& b) { return a.pw * a.ph > b.pw * b.ph; });
    std::vector<CPanel> vPanels;
    for (const CSize& s : vSizes) {
        const POINT c = PickByField(vF.data(), src.Size(), EPick::Edge, 20, &flow);
        // Capped to the picture, so the clamp ranges below never turn negative.
        const double pw = std::min(s.pw, double(w)), ph = std::min(s.ph, double(h));
        CPanel p;
        p.x0 = std::clamp(c.x + 0.5 - pw / 2, 0.0, w - pw);
        p.y0 = std::clamp(c.y + 0.5 - ph / 2, 0.0, h - ph);
        p.x1 = p.x0 + pw, p.y1 = p.y0 + ph;
        // The window the panel shows: moved and rescaled, kept in the photo.
        const double dx = RandomReal(-0.25, 0.25) * pw, dy = RandomReal(-0.25, 0.25) * ph;
        // z runs from about 0.83 to 1.18. Above 1 the window is larger than the panel and shrinks
        // into it; below 1 it is magnified.
        const double z = 1.0 / RandomReal(0.85, 1.2);
        const double ww = std::min(double(w), pw * z), wh = std::min(double(h), ph * z);
        // The window is centred on the panel's centre plus the shift, then pushed back inside the
        // photo.
        p.sx0 = std::clamp((p.x0 + p.x1) / 2 + dx - ww / 2, 0.0, w - ww);
        p.sy0 = std::clamp((p.y0 + p.y1) / 2 + dy - wh / 2, 0.0, h - wh);
        p.sx1 = p.sx0 + ww, p.sy1 = p.sy0 + wh;
        p.treatment = RandomInt(0, 4);
        p.hueTurn = p.treatment == HUE ? float(RandomReal(20.0, 60.0)) : 0.0f;
        p.x0 *= aa, p.y0 *= aa, p.x1 *= aa, p.y1 *= aa;
        vPanels.push_back(p);
    }

    const double shadow = std::max(double(aa), PercentOfDiagonal(0.5, dst.Size()));
    const double split = PercentOfDiagonal(1.0, src.Size());
    const double block = std::max(1.0, PercentOfDiagonal(1.2, src.Size()));
    for (std::size_t i = 0; i < vPanels.size(); ++i) {
        const CPanel& pn = vPanels[i];
        const int X0 = int(pn.x0 + 0.5), Y0 = int(pn.y0 + 0.5);
        // At least one destination pixel each way, so kx and ky below never divide by zero.
        const int X1 = std::max(X0 + 1, int(pn.x1 + 0.5)), Y1 = std::max(Y0 + 1, int(pn.y1 + 0.5));
        // The drop shadow lifts the panel off the picture.
        const int so = int(shadow + 0.5);
        // The panel rectangle is offset by so, and only the L-shaped part that sticks out past the
        // panel is darkened to 60 %.
        for (int y = std::max(0, Y0 + so); y < std::min(H, Y1 + so); ++y) {
            std::uint8_t* p = dst.Row(y);
            for (int x = std::max(0, X0 + so); x < std::min(W, X1 + so); ++x)
                if (x >= X1 || y >= Y1)
                    for (int c = 0; c < 3; ++c)
                        p[3 * x + c] = std::uint8_t(p[3 * x + c] * 0.6);
        }
        // Source pixels per destination pixel across the panel; the +0.5 and −0.5 below map pixel
        // centres to pixel centres.
        const double kx = (pn.sx1 - pn.sx0) / (X1 - X0), ky = (pn.sy1 - pn.sy0) / (Y1 - Y0);
        double lumSum = 0;
        for (int y = std::max(0, Y0); y < std::min(H, Y1); ++y) {
            std::uint8_t* p = dst.Row(y);
            const double sy = pn.sy0 + (y - Y0 + 0.5) * ky - 0.5;
            for (int x = std::max(0, X0); x < std::min(W, X1); ++x) {
                const double sx = pn.sx0 + (x - X0 + 0.5) * kx - 0.5;
                switch (pn.treatment) {
                case SPLIT: {
                    // Red read to the left and blue to the right of green.
                    float l[3], r[3];
                    SampleBilinear(src, sx, sy, bgr);
                    SampleBilinear(src, sx - split, sy, l);
                    SampleBilinear(src, sx + split, sy, r);
                    // In BGR order, red is taken from the left sample and blue from the right,
                    // while green stays centred.
                    bgr[2] = l[2], bgr[0] = r[0];
                    break;
                }
                case BLOCKS: {
                    // Block means over a grid fixed to the window, so the
                    // blocks are the same at every level.
                    const int bx = int(std::floor((sx + 0.5 - pn.sx0) / block));
                    const int by = int(std::floor((sy + 0.5 - pn.sy0) / block));
                    const int l = int(pn.sx0 + bx * block), t = int(pn.sy0 + by * block);
                    const COLORREF m =
                        sat.MeanRGB(l, t, std::max(l + 1, int(pn.sx0 + (bx + 1) * block)),
                                    std::max(t + 1, int(pn.sy0 + (by + 1) * block)));
                    // COLORREF holds red lowest, so the channels are reordered into BGR.
                    bgr[0] = GetBValue(m), bgr[1] = GetGValue(m), bgr[2] = GetRValue(m);
                    break;
                }
                default:
                    SampleBilinear(src, sx, sy, bgr);
                    break;
                }
                if (pn.treatment == POSTER) {
                    for (float& v : bgr)
                        v = float(std::min(3, int(v) / 64) * 85);
                } else if (pn.treatment == HUE) {
                    float hh, ss, vv, r, g, b;
                    // Only the hue is turned; saturation and value are kept.
                    RgbToHsvF(bgr[2], bgr[1], bgr[0], hh, ss, vv);
                    HsvToRgbF(hh + pn.hueTurn, ss, vv, r, g, b);
                    bgr[0] = b, bgr[1] = g, bgr[2] = r;
                }
                std::uint8_t* q = p + 3 * x;
                for (int c = 0; c < 3; ++c)
                    q[c] = std::uint8_t(std::clamp(bgr[c] + 0.5f, 0.0f, 255.0f));
                // The summed luma of the written pixels decides the frame colour below.
                lumSum += 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2];
            }
        }
        // A hairline frame: white, or black on a light panel.
        const double area =
            double(std::min(H, Y1) - std::max(0, Y0)) * double(std::min(W, X1) - std::max(0, X0));
        // A mean luma above 170 gets a black frame; the area test stops a panel wholly off the
        // destination from dividing by zero.
        const std::uint8_t f = area > 0 && lumSum / area > 170 ? 0 : 255;
        for (int y = std::max(0, Y0); y < std::min(H, Y1); ++y) {
            std::uint8_t* p = dst.Row(y);
            // The frame is aa pixels thick, so it keeps the same width in source terms at every
            // level.
            const bool bEdgeRow = y < Y0 + aa || y >= Y1 - aa;
            for (int x = std::max(0, X0); x < std::min(W, X1); ++x)
                if (bEdgeRow || x < X0 + aa || x >= X1 - aa)
                    p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = f;
        }
        // Abort is checked once per panel.
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 5, 100, int(i * 100 / vPanels.size()));
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
