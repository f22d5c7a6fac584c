/*
 * Turns the picture into a grid of flat blocks. Each cell takes one of five palette colours by
 * classifying the source pixel at its centre. Equal neighbours are then joined in pairs, first in
 * one direction and then the other, in random order. Blocks are painted into the output DC and
 * also into the vector output, except those no bigger than the outline width. The grid uses the
 * smaller column and row counts of a square grid over the source and one over the output. The four
 * settings fields are shared by Describe, AutoChoose and Apply.
 */
#include "Mondrian.h"

#include "base/ZrfMath.h"
#include "engine/Geometry.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Reading <De Stijl>...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// Indexed by MondrianColourClass: dark grey for dark, white for light, red for warm, yellow for
// middle, blue for cool.
constexpr COLORREF DEFAULT_COLORS[5] = {RGB(80, 80, 80), RGB(255, 255, 255), RGB(255, 0, 0),
                                        RGB(255, 255, 0), RGB(0, 0, 255)};

const CFilterInfo INFO = {.iDialogId = 234,
                          .pszDialogCaption = "Mondrian settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::NoneOrGradient};

} // namespace

CMondrian::CMondrian() {
    // Tells the engine that Apply also writes shapes through ctx.psOp.
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CMondrian::Info() const {
    return INFO;
}

void CMondrian::Describe(CParamTable& t) {
    t.Bool("m_bOutline", m_bOutline, true).Caption("Outline");
    t.Colours("m_Colors", m_Colors, 5, DEFAULT_COLORS).Flags(PARAM_NOT_COMPARED).Caption("Colors");
    t.Colour("m_colOutline", m_colOutline, RGB(0, 0, 0))
        .Caption("Outline Color")
        .EnabledWhen("m_bOutline", EEnableOp::NotEqual, 0);
    // Apply further caps the count at the source width, never below 4.
    t.Int("m_iNuMXTiles", m_iNuMXTiles, 54).Limits(8, 100).Caption("Blocks Across");
}

void CMondrian::AutoChoose(CHsvSelection&, SIZE szImage) {
    // Small pictures get coarser grids.
    const int iHi = szImage.cx < 350 || szImage.cy < 350 ? 54 : 100;
    m_iNuMXTiles = RandomInt(8, iHi);
    m_bOutline = RandomBool();
    if (RandomBool()) {
        m_colOutline = RGB(0, 0, 0);
        // Half the time the default palette with black outlines; otherwise every colour is random.
        std::copy(DEFAULT_COLORS, DEFAULT_COLORS + 5, m_Colors);
    } else {
        m_colOutline = RandomColour();
        for (COLORREF& c : m_Colors)
            c = RandomColour();
    }
}

// For example, RGB(200, 50, 50) has value about 0.78 and hue 0, so slot 2. RGB(0, 100, 0) has
// value about 0.39 and hue 120, so slot 3.
int MondrianColourClass(COLORREF col) {
    const CHsvSelection hsv(col);
    if (hsv.Val() < 0.1) return 0;
    if (hsv.Val() > 0.9) return 1;
    if (hsv.Hue() < 120) return 2;
    if (hsv.Hue() >= 240) return 4;
    return 3;
}

namespace {

// The default rectangle is always replaced in Apply; bMerged and bVisible drive the joining and
// drawing.
struct CCell {
    RECT rc{0, 0, 20, 20};
    COLORREF col = 0;
    bool bMerged = false;
    bool bVisible = true;
};

// Joins equal neighbours in pairs: a cell takes part in one join at most.
bool JoinCells(std::vector<std::vector<CCell>>& cells, bool bAcross, FilterContext& ctx, int iLow,
               int iHigh) {
    // Needs at least one row: cells[0] is read unchecked.
    const int ny = static_cast<int>(cells.size());
    const int nx = static_cast<int>(cells[0].size());
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // At the last column (across) or the last row (down) there is no partner, so the scan
            // of that row ends.
            if (bAcross ? i + 1 >= nx : j + 1 >= ny) break;
            CCell& a = cells[std::size_t(j)][std::size_t(i)];
            CCell& b = bAcross ? cells[std::size_t(j)][std::size_t(i) + 1]
                               : cells[std::size_t(j) + 1][std::size_t(i)];
            // bMerged stays set across both calls, so a cell joins at most once overall and a
            // block spans at most two cells.
            if (a.bMerged || b.bMerged || a.col != b.col) continue;
            if (bAcross)
                a.rc.right = b.rc.right;
            else
                a.rc.bottom = b.rc.bottom;
            a.bMerged = b.bMerged = true;
            // The partner is hidden; the first cell's rectangle now covers both.
            b.bVisible = false;
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, iLow, iHigh, j * 100 / ny);
    }
    return true;
}

} // namespace

