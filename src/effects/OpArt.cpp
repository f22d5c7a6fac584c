/*
 * Draws the photo as an op-art lattice of shapes sized by tone, with the lattice swollen around
 * the picture's light. Apply builds a force field and stretches its levels between percentiles,
 * finds a bright centroid for the bulge, and paints the background. Then, for each cell of a grid
 * whose corners are pushed outward, it maps a unit square, disc or diamond into the warped cell.
 * It fills or outlines that shape in both the raster output and the vector stream ctx.psOp. The
 * stretched field, and its blurred float copy, serve the centroid and the per-cell sampling.
 */
#include "OpArt.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Index 3 draws discs over a checkerboard of filled cells.
const char* const OP_GEOMETRY_LABELS[] = {"Squares", "Circles", "Diamonds", "Checkerboard",
                                          nullptr};

const char* const STATUS_TEXTS[] = {"Off we go...", nullptr};
const char* const STAGE_TEXTS[] = {"Squint and squeeze...", "Optical creation...", nullptr};

const CFilterInfo INFO = {165, "Op Art Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

COpArt::COpArt() {
    // Set because Apply writes every shape to ctx.psOp as well as to the raster.
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& COpArt::Info() const {
    return INFO;
}

void COpArt::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bOutline", m_bOutline, false).Caption("Outline");
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Fore Color");
    t.Enum("m_eGeom", m_eGeom, 0).Caption("Shape").Labels(OP_GEOMETRY_LABELS);
    // Fewer than four cells hold no picture; beyond 200 the shapes are specks.
    t.UInt("m_iNxsqrs", m_iNxsqrs, 33).Caption("Nxsqrs").UiRange(4, 200);
}

void COpArt::AutoChoose(CHsvSelection& hsv, SIZE) {
    // k 1..50 gives black and white, 51..80 a brightened colour on its contrast, and the rest a
    // random background under white shapes.
    const int k = RandomInt(1, 100);
    m_Bkg = CBkg();
    if (k <= 50) {
        const bool bWhiteOnBlack = RandomBool();
        m_colFore = bWhiteOnBlack ? RGB(255, 255, 255) : RGB(0, 0, 0);
        m_Bkg.m_col1 = m_Bkg.m_col2 = bWhiteOnBlack ? RGB(0, 0, 0) : RGB(255, 255, 255);
    } else if (k <= 80) {
        m_colFore = ScaleColour(RandomColour(), 1.5);
        m_Bkg.m_col1 = m_Bkg.m_col2 = ContrastColour(m_colFore);
    } else {
        m_colFore = RGB(255, 255, 255);
        m_Bkg.ChooseRandomBkg(1.0, 0, 100);
    }
    m_bOutline = RandomInt(1, 100) <= 25;
    m_eGeom = RandomInt(0, 3);
    m_iNxsqrs = unsigned(RandomInt(16, 60));
    // Changes the smoothing of the selection that Apply later passes to CreateForceField.
    hsv.SetSmooth(RandomInt(1, 3));
}

bool COpArt::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 100, 0, "Off we go...");
    CFieldHold ff;
    ff.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!ff.pFF) return false;

    // Tones stretched between the 2nd and 98th percentile, so that a dark or
    // flat picture still spans the shapes' sizes.
    const std::size_t n = std::size_t(w) * std::size_t(h);
    const int lo = LevelFromBottom(ff.pFF, n, 2);
    // hi is kept above lo, so the division below is never by zero. For example, with lo 40 and hi
    // 200, level 120 becomes 80 * 255 / 160 = 127.
    const int hi = std::max(lo + 1, LevelFromTop(ff.pFF, n, 2));
    for (std::size_t i = 0; i < n; ++i)
        ff.pFF[i] = std::uint8_t(std::clamp((ff.pFF[i] - lo) * 255 / (hi - lo), 0, 255));

    // The bulge sits on the picture's light: the centroid of v squared, kept
    // within the middle 60 %.
    double sx = 0, sy = 0, sw = 0;
    // Every fourth pixel each way is sampled. Weighting by v squared favours the brightest areas.
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const double v = ff.pFF[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            sx += v * v * x, sy += v * v * y, sw += v * v;
        }
    // An all-black field has no weight and falls back to the picture's centre.
    double cx = sw > 0 ? sx / sw : w / 2.0, cy = sw > 0 ? sy / sw : h / 2.0;
    // Clamped in source pixels, then scaled by aa into output pixels, to match the corners.
    cx = std::clamp(cx, 0.2 * w, 0.8 * w) * aa;
    cy = std::clamp(cy, 0.2 * h, 0.8 * h) * aa;
    // The bulge radius is half the shorter output side; corners beyond it stay put.
    const double Rb = 0.5 * std::min(W, H);

    SetStatusText(ctx.progress, "Squint and squeeze...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    WriteVectorBackground(ctx.psOp, m_Bkg, dst.Size());

    // The lattice's corners pushed out from the centre; the profile grows
    // monotonically with the distance, so the lattice swells but never folds.
    // Cells of at least nine pixels of the original: smaller shapes snap to
    // whole pixels at level 1 and the outline pen would be thinner than one.
    const int nCells = std::min(int(std::clamp(m_iNxsqrs, 4u, 200u)), std::max(4, w / 9));
    const CSquareGrid grid(dst.Size(), nCells);
    const int nx = int(grid.Nx()), ny = int(grid.Ny());
    // Each cell reads the photo's mean over about its own size, not one pixel.
    std::vector<float> vField(ff.pFF, ff.pFF + n);
    BoxBlur(vField.data(), sz, 1, std::max(1, int(0.5 * w / nx)), 2);
    std::vector<CRealPoint> vCorner(std::size_t(nx + 1) * std::size_t(ny + 1));
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            CRealPoint q{double(i) * W / nx, double(j) * H / ny};
            const double d = std::hypot(q.x - cx, q.y - cy) / Rb;
            if (d < 1) {
                // The stretch is 1.45 at the centre, 1 + 0.45 * 0.5625 = 1.253 at half the radius,
                // and 1 at the radius, so the bulge meets the flat lattice without a seam.
                const double k = 1 + 0.45 * (1 - d * d) * (1 - d * d);
                q = {cx + (q.x - cx) * k, cy + (q.y - cy) * k};
            }
            vCorner[std::size_t(j) * std::size_t(nx + 1) + std::size_t(i)] = q;
        }

    SetStatusText(ctx.progress, "Optical creation...");
    // Over a photo background, mid-grey stands in as the ground colour for tone.
    const COLORREF colGround = m_Bkg.m_bImage ? RGB(128, 128, 128) : m_Bkg.m_col1;
    const int eGeom = std::clamp(m_eGeom, 0, 3);
    const double dCell = std::min(double(W) / nx, double(H) / ny);
    // The outline pen is 12 % of the smaller cell side, and never below aa pixels.
    const double dPen = std::max(double(aa), 0.12 * dCell);
    gdi::CContour unit, shape, quad(4);
    std::vector<gdi::CRowSpan> vSpans;
    std::vector<POINT> vPts;
    // Draws one contour into both outputs. An outline repeats the first point to close the raster
    // path; a fill goes through row spans.
    auto paint = [&](const gdi::CContour& c, COLORREF col, bool bOutline) {
        ContourPoints(c, vPts);
        ctx.psOp.SetRGBColor(col);
        if (bOutline) {
            std::vector<gdi::CPointF> path(c.begin(), c.end());
            path.push_back(c.front());
            PaintPolyline(dst, path.data(), int(path.size()), dPen, col, nullptr);
            ctx.psOp.SetLineWidth(dPen);
            ctx.psOp.StrokePolygon(vPts.data(), int(vPts.size()));
        } else {
            ContourSpans(c, H, vSpans);
            dst.GetDC()->FillSpans(vSpans, col);
            ctx.psOp.FillPolygon(vPts.data(), int(vPts.size()));
        }
    };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const CRealPoint& p00 = vCorner[std::size_t(j) * std::size_t(nx + 1) + std::size_t(i)];
            const CRealPoint& p10 =
                vCorner[std::size_t(j) * std::size_t(nx + 1) + std::size_t(i + 1)];
            const CRealPoint& p01 =
                vCorner[std::size_t(j + 1) * std::size_t(nx + 1) + std::size_t(i)];
            const CRealPoint& p11 =
                vCorner[std::size_t(j + 1) * std::size_t(nx + 1) + std::size_t(i + 1)];
            // Bilinear map from the unit square to the cell's four warped corners: (0, 0) is p00
            // and (1, 1) is p11.
            auto map = [&](double u, double v) {
                return gdi::CPointF{
                    (1 - v) * ((1 - u) * p00.x + u * p10.x) + v * ((1 - u) * p01.x + u * p11.x),
                    (1 - v) * ((1 - u) * p00.y + u * p10.y) + v * ((1 - u) * p01.y + u * p11.y)};
            };
            // The photo read where the cell now lies, so the picture itself is
            // not distorted, only the lattice.
            const gdi::CPointF mid = map(0.5, 0.5);
            // The cell centre, scaled back to source pixels and shifted by half a pixel to a
            // sample coordinate.
            const int v = int(std::lround(
                MapBilinear(vField.data(), sz, 1, 0, mid.x / aa - 0.5, mid.y / aa - 0.5)));
            // A half size in unit-cell units around the centre at 0.5; map carries it into the
            // warped cell.
            const double r = 0.5 * (0.15 + 0.8 * Tone(v, m_colFore, colGround));
            unit.clear();
            // The checkerboard uses the disc shape.
            const int eShape = eGeom == 3 ? 1 : eGeom;
            if (eShape == 0) {
                unit = {
                    {0.5 - r, 0.5 - r}, {0.5 + r, 0.5 - r}, {0.5 + r, 0.5 + r}, {0.5 - r, 0.5 + r}};
            } else if (eShape == 2) {
                const double q = r * 1.3; // a diamond of the square's area reads as small
                unit = {{0.5, 0.5 - q}, {0.5 + q, 0.5}, {0.5, 0.5 + q}, {0.5 - q, 0.5}};
            } else {
                // The disc is a 32-sided polygon.
                for (int k = 0; k < 32; ++k)
                    unit.push_back(
                        {0.5 + r * std::cos(k * TWO_PI / 32), 0.5 + r * std::sin(k * TWO_PI / 32)});
            }
            shape.clear();
            for (const gdi::CPointF& p : unit)
                shape.push_back(map(p.x, p.y));
            if (eGeom == 3) {
                // Alternate cells are filled; their disc takes the ground's colour.
                const bool bFilled = ((i + j) & 1) == 0;
                // A filled cell is painted solid first, so the disc drawn over it in the ground
                // colour shows as a hole.
                if (bFilled) {
                    quad = {map(0, 0), map(1, 0), map(1, 1), map(0, 1)};
                    paint(quad, m_colFore, false);
                }
                paint(shape, bFilled ? colGround : m_colFore, m_bOutline);
            } else {
                paint(shape, m_colFore, m_bOutline);
            }
        }
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 0, 100, j * 100 / ny);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
