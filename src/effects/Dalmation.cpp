/*
 * Turns the picture into a two-colour blot picture. Apply copies the force field, blurs it at
 * about the A blots' scale and finds a mid threshold. It then fills the background and paints two
 * passes of random blots. The first pass keeps a blot more often the further the smoothed value
 * lies below the threshold, and stretches it along the iso-line. The second pass scatters smaller
 * blots on the light side of the threshold at random angles. Each blot is a BlobPoly contour,
 * reshaped by StretchBlot and blended in at full strength by paint.
 */
#include "Dalmation.h"

#include "EffectHelpers.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Where *IS* that dog...? ", "Here boy!....", "Snuffle....",
                                    nullptr};
// Each stage text is shown in order as Apply moves through its passes; the last one is shown just
// before the final progress call.
const char* const STAGE_TEXTS[] = {"...Paw...", "...Woof...", "...Grrrr...", "Pal...", nullptr};

const CFilterInfo INFO = {246, "Dalmation Illusion Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CDalmation::CDalmation() {
    SetTableDefaults();
}

const CFilterInfo& CDalmation::Info() const {
    return INFO;
}

void CDalmation::Describe(CParamTable& t) {
    // Apply clamps every size and count to these same limits again, so values set outside the
    // table cannot go further.
    t.Real("m_ABlotSize", m_ABlotSize, 2.75).Limits(0.5, 5).Caption("ABlot Size");
    t.Real("m_BBlotSize", m_BBlotSize, 2.75).Limits(0.5, 5).Caption("BBlot Size");
    t.Int("m_iNumABlots", m_iNumABlots, 137).Limits(25, 250).Caption("Number of ABlots");
    t.Int("m_iNumBBlots", m_iNumBBlots, 137).Limits(25, 250).Caption("Number of BBlots");
    t.Colour("m_colBlot", m_colBlot, RGB(0, 0, 0)).Caption("Blot Color");
    t.Colour("m_colBkg", m_colBkg, RGB(255, 255, 255)).Caption("Background Color");
}

void CDalmation::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_ABlotSize = RandomReal(1.5, 4);
    m_BBlotSize = RandomReal(0.8, 3);
    m_iNumABlots = RandomInt(110, 250);
    m_iNumBBlots = RandomInt(25, 140);
    // 65 % of the time the classic black on white; otherwise a darkened random colour on a light
    // ground whose channels are each 180..255.
    if (RandomInt(1, 100) <= 65) {
        m_colBlot = RGB(0, 0, 0);
        m_colBkg = RGB(255, 255, 255);
    } else {
        m_colBlot = ScaleColour(RandomColour(), 0.35);
        const int r = RandomInt(180, 255), g = RandomInt(180, 255);
        m_colBkg = RGB(r, g, RandomInt(180, 255));
    }
    hsv.SetSmooth(RandomInt(2, 5));
}

namespace {

// A lumpy blot stretched k times along the angle, keeping its area when the
// radius was divided by the root of k.
void StretchBlot(gdi::CContour& blot, CRealPoint c, double k, double dAngle) {
    const double ca = std::cos(dAngle), sa = std::sin(dAngle);
    for (gdi::CPointF& p : blot) {
        const double dx = p.x - c.x, dy = p.y - c.y;
        // Only u, the part along the angle, is scaled. With k = 1.44 and the radius cut to r/1.2,
        // the blot reaches 1.2 r along the axis and r/1.2 across it, so r·r, the same area as a
        // round blot of radius r.
        const double u = (dx * ca + dy * sa) * k, v = -dx * sa + dy * ca;
        p = {c.x + u * ca - v * sa, c.y + u * sa + v * ca};
    }
}

} // namespace

