#include "CrazyPaving.h"

#include "EffectHelpers.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "gdi/Dc.h"
#include "gdi/Region.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <vector>

namespace {

const char* const BORDER_MODE_LABELS[] = {"No borders", "Horizontal borders", "Vertical borders",
                                          nullptr};

const char* const STATUS_TEXTS[] = {"These stones are heavy...", "Shove 'em into position...",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// Red, green and blue drawn in that order, each within its own range.
COLORREF RandomColourWithin(int iRedLo, int iRedHi, int iGreenLo, int iGreenHi, int iBlueLo,
                            int iBlueHi) {
    const int r = RandomInt(iRedLo, iRedHi);
    const int g = RandomInt(iGreenLo, iGreenHi);
    const int b = RandomInt(iBlueLo, iBlueHi);
    return RGB(r, g, b);
}

const CFilterInfo INFO = {.iDialogId = 241,
                          .pszDialogCaption = "Crazy Paving Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CCrazyPaving::CCrazyPaving() {
    SetTableDefaults();
    // Earth, grass and tile differ from paving to paving.
    m_colBorder = RandomColourWithin(50, 100, 0, 80, 0, 80);
    m_colGrass = RandomColourWithin(0, 10, 100, 250, 0, 50);
    m_colTile = RandomColourWithin(100, 150, 100, 150, 100, 150);
}

const CFilterInfo& CCrazyPaving::Info() const {
    return INFO;
}

void CCrazyPaving::Describe(CParamTable& t) {
    t.Colour("m_colBorder", m_colBorder, RGB(0, 0, 0)).Caption("Earth");
    t.Colour("m_colGrass", m_colGrass, RGB(0, 0, 0)).Caption("Grass");
    t.Colour("m_colTile", m_colTile, RGB(0, 0, 0)).Caption("Tile");
    t.Real("m_Crazyness", m_Crazyness, 0.5).Limits(0, 1).Caption("Crazyness");
    t.Real("m_Grass", m_Grass, 0.5).Limits(0, 1).Caption("Grass Through Cracks");
    t.Int("m_iMerge", m_iMerge, 50).Limits(0, 100).Caption("Merge with tile color");
    t.Real("m_TileSize", m_TileSize, 6.0).Limits(2, 10).Caption("Tile size (% of diagonal)");
    // Which outer stones become grass strips: compared, but not part of presets.
    t.Enum("m_eBorderMode", m_eBorderMode, 2)
        .Flags(PARAM_NOT_WRITTEN)
        .Labels(BORDER_MODE_LABELS)
        .Caption("Border:");
}

void CCrazyPaving::AutoChoose(CHsvSelection&, SIZE) {
    m_TileSize = RandomReal(2, 5);
    m_Grass = RandomReal(0, 1);
    m_iMerge = RandomInt(0, 50);
    m_Crazyness = RandomReal(0.5, 1);
    m_eBorderMode = RandomInt(0, 2);
    m_colGrass = RandomColourWithin(0, 10, 50, 200, 0, 50);
    m_colBorder = RandomColourWithin(10, 70, 0, 60, 0, 50);
    m_colTile = RandomColourWithin(100, 200, 100, 200, 100, 200);
}

namespace {

// The base grass pen and two wobbled ones, all aa pixels wide.
struct CGrassPens {
    gdi::CPen pens[3];
    CGrassPens(COLORREF colGrass, int aa) {
        pens[0] = {gdi::PS_SOLID, aa, colGrass};
        pens[1] = {gdi::PS_SOLID, aa, WobbleColor(colGrass, 0.25)};
        pens[2] = {gdi::PS_SOLID, aa, WobbleColor(colGrass, 0.25)};
    }
};

// A tuft of 3 to 6 blades from p, each reaching up to L in x and y, some bent.
// A wide pen's round cap reaches half its width past the tip; a one-pixel
// blade gets its tip pixel instead, so grass covers as much at level 1 as at
// the others.
void DrawTuft(gdi::CDC& dc, const CGrassPens& gp, double px, double py, double L) {
    const int k = RandomInt(3, 6);
    for (int b = 0; b < k; ++b) {
        const gdi::CPen& pen = gp.pens[RandomInt(0, 2)];
        dc.SelectPen(pen);
        const double qx = px + RandomReal(-L, L);
        const double qy = py + RandomReal(-L, L);
        RandomReal(-L, L); // drawn, moves nothing
        dc.MoveTo(static_cast<int>(px), static_cast<int>(py));
        if (RandomInt(0, 5) > 1) {
            dc.LineTo(static_cast<int>(qx), static_cast<int>(qy));
        } else {
            const double mx = (px + qx) / 2 + RandomReal(-L / 4, L / 4);
            const double my = (py + qy) / 2 + RandomReal(-L / 4, L / 4);
            RandomReal(-L / 4, L / 4); // drawn, moves nothing
            dc.LineTo(static_cast<int>(mx), static_cast<int>(my));
            dc.LineTo(static_cast<int>(qx), static_cast<int>(qy));
        }
        const POINT tip{static_cast<int>(qx), static_cast<int>(qy)};
        if (pen.iWidth <= 1) dc.SetPixel(tip.x, tip.y, pen.col);
    }
}

} // namespace

bool CCrazyPaving::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    ZLog(LOG_TRACE, "CrazyPaving starting...\n");
    int a = BorderSizeFromPercent(m_TileSize, src.Size());
    if (a < 2) {
        // A tiny picture still gets its stones: the grid is at least 3 x 3 anyway.
        ZLog(LOG_TRACE, "ACF: Tile size too small %d (%6.3f%%), using 2\n", a, m_TileSize);
        a = 2;
    }
    int nx = w / a, ny = h / a;
    if (nx <= 2) nx = 3;
    if (ny <= 2) ny = 3;
    const int nPoints = (nx + 1) * (ny + 1);
    ZLog(LOG_TRACE, "Crazy paving mesh has %d points\n", nPoints);
    const int J = static_cast<int>((w / (2 * (nx + 1))) * m_Crazyness);
    std::vector<POINT> mesh(static_cast<std::size_t>(nPoints));
    auto P = [&](int i, int j) -> POINT& { return mesh[std::size_t(i) * (ny + 1) + j]; };
    for (int i = 0; i <= nx; ++i) {
        for (int j = 0; j <= ny; ++j) {
            POINT& p = P(i, j);
            // The outer points lie on the far edges, so the stones reach the
            // last column and row at every level.
            p.x = i == 0 ? 0 : i == nx ? w : i * w / nx + RandomInt(-J, J);
            p.y = j == 0 ? 0 : j == ny ? h : j * h / ny + RandomInt(-J, J);
        }
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 0, 15, (i + 1) * (ny + 1) * 100 / nPoints,
                   "These stones are heavy...");
    }
    ZLog(LOG_TRACE, "Mesh created, drawing tiles, bAbort=%d\n", ctx.AbortRequested() ? 1 : 0);

