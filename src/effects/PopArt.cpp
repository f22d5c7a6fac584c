/*
 * Renders the picture four times in a two-by-two grid of flat screen-print inks, each panel with
 * its own colour pair and halftone shape. Apply stretches the source into an 8-bit field and keeps
 * it at full size for the halftone. It also box-averages and blurs a half-size copy, which decides
 * where solid ink goes and where the outlines run. Each panel resamples both maps across its own
 * extent. Black level lines traced from the smoothed map, a frame and a central cross are then
 * drawn over all four panels.
 */
#include "PopArt.h"

#include "EffectHelpers.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Hey like...", "Wow! Man like....", "Groovy....", nullptr};
const char* const STAGE_TEXTS[] = {"...Lucy...", "Wow...", nullptr};

// Per-panel defaults, handed to each feature's Describe in panel order.
const CPopFeature POP_FEATURE_DEFAULTS[4] = {
    {RGB(0, 0, 0), RGB(0, 0, 255), 0.8272, 0},
    {RGB(0, 128, 0), RGB(0, 255, 0), 0.9, 2},
    {RGB(255, 0, 128), RGB(128, 255, 255), 1.0, 1},
    {RGB(255, 255, 0), RGB(255, 255, 255), 1.0, 1},
};

const CFilterInfo INFO = {.iDialogId = 239,
                          .pszDialogCaption = "Pop Art Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 2};

// The loud inks of a screen print.
constexpr COLORREF POP_INKS[12] = {RGB(255, 20, 147),  RGB(255, 230, 0),  RGB(0, 220, 255),
                                   RGB(255, 140, 0),   RGB(150, 230, 0),  RGB(130, 40, 190),
                                   RGB(230, 20, 30),   RGB(40, 70, 220),  RGB(0, 0, 0),
                                   RGB(255, 255, 255), RGB(30, 200, 170), RGB(230, 0, 200)};

} // namespace

CPopArt::CPopArt() {
    SetTableDefaults();
}

const CFilterInfo& CPopArt::Info() const {
    return INFO;
}

void CPopArt::Describe(CParamTable& t) {
    for (int i = 0; i < 4; ++i)
        m_Features[i].Describe(t, POP_FEATURE_DEFAULTS[i]);
    t.Real("m_OutlinePcent", m_OutlinePcent, 0.25).Caption("Outline %").UiRange(0, 1);
    t.Real("m_CenterLevel", m_CenterLevel, 0.5).Caption("Center Level").UiRange(0, 1);
}

void CPopArt::AutoChoose(CHsvSelection& hsv, SIZE) {
    for (int k = 0; k < 4; ++k) {
        CPopFeature& f = m_Features[k];
        // A pair of clearly different tones, unlike the panels before; a
        // bounded search, so the choice always ends.
        for (int iTry = 0; iTry < 200; ++iTry) {
            // Up to 200 draws are made. If none passes, the last pair drawn is kept even when it
            // is too close in tone or repeats an earlier panel.
            f.m_colBack = POP_INKS[RandomInt(0, 11)];
            f.m_colFore = POP_INKS[RandomInt(0, 11)];
            if (std::abs(Luma(f.m_colBack) - Luma(f.m_colFore)) < 80) continue;
            bool bSeen = false;
            for (int j = 0; j < k; ++j)
                bSeen = bSeen || (m_Features[j].m_colBack == f.m_colBack &&
                                  m_Features[j].m_colFore == f.m_colFore);
            if (!bSeen) break;
        }
        f.m_FeatureSize = RandomReal(0.6, 1);
        // Geometry 3 means flat ink with no halftone marks; 0 to 2 choose the mark shape in Apply.
        f.m_eGeom = RandomInt(0, 3);
    }
    m_OutlinePcent = RandomReal(0.1, 0.45);
    m_CenterLevel = RandomReal(0.35, 0.65);
    hsv.SetSmooth(RandomInt(1, 3));
}

