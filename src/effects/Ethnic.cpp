/*
 * Paints a dot painting over a dark ground, with every dot's colour taken from the photo and
 * snapped to the nearest of the 25 palette colours. Apply lays an nx by ny grid of jittered motifs
 * shaped by m_ePattern. It fills the space between them with a hexagonal field of dots, draws each
 * motif as shrinking rings, joins some neighbours with dotted tracks and circles each motif with a
 * light halo. The layers go in that order, so later dots cover earlier ones.
 */
#include "Ethnic.h"

#include "EffectHelpers.h"
#include "Grid.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Palettes.h"

namespace {

// Indexed by m_ePattern, which metric and outline read as 0 diamond, 1 rectangle, 2 ellipse.
const char* const ETHNIC_PATTERN_LABELS[] = {"Diamond", "Rectangle", "Ellipse", nullptr};

const char* const STATUS_TEXTS[] = {"dream...",  "time...", "the...", ".the...dream...time..",
                                    "wakeup...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 250,
                          .pszDialogCaption = "Ethnic Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iSmoothing = 3,
                          .iInitialUseCount = 4};

} // namespace

CEthnic::CEthnic() {
    SetTableDefaults();
}

const CFilterInfo& CEthnic::Info() const {
    return INFO;
}

void CEthnic::Describe(CParamTable& t) {
    t.Enum("m_ePattern", m_ePattern, 0).Labels(ETHNIC_PATTERN_LABELS).Caption("Pattern");
    t.Int("m_iNumXRepeats", m_iNumXRepeats, 5).Limits(1, 10).Caption("Number of XRepeats");
    t.Int("m_iNumYRepeats", m_iNumYRepeats, 5).Limits(1, 10).Caption("Number of YRepeats");
    // The dot pitch in half-percents of the diagonal.
    t.Int("m_iEthnicPcent", m_iEthnicPcent, 2).Caption("Ethnic %").UiRange(1, 10);
    // Every drawn colour is snapped to the nearest of these 25.
    t.Colours("m_Palette", m_Palette, 25, STANDARD_PALETTE).Caption("Palette");
}

namespace {

// AutoChoose repeats these twelve over the 25 palette slots: slot i gets entry i % 12, so slot 24
// gets the first again.
constexpr COLORREF EARTH_PALETTE[12] = {RGB(35, 25, 20),    RGB(120, 50, 25),   RGB(200, 120, 40),
                                        RGB(235, 225, 205), RGB(165, 80, 40),   RGB(90, 60, 40),
                                        RGB(230, 180, 60),  RGB(180, 60, 50),   RGB(110, 110, 70),
                                        RGB(60, 90, 110),   RGB(210, 150, 120), RGB(250, 240, 200)};

} // namespace

// In one call out of four the palette is left as it was; otherwise it becomes the earth palette.
void CEthnic::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_ePattern = RandomInt(0, 2);
    m_iNumXRepeats = RandomInt(2, 7);
    m_iNumYRepeats = RandomInt(2, 7);
    m_iEthnicPcent = RandomInt(1, 4);
    // Earth paints mostly: bright palettes turn the painting into candy.
    if (RandomInt(1, 100) <= 75)
        for (int i = 0; i < 25; ++i)
            m_Palette[i] = EARTH_PALETTE[i % 12];
    hsv.SetSmooth(RandomInt(3, 6));
}