    gdi::CDC& dc = *dst.GetDC();
    // Earth under the stones: where jitter makes a stone fold over, the
    // ground shows, never an earlier picture.
    dc.FillSolidRect(0, 0, dst.Width(), dst.Height(), m_colBorder);
    const gdi::CPen penOld = dc.GetPen();
    const gdi::CBrush brushOld = dc.GetBrush();
    // Blades drawn with wide pens start a little right of and below the
    // scaled point (half a pixel at level 4): measured against level 1, where
    // one-pixel blades run through whole pixels, the grass then lies where it
    // does there and covers as much.
    const double mid = aa / 8.0;
    for (int i = 0; i < nx && !ctx.AbortRequested(); ++i) {
        for (int j = 0; j < ny && !ctx.AbortRequested(); ++j) {
            const POINT q[4] = {P(i, j), P(i + 1, j), P(i + 1, j + 1), P(i, j + 1)};
            POINT s[4];
            for (int k = 0; k < 4; ++k)
                s[k] = {q[k].x * aa, q[k].y * aa};
            const bool bStrip = (m_eBorderMode == 2 && (i == 0 || i == nx - 1)) ||
                                (m_eBorderMode == 1 && (j == 0 || j == ny - 1));
            if (bStrip) {
                // Earth with grass growing anywhere on it.
                dc.SelectPen(gdi::StockPen(gdi::NULL_PEN));
                dc.SelectBrush({gdi::EBrushStyle::Solid, m_colBorder});
                dc.Polygon(s, 4);
                const gdi::CRgn rgn = gdi::CreatePolygonRgn(q, 4, gdi::ALTERNATE);
                const RECT box = rgn.GetRgnBox();
                const CGrassPens gp(m_colGrass, aa);
                const int nCount = static_cast<int>(m_Grass * 40) + 30;
                const double L = aa * (q[1].x - q[0].x) / 3.0;
                for (int n = 0; n < nCount && !ctx.AbortRequested(); ++n) {
                    const int x = RandomInt(box.left, box.right);
                    const int y = RandomInt(box.top, box.bottom);
                    if (rgn.PtInRegion(x, y)) DrawTuft(dc, gp, aa * x + mid, aa * y + mid, L);
                }
            } else {
                // The jitter comes from the width: on a wide, low picture a
                // corner may leave it, and is read at the nearest edge.
                const std::uint8_t* p = src.Row(std::clamp<int>(q[0].y, 0, h - 1)) +
                                        std::size_t(std::clamp<int>(q[0].x, 0, w - 1)) * 3;
                const COLORREF colFill =
                    MixColours(m_iMerge / 100.0, m_colTile, RGB(p[2], p[1], p[0]));
                dc.SelectPen(gdi::StockPen(gdi::NULL_PEN));
                dc.SelectBrush({gdi::EBrushStyle::Solid, colFill});
                dc.Polygon(s, 4);
                // The outline through the middle of the corner pixels' blocks,
                // as a one-pixel line runs through the corner pixels at level 1.
                POINT c[4];
                for (int k = 0; k < 4; ++k)
                    c[k] = {s[k].x + aa / 2, s[k].y + aa / 2};
                dc.SelectPen({gdi::PS_SOLID, aa, m_colBorder});
                dc.SelectBrush(gdi::StockBrush(gdi::NULL_BRUSH));
                dc.Polygon(c, 4);
                const CGrassPens gp(m_colGrass, aa);
                const int n = static_cast<int>(m_Grass * 10);
                const double L = aa * (q[1].x - q[0].x) / 4.0;
                for (int e = 0; e < 4 && !ctx.AbortRequested(); ++e) {
                    const POINT& A = s[e];
                    const POINT& B = s[(e + 1) % 4];
                    for (int m = 0; m < n; ++m) {
                        const double t = RandomReal(0, 1);
                        DrawTuft(dc, gp, A.x + t * (B.x - A.x) + mid, A.y + t * (B.y - A.y) + mid,
                                 L);
                    }
                }
            }
        }
        SetPercent(ctx.progress, 15, 100, i * 100 / nx, "Shove 'em into position...");
    }
    dc.SelectPen(penOld);
    dc.SelectBrush(brushOld);
    ZLog(LOG_TRACE, "deleting mesh and exiting\n");
    SetPercent(ctx.progress, 0, 10, 100, "");
    return !ctx.AbortRequested();
}
