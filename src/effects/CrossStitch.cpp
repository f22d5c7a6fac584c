#include "CrossStitch.h"

#include "EffectHelpers.h"
#include "Grid.h"
#include "Palettes.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Cross stitching...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {252, "Cross Stitch Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CCrossStitch::CCrossStitch() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CCrossStitch::Info() const {
    return INFO;
}

void CCrossStitch::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumXTiles", m_iNumXTiles, 85).Limits(20, 150).Caption("Number of XTiles");
    // A fraction of the diagonal, held within 0.15..0.6 of a stitch square
    // where it is used: beyond 0.05 every stitch is already as plump as it gets.
    t.Real("m_kThreadWidth", m_kThreadWidth, 0.01).Caption("Thread Width").UiRange(0, 0.05);
    t.Colours("m_Palette", m_Palette, 25, STANDARD_PALETTE).Caption("Palette");
}

void CCrossStitch::AutoChoose(CHsvSelection&, SIZE) {
    // Aida cloth mostly; never the photo, on which the stitches would vanish.
    m_Bkg = CBkg();
    if (RandomInt(1, 100) <= 70) {
        const int r = RandomInt(235, 255), g = RandomInt(228, 250), b = RandomInt(205, 240);
        m_Bkg.m_col1 = m_Bkg.m_col2 = RGB(r, g, b);
    } else {
        m_Bkg.ChooseRandomBkg(0.9, 0, 20);
    }
    m_iNumXTiles = RandomInt(40, 120);
    m_kThreadWidth = RandomReal(0.002, 0.009);
}

bool CCrossStitch::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 100, 0, "Cross stitching...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    WriteVectorBackground(ctx.psOp, m_Bkg, dst.Size());

    // Squares of at least six pixels of the original, so a stitch keeps
    // its shape at level 1.
    const int nTiles = std::clamp(m_iNumXTiles, 20, 150);
    const CSquareGrid grid(src.Size(), std::max(4, std::min(nTiles, src.Width() / 6)));
    std::vector<COLORREF> vMeans;
    std::vector<std::uint8_t> vVals;
    CellMeans(src, nullptr, grid, vMeans, vVals);
    const int nx = int(grid.Nx()), ny = int(grid.Ny());
    const double cw = double(W) / nx, ch = double(H) / ny, s = std::min(cw, ch);
    const double D = std::hypot(double(W), double(H));
    // Threads and their sheen stay at least two pixels and one pixel of the
    // original wide: thinner ones break up at level 1 and the cloth shows
    // through where the higher levels draw floss.
    const double tw = std::clamp(m_kThreadWidth * D, std::max(0.15 * s, 2.0 * aa), 0.6 * s);
    const double twCore = std::min(std::max(0.45 * tw, 1.0 * aa), 0.6 * tw);

    // The holes of the aida at every corner of the grid.
    const COLORREF colCloth = m_Bkg.m_col1;
    const bool bFlat = !m_Bkg.m_bImage && m_Bkg.m_iGeom == 0;
    // Holes show dark in light cloth and as a faint sheen in dark cloth.
    const bool bDarkCloth = Luma(colCloth) < 80;
    const COLORREF colInHole = bDarkCloth ? RGB(255, 255, 255) : RGB(0, 0, 0);
    const double dHole = bDarkCloth ? 0.18 : 0.3;
    const COLORREF colHole = MixColours(dHole, colInHole, colCloth);
    const double rh = 0.08 * s;
    std::vector<gdi::CRowSpan> vSpans;
    ctx.psOp.SetRGBColor(colHole);
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const double x = i * cw, y = j * ch;
            gdi::RasteriseRoundBox(x - rh, y - rh, x + rh, y + rh, rh, rh, 0, H, vSpans);
            ctx.psOp.FillCircle(x, y, rh);
        }
    BlendSpans(dst, vSpans, colInHole, int(dHole * 255 + 0.5));

    CNearestColourCache nearest(m_Palette, 25);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const COLORREF mean = vMeans[std::size_t(j) * std::size_t(nx) + std::size_t(i)];
            // Where the photo matches the cloth the square stays bare.
            if (bFlat) {
                const int d = std::abs(GetRValue(mean) - GetRValue(colCloth)) +
                              2 * std::abs(GetGValue(mean) - GetGValue(colCloth)) +
                              std::abs(GetBValue(mean) - GetBValue(colCloth));
                if (d < 60) continue;
            }
            const COLORREF floss =
                nearest.Nearest(GetRValue(mean), GetGValue(mean), GetBValue(mean));
            // Corners inset and jittered: a hand-made chart, not a font.
            const double x0 = i * cw + 0.1 * s, x1 = (i + 1) * cw - 0.1 * s;
            const double y0 = j * ch + 0.1 * s, y1 = (j + 1) * ch - 0.1 * s;
            gdi::CPointF c[4] = {{x0, y0}, {x1, y1}, {x0, y1}, {x1, y0}};
            for (gdi::CPointF& p : c) {
                p.x += RandomReal(-0.06, 0.06) * s;
                p.y += RandomReal(-0.06, 0.06) * s;
            }
            const COLORREF colBody = ScaleColour(floss, 0.72);
            const COLORREF colSheen = ScaleColour(floss, 1.12);
            const double dOff = 0.1 * tw;
            for (int k = 0; k < 2; ++k) { // "\" then "/"
                const gdi::CPointF body[2] = {c[2 * k], c[2 * k + 1]};
                const gdi::CPointF core[2] = {{body[0].x - dOff, body[0].y - dOff},
                                              {body[1].x - dOff, body[1].y - dOff}};
                PaintPolyline(dst, body, 2, tw, colBody, nullptr);
                PaintPolyline(dst, core, 2, twCore, colSheen, nullptr);
                ctx.psOp.SetRGBColor(colBody);
                ctx.psOp.SetLineWidth(tw);
                ctx.psOp.WriteLine(body[0].x, body[0].y, body[1].x, body[1].y);
                ctx.psOp.SetRGBColor(colSheen);
                ctx.psOp.SetLineWidth(twCore);
                ctx.psOp.WriteLine(core[0].x, core[0].y, core[1].x, core[1].y);
            }
        }
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 0, 100, j * 100 / ny);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