bool CMondrian::Apply(FilterContext& ctx) {
    SetPercent(ctx.progress, 0, 5, 100, "Reading <De Stijl>...");
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();
    // No more columns than the photo has pixels: the rows follow from the
    // columns, so the cell count stays within the pixel count.
    const int nTiles = std::min(m_iNuMXTiles, std::max(4, w));
    const CSquareGrid gridSrc(src.Size(), nTiles);
    const CSquareGrid gridDst(dst.Size(), nTiles);
    // The smaller count each way keeps every cell inside both grids.
    const int nx = static_cast<int>(std::min(gridSrc.Nx(), gridDst.Nx()));
    const int ny = static_cast<int>(std::min(gridSrc.Ny(), gridDst.Ny()));
    std::vector<std::vector<CCell>> cells(static_cast<std::size_t>(ny),
                                          std::vector<CCell>(static_cast<std::size_t>(nx)));
    SetPercent(ctx.progress, 5, 10, 100);

    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            CCell& cell = cells[std::size_t(j)][std::size_t(i)];
            // The centre is clamped into the source, in case it falls on or past an edge.
            const POINT p = gridSrc.GetCellCentre(i, j);
            const std::uint8_t* q = src.Row(std::clamp<int>(p.y, 0, h - 1)) +
                                    std::size_t(std::clamp<int>(p.x, 0, w - 1)) * 3;
            // Source bytes are B, G, R, hence the reversed order into RGB.
            cell.col = m_Colors[MondrianColourClass(RGB(q[2], q[1], q[0]))];
            // Edges at whole fractions of the output, so that the blocks tile
            // it with neither gaps nor overlaps.
            cell.rc = {static_cast<std::int32_t>(std::int64_t(i) * W / nx),
                       static_cast<std::int32_t>(std::int64_t(j) * H / ny),
                       static_cast<std::int32_t>(std::int64_t(i + 1) * W / nx),
                       static_cast<std::int32_t>(std::int64_t(j + 1) * H / ny)};
        }
        SetPercent(ctx.progress, 10, 20, j * 100 / ny);
        if (ctx.AbortRequested()) return false;
    }

    // A random first direction varies which pairs form.
    const bool bAcrossFirst = RandomBool();
    if (!JoinCells(cells, bAcrossFirst, ctx, 20, 30)) return false;
    if (!JoinCells(cells, !bAcrossFirst, ctx, 30, 50)) return false;

    // The old pen and brush are saved and put back after drawing.
    gdi::CDC* pDC = dst.GetDC();
    const gdi::CPen penOld = pDC->GetPen();
    const gdi::CBrush brushOld = pDC->GetBrush();
    if (m_bOutline) {
        // Two pixels per antialias level, matched in the vector output.
        pDC->SelectPen(gdi::CPen{gdi::PS_SOLID, 2 * aa, m_colOutline});
        ctx.psOp.SetLineWidth(2 * aa);
    }
    for (int j = 0; j < ny; ++j) {
        for (const CCell& cell : cells[std::size_t(j)]) {
            if (!cell.bVisible) continue;
            const RECT& r = cell.rc;
            // Both sides must be this small; a long thin block still gets an outline.
            if (r.right - r.left <= 2 * aa && r.bottom - r.top <= 2 * aa) {
                // Too small for an outline (two pixels at level 1, as many
                // more as the level): filled, and left out of the vector
                // picture.
                pDC->FillSolidRect(r, cell.col);
            } else if (m_bOutline) {
                pDC->SelectBrush(gdi::CBrush{gdi::EBrushStyle::Solid, cell.col});
                // One past the right and bottom edges: the outline is then
                // centred on the edge a block shares with its neighbour, so
                // the lines are 2 pixels wide at level 1 and 2 * level at
                // the others, as in the vector picture.
                pDC->Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
                // The vector output uses the unextended rectangle with the same fill and outline.
                ctx.psOp.FillRect({r.left, r.top}, {r.right, r.bottom}, cell.col);
                ctx.psOp.StrokeRect({r.left, r.top}, {r.right, r.bottom}, m_colOutline);
            } else {
                pDC->FillSolidRect(r, cell.col);
                ctx.psOp.FillRect({r.left, r.top}, {r.right, r.bottom}, cell.col);
            }
        }
        // The abort check comes before the progress update; the rows drawn so far are kept.
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 50, 100, j * 100 / ny);
    }
    pDC->SelectPen(penOld);
    pDC->SelectBrush(brushOld);
    // Reports false if the user aborted during drawing.
    return !ctx.AbortRequested();
}