namespace {

// Read positions of one axis of a panel in a map: the panel's pixel centres
// spread over the map's first to last sample, as the traced lines are.
struct CAxis {
    // First of the two samples each panel pixel reads, held at most nMap - 2 so that the next
    // sample exists.
    std::vector<int> v0;
    // Weight of the second sample, from 0 to 1.
    std::vector<float> vf;
    CAxis(int nPanel, int nMap) : v0(std::size_t(nPanel)), vf(std::size_t(nPanel)) {
        for (int i = 0; i < nPanel; ++i) {
            // Example: nPanel 2 and nMap 5 give x = 1.0 and 3.0, so the two panel pixels read
            // samples 1 and 3 exactly. With nMap 1, both the index and the weight are 0.
            const double x = (i + 0.5) / nPanel * (nMap - 1);
            const int i0 = std::clamp(int(x), 0, std::max(0, nMap - 2));
            v0[std::size_t(i)] = i0;
            vf[std::size_t(i)] = float(std::clamp(x - i0, 0.0, 1.0));
        }
    }
};

// A map read between its samples; maps one sample wide or high repeat it.
inline float Bilinear(const float* pMap, SIZE sz, const CAxis& ax, const CAxis& ay, int x, int y) {
    const int x0 = ax.v0[std::size_t(x)], y0 = ay.v0[std::size_t(y)];
    // Clamping the second sample keeps a map that is one sample wide or high from reading past its
    // edge; the weight is 0 there anyway.
    const int x1 = std::min(x0 + 1, int(sz.cx) - 1), y1 = std::min(y0 + 1, int(sz.cy) - 1);
    const float fx = ax.vf[std::size_t(x)], fy = ay.vf[std::size_t(y)];
    const float* r0 = pMap + std::size_t(y0) * std::size_t(sz.cx);
    const float* r1 = pMap + std::size_t(y1) * std::size_t(sz.cx);
    const float top = r0[x0] + (r0[x1] - r0[x0]) * fx;
    const float bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
    return top + (bottom - top) * fy;
}

} // namespace