bool CDalmation::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, W = dst.Width(), H = dst.Height();

    SetPercent(ctx.progress, 0, 10, 0, "Where *IS* that dog...? ");
    std::vector<std::uint8_t> vField;
    // If the field cannot be copied, Apply gives up before anything is drawn.
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    SetStatusText(ctx.progress, "...Paw...");
    // Smoothed at about the blots' size, so they follow shapes, not texture.
    const double rA = PercentOfDiagonal(std::clamp(m_ABlotSize, 0.5, 5.0), dst.Size()) / 2;
    const double rB = PercentOfDiagonal(std::clamp(m_BBlotSize, 0.5, 5.0), dst.Size()) / 2;
    // Blur radius in source pixels: rA/aa/2, held to 2..8. For example, rA = 40 at aa = 2 gives
    // 10, which is cut to 8.
    const std::vector<float> vSmooth =
        BlurredField(vField, sz, std::clamp(int(rA / aa / 2), 2, 8), 2);
    std::vector<std::uint8_t> vMap(vSmooth.size());
    for (std::size_t i = 0; i < vMap.size(); ++i)
        vMap[i] = std::uint8_t(vSmooth[i] + 0.5f);
    // At least 1, so the division by T in the keep chance below never divides by zero.
    const int T = std::max(1, GetAutoMidThresholdLevel(50, vMap.data(), sz));
    dst.GetDC()->FillSolidRect(0, 0, W, H, m_colBkg);
    // Destination coordinates are divided by aa to reach the source map; the min guards the right
    // and bottom edges.
    auto valueAt = [&](double X, double Y) {
        return int(
            vMap[std::size_t(std::min(h - 1, int(Y / aa))) * w + std::min(w - 1, int(X / aa))]);
    };
    // The direction of the iso-line through a point: across the gradient.
    auto isoAngle = [&](double X, double Y) {
        // The gradient is a central difference over two pixels each way, clamped at the borders.
        // Adding a quarter turn gives the direction along the contour. On a flat patch atan2(0, 0)
        // is 0, so the blot stands vertical.
        const int x = std::min(w - 1, int(X / aa)), y = std::min(h - 1, int(Y / aa));
        const double gx = vSmooth[std::size_t(y) * w + std::min(w - 1, x + 2)] -
                          vSmooth[std::size_t(y) * w + std::max(0, x - 2)];
        const double gy = vSmooth[std::size_t(std::min(h - 1, y + 2)) * w + x] -
                          vSmooth[std::size_t(std::max(0, y - 2)) * w + x];
        return std::atan2(gy, gx) + 1.5707963268;
    };
    std::vector<gdi::CRowSpan> vSpans;
    // Both passes share one span buffer; each blot is rasterised into it and blended opaque.
    auto paint = [&](gdi::CContour& blot) {
        ContourSpans(blot, H, vSpans);
        BlendSpans(dst, vSpans, m_colBlot, 255);
    };

    // Figure blots: a soft band about the outline, crowding as the photo darkens.
    SetPercent(ctx.progress, 10, 60, 0, "Here boy!....");
    SetStatusText(ctx.progress, "...Woof...");
    // How many A-radius discs would tile the picture. For example, 1000×1000 with rA = 20 gives
    // about 796, and the default 137 % makes about 1090 attempts, capped at two million.
    const double dCells = double(W) * H / (3.14159265358979 * rA * rA);
    const int nA = int(std::min(2e6, dCells * std::clamp(m_iNumABlots, 25, 250) / 100));
    for (int i = 0; i < nA; ++i) {
        const double X = RandomReal(0, 1) * W, Y = RandomReal(0, 1) * H;
        const int v = valueAt(X, Y);
        // The first factor ramps from 0 at v = T+24 to 1 at v = T−24; the second from 0.45 at T to
        // 1 at black. With T = 128: v = 104 keeps about 55 %, v = 128 keeps 22.5 %, v = 152 never.
        const double pKeep = std::clamp((T - v) / 48.0 + 0.5, 0.0, 1.0) *
                             (0.45 + 0.55 * std::clamp(double(T - v) / T, 0.0, 1.0));
        if (RandomInt(0, 99) < 100 * pKeep) {
            const double k = RandomReal(1, 1.8);
            // Dividing by the root of k lets StretchBlot keep the area of a round blot of the
            // drawn radius.
            const double r = rA * RandomReal(0.45, 1.1) / std::sqrt(k);
            gdi::CContour blot = BlobPoly({X, Y}, r, 0.35, 20);
            StretchBlot(blot, {X, Y}, k, isoAngle(X, Y));
            paint(blot);
        }
        // Abort and progress are checked once every 256 attempts, to keep their cost out of the
        // loop.
        if ((i & 255) == 255) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 10, 60, i * 100 / nA);
        }
    }

    // Ground blots: smaller and sparse on the light side, fading towards
    // white, to camouflage the outline.
    SetPercent(ctx.progress, 60, 95, 0, "Snuffle....");
    SetStatusText(ctx.progress, "...Grrrr...");
    const double dCellsB = double(W) * H / (3.14159265358979 * rB * rB);
    // Ground blots get a fifth of the coverage count of their own radius, so they stay sparse.
    const int nB = int(std::min(2e6, 0.2 * dCellsB * std::clamp(m_iNumBBlots, 25, 250) / 100));
    for (int i = 0; i < nB; ++i) {
        const double X = RandomReal(0, 1) * W, Y = RandomReal(0, 1) * H;
        const int v = valueAt(X, Y);
        // The first test is v > T minus a jitter of ±20, the light side with a ragged border. The
        // second test needs a draw in 0..255−T to reach v−T, so blots thin towards white. With T =
        // 128, v = 192 passes about half the time and v = 255 about once in 128. The min keeps the
        // draw range non-empty when T is 255.
        if (255 - v < 255 - T + RandomInt(-20, 20) &&
            RandomInt(0, 255 - std::min(T, 254)) >= v - T) {
            const double k = RandomReal(1, 1.8);
            const double r = rB * RandomReal(0.3, 0.8) / std::sqrt(k);
            gdi::CContour blot = BlobPoly({X, Y}, r, 0.45, 16);
            // Any angle in half a turn is enough, since a stretch along a line covers both
            // directions.
            StretchBlot(blot, {X, Y}, k, RandomReal(0, 3.14159265358979));
            paint(blot);
        }
        if ((i & 255) == 255) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 60, 95, i * 100 / std::max(1, nB));
        }
    }
    SetStatusText(ctx.progress, "Pal...");
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