bool CEthnic::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 10, 0, "dream...");
    CFieldHold ff;
    ff.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!ff.pFF) return false;
    // Every colour drawn passes through paint, so the output holds only palette colours.
    CNearestColourCache nearest(m_Palette, 25);
    auto paint = [&](COLORREF c) {
        return nearest.Nearest(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    const COLORREF colGround = paint(RGB(40, 28, 20));
    dst.GetDC()->FillSolidRect(0, 0, W, H, colGround);
    // The photo's colour at an output point, brought to the field's tone so a
    // dark photo still finds the light paints.
    auto photo = [&](double X, double Y) {
        // Output coordinates are aa times the source's, so dividing maps back; the clamp pins
        // points past the edge to the border pixels.
        const int x = std::clamp(int(X / aa), 0, w - 1), y = std::clamp(int(Y / aa), 0, h - 1);
        const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
        const int v = ff.pFF[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        // The scale brings the pixel's luma, weighted 2:5:1 for red, green and blue, towards the
        // field value; the +16 keeps black from dividing by zero. Grey 40 under a field of 200
        // gives k = 216/56, about 3.9, so the colour becomes about 154.
        const double k = (v + 16.0) / ((2 * p[2] + 5 * p[1] + p[0]) / 8.0 + 16);
        return std::make_pair(RGB(Clamp8(p[2] * k), Clamp8(p[1] * k), Clamp8(p[0] * k)), v);
    };
    std::vector<gdi::CRowSpan> vSpans;
    auto dot = [&](double x, double y, double r, COLORREF col) {
        vSpans.clear();
        // A round box with both corner radii r is a disc of radius r; rows are clipped to 0..H.
        gdi::RasteriseRoundBox(x - r, y - r, x + r, y + r, r, r, 0, H, vSpans);
        dst.GetDC()->FillSpans(vSpans, col);
    };

    // The pitch is m_iEthnicPcent half-percents of the diagonal, never below 4 pixels per AA
    // level; a value of 2 on a 1000-pixel diagonal gives 10.
    const double p =
        std::max(4.0 * aa, PercentOfDiagonal(0.5 * std::clamp(m_iEthnicPcent, 1, 10), dst.Size()));
    const int nx = std::clamp(m_iNumXRepeats, 1, 10), ny = std::clamp(m_iNumYRepeats, 1, 10);
    // Each motif owns an mw by mh cell; its half extents ax and ay are 0.42 of the cell.
    const double mw = double(W) / nx, mh = double(H) / ny, ax = 0.42 * mw, ay = 0.42 * mh;
    const int ePattern = std::clamp(m_ePattern, 0, 2);
    std::vector<CRealPoint> vCentre;
    // Centres are stored row by row, so cell (i, j) sits at j*nx + i.
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            vCentre.push_back({(i + 0.5) * mw + RandomReal(-0.08, 0.08) * mw,
                               (j + 0.5) * mh + RandomReal(-0.08, 0.08) * mh});
    // Distance is scaled so the motif outline is at 1: the L1 sum gives a diamond, the larger axis
    // a rectangle, the Euclidean length an ellipse.
    auto metric = [&](double dx, double dy) {
        const double u = std::fabs(dx) / ax, v = std::fabs(dy) / ay;
        return ePattern == 0 ? u + v : (ePattern == 1 ? std::max(u, v) : std::hypot(u, v));
    };

    // The field of dots between the motifs, on a hexagonal lattice.
    SetPercent(ctx.progress, 10, 50, 0, "time...");
    // Hexagonal rows lie p*sqrt(3)/2 apart and odd rows shift by half a pitch; two extra rows and
    // dots up to W+p cover the edges despite jitter.
    const double rowH = p * std::sqrt(3.0) / 2;
    const int nRows = int(H / rowH) + 2;
    for (int r = 0; r < nRows; ++r) {
        const double y0 = r * rowH;
        for (double x0 = (r & 1) ? p / 2 : 0; x0 < W + p; x0 += p) {
            const double x = x0 + RandomReal(-0.1, 0.1) * p, y = y0 + RandomReal(-0.1, 0.1) * p;
            const int i = std::clamp(int(x / mw), 0, nx - 1),
                      j = std::clamp(int(y / mh), 0, ny - 1);
            const CRealPoint& c = vCentre[std::size_t(j) * std::size_t(nx) + std::size_t(i)];
            // Only the motif of the cell the dot falls in is tested; dots within 1.08 of its
            // outline are left out, keeping a gap round it.
            if (metric(x - c.x, y - c.y) < 1.08) continue;
            const auto [col, v] = photo(x, y);
            // Lighter field values give bigger dots, from 0.378p at 0 to about 0.483p at 255.
            dot(x, y, 0.42 * p * (0.9 + 0.25 * v / 255), paint(col));
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 10, 50, r * 100 / nRows);
    }

    // Each motif: rings of separate dots along its shape, shrinking inwards.
    SetPercent(ctx.progress, 50, 75, 0, "the...");
    // Closed by repeating the first point, so WalkPolyline also walks the last side.
    auto outline = [&](const CRealPoint& c, double rho, std::vector<CRealPoint>& v) {
        v.clear();
        const double a = ax * rho, b = ay * rho;
        if (ePattern == 0) {
            v = {{c.x, c.y - b}, {c.x + a, c.y}, {c.x, c.y + b}, {c.x - a, c.y}};
        } else if (ePattern == 1) {
            v = {{c.x - a, c.y - b}, {c.x + a, c.y - b}, {c.x + a, c.y + b}, {c.x - a, c.y + b}};
        } else {
            for (int k = 0; k < 48; ++k)
                v.push_back(
                    {c.x + a * std::cos(k * TWO_PI / 48), c.y + b * std::sin(k * TWO_PI / 48)});
        }
        v.push_back(v.front());
    };
    const COLORREF colTrack = paint(RGB(235, 225, 205));
    std::vector<CRealPoint> vRing;
    for (std::size_t m = 0; m < vCentre.size(); ++m) {
        const CRealPoint& c = vCentre[m];
        for (int j = 0;; ++j) {
            // Rings step in by one pitch: with min(ax, ay) = 50 and p = 10, rho runs 1, 0.8, 0.6,
            // 0.4, 0.2 and stops at 0.
            const double rho = 1 - j * p / std::min(ax, ay);
            if (rho <= 0.1) break;
            outline(c, rho, vRing);
            WalkPolyline(vRing.data(), int(vRing.size()), p, 0, [&](CRealPoint q, CRealPoint) {
                // Even rings carry the photo on; odd rings set it off.
                auto [col, v] = photo(q.x, q.y);
                // On odd rings bright colours are darkened to 55% and dark ones mixed with cream,
                // so neighbouring rings contrast.
                if (j & 1)
                    col = Luma(col) > 110 ? ScaleColour(col, 0.55)
                                          : MixColours(0.55, RGB(245, 235, 210), col);
                dot(q.x, q.y, 0.36 * p, paint(col));
            });
        }
        dot(c.x, c.y, 0.75 * p, paint(photo(c.x, c.y).first));
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 50, 75, int(m * 100 / vCentre.size()));
    }

    // Dotted tracks join neighbouring motifs.
    SetPercent(ctx.progress, 75, 90, 0, ".the...dream...time..");
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const CRealPoint& c = vCentre[std::size_t(j) * std::size_t(nx) + std::size_t(i)];
            for (int d = 0; d < 2; ++d) {
                // d = 0 links to the right neighbour and d = 1 to the one below, each with even
                // odds.
                const int i2 = i + (d == 0), j2 = j + (d == 1);
                if (i2 >= nx || j2 >= ny || !RandomBool()) continue;
                const CRealPoint& c2 = vCentre[std::size_t(j2) * std::size_t(nx) + std::size_t(i2)];
                // The track runs from 1.12 half extents past this centre to 1.12 before the
                // neighbour's, just outside both motifs.
                const CRealPoint a =
                    d == 0 ? CRealPoint{c.x + 1.12 * ax, c.y} : CRealPoint{c.x, c.y + 1.12 * ay};
                const CRealPoint b = d == 0 ? CRealPoint{c2.x - 1.12 * ax, c2.y}
                                            : CRealPoint{c2.x, c2.y - 1.12 * ay};
                const CRealPoint track[2] = {a, b};
                WalkPolyline(track, 2, 0.8 * p, 0,
                             [&](CRealPoint q, CRealPoint) { dot(q.x, q.y, 0.3 * p, colTrack); });
            }
            if (ctx.AbortRequested()) return false;
        }

    // A halo of small light dots round each motif.
    SetPercent(ctx.progress, 90, 100, 0, "wakeup...");
    for (const CRealPoint& c : vCentre) {
        outline(c, 1.12, vRing);
        WalkPolyline(vRing.data(), int(vRing.size()), 0.7 * p, 0,
                     [&](CRealPoint q, CRealPoint) { dot(q.x, q.y, 0.2 * p, colTrack); });
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