bool CPopArt::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy;
    const int W = dst.Width(), H = dst.Height();

    SetPercent(ctx.progress, 0, 10, 0, "Hey like...");
    std::vector<std::uint8_t> vField;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    // Levels spread, so a dark or pale photo still splits into ink and pattern.
    StretchField(vField);
    const std::vector<float> vFine(vField.begin(), vField.end());
    // A half-size smoothed copy decides where flat ink ends and carries the
    // outlines, so they ring shapes rather than every crumb of texture.
    const SIZE szR = w / 2 > 20 && h / 2 > 20 ? SIZE{w / 2, h / 2} : sz;
    std::vector<std::uint8_t> vReduced(std::size_t(szR.cx) * std::size_t(szR.cy));
    for (int j = 0; j < szR.cy; ++j) {
        // Box edges are integer: output row j averages source rows from j·h/szR.cy up to the next
        // row's edge. For example, 45 rows into 22 give boxes of two or three rows, and every
        // source row is used once.
        const int y0 = int(std::int64_t(j) * h / szR.cy),
                  y1 = int(std::int64_t(j + 1) * h / szR.cy);
        for (int i = 0; i < szR.cx; ++i) {
            const int x0 = int(std::int64_t(i) * w / szR.cx),
                      x1 = int(std::int64_t(i + 1) * w / szR.cx);
            std::uint32_t sum = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    sum += vField[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            // Rounded mean; n is held at 1 or more so an empty box cannot divide by zero.
            const std::uint32_t n = std::uint32_t(std::max(1, (x1 - x0) * (y1 - y0)));
            vReduced[std::size_t(j) * std::size_t(szR.cx) + std::size_t(i)] =
                std::uint8_t((sum + n / 2) / n);
        }
    }
    const std::vector<float> vSmooth = BlurredField(vReduced, szR, 1, 2);
    if (ctx.AbortRequested()) return false;

    SetStatusText(ctx.progress, "...Lucy...");
    SetPercent(ctx.progress, 10, 80, 0, "Wow! Man like....");
    // Level in 0..1 above which a panel is solid foreground ink. Keeping it off 0 and 1 protects
    // the division by c below and keeps the traced levels in range.
    const double c = std::clamp(m_CenterLevel, 0.05, 0.95);
    // The 45-degree screen, the same pitch in every panel.
    const double P = std::max(3.0 * aa, PercentOfDiagonal(0.9, dst.Size()));
    // a and b below are the pixel's positions along the two diagonals in units of P. Their
    // fractional parts, fa and fb, give the offset from the centre of its diamond cell, each from
    // -0.5 to 0.5.
    const double kLattice = 1 / (std::sqrt(2.0) * P);
    const int xs[3] = {0, W / 2, W}, ys[3] = {0, H / 2, H};
    bool bAnyInverted = false;
    for (int k = 0; k < 4; ++k) {
        const CPopFeature& f = m_Features[k];
        // Panel k sits at column k % 2 and row k / 2: 0 is top left, 1 top right, 2 bottom left
        // and 3 bottom right.
        const int x0 = xs[k % 2], x1 = xs[k % 2 + 1], y0 = ys[k / 2], y1 = ys[k / 2 + 1];
        const int pw = x1 - x0, ph = y1 - y0;
        // A destination under two pixels wide or high leaves some panels with no area; these are
        // skipped unpainted.
        if (pw <= 0 || ph <= 0) continue;
        // Tones the right way round whichever ink is the lighter.
        const bool bInvert = Luma(f.m_colFore) < Luma(f.m_colBack);
        bAnyInverted = bAnyInverted || bInvert;
        const double dSize = std::clamp(f.m_FeatureSize, 0.1, 1.2);
        const int eGeom = std::clamp(f.m_eGeom, 0, 3);
        // Each panel reads the whole picture: fx and fy index the full field, rx and ry the
        // reduced one.
        const CAxis fx(pw, w), fy(ph, h), rx(pw, szR.cx), ry(ph, szR.cy);
        const std::uint8_t fore[3] = {GetBValue(f.m_colFore), GetGValue(f.m_colFore),
                                      GetRValue(f.m_colFore)};
        const std::uint8_t back[3] = {GetBValue(f.m_colBack), GetGValue(f.m_colBack),
                                      GetRValue(f.m_colBack)};
        for (int y = 0; y < ph; ++y) {
            std::uint8_t* p = dst.Row(y0 + y) + std::size_t(x0) * 3;
            for (int x = 0; x < pw; ++x, p += 3) {
                double ts = Bilinear(vSmooth.data(), szR, rx, ry, x, y) / 255.0;
                if (bInvert) ts = 1 - ts;
                // The smoothed map decides solid ink. Below the level, the fine map sets the size
                // of the halftone mark.
                bool bFore = ts >= c;
                if (!bFore && eGeom != 3) {
                    double t = Bilinear(vFine.data(), sz, fx, fy, x, y) / 255.0;
                    if (bInvert) t = 1 - t;
                    // Marks reach full size at the level, so no seam shows there.
                    const double m = dSize * std::min(t, c) / c;
                    const double a = (x + y + 1) * kLattice, b = (x - y) * kLattice;
                    const double fa = a - std::floor(a) - 0.5, fb = b - std::floor(b) - 0.5;
                    switch (eGeom) {
                    case 0:
                        // At full size the radius of 0.525 m just exceeds half a cell, so
                        // neighbouring dots overlap across the cell sides.
                        bFore = fa * fa + fb * fb < 0.525 * 0.525 * m * m;
                        break;
                    case 1:
                        // Stripes along one diagonal, m of a cell wide.
                        bFore = std::fabs(fa) < 0.5 * m;
                        break;
                    default:
                        // Squares turned 45 degrees on the screen, which fill their whole cell at
                        // m = 1.
                        bFore = std::max(std::fabs(fa), std::fabs(fb)) < 0.5 * m;
                        break;
                    }
                }
                const std::uint8_t* q = bFore ? fore : back;
                p[0] = q[0], p[1] = q[1], p[2] = q[2];
            }
            if (ctx.AbortRequested()) return false;
            // Each panel covers a quarter of the 0-100 range; for example, panel 2 at its middle
            // row reports 62.
            SetPercent(ctx.progress, 10, 80, (k * ph + y) * 25 / ph);
        }
    }

    // Bold black ink: each panel's own flat edge, and the panels' borders.
    SetStatusText(ctx.progress, "Wow...");
    SetPercent(ctx.progress, 80, 100, 0, "Groovy....");
    const double dPct = std::clamp(m_OutlinePcent, 0.0, 1.0);
    // On a sliver of a picture the ink would cover the panels: it stays
    // within a twelfth of the shorter side, and is left off below a pixel.
    const double dMaxPen = std::min(W, H) / 12.0;
    if (dPct > 0 && dMaxPen >= 1) {
        // Example: a 120 by 120 result caps the pen at 10 pixels. Below that cap, the pen is the
        // outline percentage of the diagonal, but never thinner than the anti-alias level.
        const double dPen =
            std::min(dMaxPen, std::max(PercentOfDiagonal(dPct, dst.Size()), double(aa)));
        std::vector<std::uint8_t> vMap(vSmooth.size());
        for (std::size_t i = 0; i < vMap.size(); ++i)
            vMap[i] = std::uint8_t(vSmooth[i] + 0.5f);
        std::vector<std::vector<CRealPoint>> vLines[2];
        TraceLevelLines(vMap.data(), szR, std::clamp(int(std::lround(c * 255)), 1, 255), 12,
                        ctx.progress, 80, 90, vLines[0]);
        if (bAnyInverted)
            TraceLevelLines(vMap.data(), szR, std::clamp(int(std::lround((1 - c) * 255)), 1, 255),
                            12, ctx.progress, 90, 95, vLines[1]);
        std::vector<gdi::CPointF> vPath;
        for (int k = 0; k < 4; ++k) {
            const CPopFeature& f = m_Features[k];
            const int x0 = xs[k % 2], x1 = xs[k % 2 + 1], y0 = ys[k / 2], y1 = ys[k / 2 + 1];
            // Uses the same test as bInvert, so each panel gets the set traced at its own
            // threshold.
            const int iSet = Luma(f.m_colFore) < Luma(f.m_colBack) ? 1 : 0;
            for (const auto& line : vLines[iSet]) {
                vPath.clear();
                for (const CRealPoint& q : line)
                    vPath.push_back({x0 + q.x * (x1 - x0), y0 + q.y * (y1 - y0)});
                PaintPolyline(dst, vPath.data(), int(vPath.size()), dPen, RGB(0, 0, 0), nullptr);
            }
            if (ctx.AbortRequested()) return false;
        }
        // The frame and the cross between the panels, each as wide as the ink.
        const int iPen = std::max(1, int(std::lround(dPen)));
        gdi::CDC& dc = *dst.GetDC();
        dc.FillSolidRect(0, 0, W, iPen, RGB(0, 0, 0));
        dc.FillSolidRect(0, H - iPen, W, iPen, RGB(0, 0, 0));
        dc.FillSolidRect(0, 0, iPen, H, RGB(0, 0, 0));
        dc.FillSolidRect(W - iPen, 0, iPen, H, RGB(0, 0, 0));
        // Centred on W / 2 and H / 2, where the panels meet.
        dc.FillSolidRect(W / 2 - iPen / 2, 0, iPen, H, RGB(0, 0, 0));
        dc.FillSolidRect(0, H / 2 - iPen / 2, W, iPen, RGB(0, 0, 0));
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
