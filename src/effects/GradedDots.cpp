/*
 * Paints a halftone screen over a background. The photo's field, taken through the HSV selection,
 * is stretched to the full range and blurred to about half the dot pitch. A hexagonal lattice of
 * round dots is then blended row by row in the dot colour, each radius following the square root
 * of Tone at that spot. When the edge width is above zero, level lines of a smoother copy of the
 * field are traced at m_iEdge and stroked in the edge colour. Progress moves through four stages,
 * and each stage stops with false once an abort is requested.
 */
#include "GradedDots.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/HsvSelection.h"
#include "gdi/Raster.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A null-terminated list; its four texts are the ones Apply passes to SetPercent as each stage
// begins.
const char* const STATUS_TEXTS[] = {"Dotterring around...", "dottle...", "dot dee da...",
                                    "dum dem dom...", nullptr};
// Holds only the terminator, so this effect names no stages.
const char* const STAGE_TEXTS[] = {nullptr};

// Fields follow the order of CFilterInfo: dialog id, caption, status texts, stage texts; the rest
// keep their defaults.
const CFilterInfo INFO = {268, "Graded Dots Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CGradedDots::CGradedDots() {
    SetTableDefaults();
}

const CFilterInfo& CGradedDots::Info() const {
    return INFO;
}

void CGradedDots::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colEdge", m_colEdge, RGB(0, 255, 0)).Caption("Edge Color");
    t.Colour("m_colDot", m_colDot, RGB(255, 0, 0)).Caption("Dot Color");
    // The same 0.05 to 5 range is clamped again in Apply, so a value loaded from outside the table
    // still stays in range.
    t.Real("m_DotDiamPcen", m_DotDiamPcen, 2.525).Limits(0.05, 5).Caption("Dot Diameter Pcen");
    t.Real("m_EdgeWidthPcen", m_EdgeWidthPcen, 0.5).Limits(0, 1).Caption("Edge Width Pcen");
    t.Int("m_iEdge", m_iEdge, 127).Limits(0, 255).Caption("Edge");
}

void CGradedDots::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_colDot = ScaleColour(RandomColour(), 1.4);
    // About three times in four, the dots sit on a plain ground of the dot colour's contrast.
    if (RandomInt(1, 100) <= 75) {
        // Resetting first drops any image or other setting left by an earlier choice, so only the
        // plain colour is set.
        m_Bkg = CBkg{};
        m_Bkg.m_col1 = ContrastColour(m_colDot);
    } else {
        m_Bkg.ChooseRandomBkg(0.8, 0, 100);
    }
    m_colEdge = RandomBool() ? RGB(0, 0, 0) : ContrastColour(m_colDot);
    m_DotDiamPcen = RandomReal(0.8, 3.5);
    m_EdgeWidthPcen = RandomReal(0, 0.8);
    m_iEdge = RandomInt(80, 180);
    hsv.SetSmooth(RandomInt(0, 3));
}

bool CGradedDots::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    // dst is aa pixels per source pixel, so dst positions are divided by aa to read the
    // source-size fields.
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int W = dst.Width(), H = dst.Height();

    SetPercent(ctx.progress, 0, 10, 0, "Dotterring around...");
    std::vector<std::uint8_t> vField;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    // Levels spread over the whole range, so night and snow scenes screen
    // as richly as a mid-toned photo.
    StretchField(vField);
    SetPercent(ctx.progress, 10, 20, 0, "dottle...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    if (ctx.AbortRequested()) return false;

    // A hexagonal screen whose dots' areas follow the tone of their cells.
    SetPercent(ctx.progress, 20, 80, 0, "dot dee da...");
    // The dot pitch in dst pixels, never below three source pixels: with aa = 2 it is at least 6.
    const double P =
        std::max(PercentOfDiagonal(std::clamp(m_DotDiamPcen, 0.05, 5.0), dst.Size()), 3.0 * aa);
    // sqrt(3)/2: with odd rows shifted half a pitch, each dot is one pitch from its six
    // neighbours; P = 20 puts rows 17.32 apart.
    const double dRow = 0.86602540378 * P;
    // Blurs over about half a pitch in source pixels: P = 20 and aa = 2 give a radius of 5.
    const std::vector<float> vMean = BlurredField(vField, sz, std::max(1, int(P / (2 * aa))), 2);
    // An image background has no single colour, so dots on it are graded against mid grey.
    const COLORREF colGround = m_Bkg.m_bImage ? RGB(128, 128, 128) : m_Bkg.m_col1;
    // Two extra rows cover the last partial row and dots overhanging the bottom edge.
    const int nRows = int(H / dRow) + 2;
    std::vector<gdi::CRowSpan> vSpans;
    for (int j = 0; j < nRows; ++j) {
        const double y = j * dRow, dShift = (j & 1) ? P / 2 : 0.0;
        vSpans.clear();
        // Starting at -1 and running to W + P draws the dots that straddle the left and right
        // edges.
        for (int i = -1; i * P + dShift < W + P; ++i) {
            const double x = i * P + dShift;
            // x / aa - 0.5 puts the dst position onto source pixel centres for the bilinear read.
            const double v = MapBilinear(vMean.data(), sz, 1, 0, x / aa - 0.5, y / aa - 0.5);
            // A pin dot at least, as a printed screen keeps, so no tone prints blank.
            const double r =
                0.54 * P * std::max(0.2, std::sqrt(Tone(int(v + 0.5), m_colDot, colGround)));
            if (r < 0.25 * aa) continue;
            gdi::RasteriseRoundBox(x - r, y - r, x + r, y + r, r, r, 0, H, vSpans);
        }
        // All dots of one row are blended in a single pass.
        BlendSpans(dst, vSpans, m_colDot, 255);
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 20, 80, j * 100 / nRows);
    }

    // One bold contour where the smoothed photo crosses the chosen level.
    SetPercent(ctx.progress, 80, 100, 0, "dum dem dom...");
    const double dEdge = std::clamp(m_EdgeWidthPcen, 0.0, 1.0);
    if (dEdge > 0) {
        const std::vector<float> vSmooth =
            BlurredField(vField, sz, std::max(1, int(0.005 * Diagonal(sz))), 2);
        std::vector<std::uint8_t> vMap(vSmooth.size());
        for (std::size_t i = 0; i < vMap.size(); ++i)
            vMap[i] = std::uint8_t(vSmooth[i] + 0.5f);
        std::vector<std::vector<CRealPoint>> vLines;
        // The traced points come back as fractions of the image, which is why they are scaled by W
        // and H below.
        TraceLevelLines(vMap.data(), sz, std::clamp(m_iEdge, 1, 255), 2, ctx.progress, 80, 90,
                        vLines);
        // The pen is at least one source pixel wide so that thin settings still show.
        const double dPen = std::max(PercentOfDiagonal(dEdge, dst.Size()), double(aa));
        std::vector<gdi::CPointF> vPath;
        std::vector<gdi::CContour> vOutline;
        for (const auto& line : vLines) {
            vPath.clear();
            for (const CRealPoint& p : line)
                vPath.push_back({p.x * W, p.y * H});
            vOutline.clear();
            gdi::StrokeContours(vPath, dPen, false, vOutline);
            vSpans.clear();
            // The winding rule fills the places where a stroke's outline overlaps itself at sharp
            // turns, instead of leaving holes there.
            gdi::RasterisePolygons(vOutline, 2 /* winding */, 0, H, vSpans);
            BlendSpans(dst, vSpans, m_colEdge, 255);
            if (ctx.AbortRequested()) return false;
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    // Still false if an abort came during the last contour.
    return !ctx.AbortRequested();
}
