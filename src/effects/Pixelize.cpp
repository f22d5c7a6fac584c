#include "Pixelize.h"

#include "base/ZrfMath.h"
#include "engine/Geometry.h"
#include "imaging/DADC.h"

#include <algorithm>

namespace {

const char* const STATUS_TEXTS[] = {"Pixelizing...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {300, "Pixelize Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPixelize::CPixelize() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CPixelize::Info() const {
    return INFO;
}

void CPixelize::Describe(CParamTable& t) {
    t.Int("m_iNumXTiles", m_iNumXTiles, 50).Caption("Pixels Across").UiRange(4, 200);
}

void CPixelize::AutoChoose(CHsvSelection&, SIZE) {
    m_iNumXTiles = RandomInt(30, 90);
}

bool CPixelize::Apply(FilterContext& ctx) {
    SetPercent(ctx.progress, 0, 5, 100, "Pixelizing...");
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    gdi::CDC* pDC = dst.GetDC();
    // Both grids have the same columns and rows: the rows follow from the
    // count and the aspect ratio alone.
    // Tiles narrower than two pixels of the original would give the photo back.
    const int nTiles = std::min(m_iNumXTiles, std::max(4, src.Width() / 2));
    const CSquareGrid gridSrc(src.Size(), nTiles);
    const CSquareGrid gridDst(dst.Size(), nTiles);
    const int nx = static_cast<int>(std::min(gridSrc.Nx(), gridDst.Nx()));
    const int ny = static_cast<int>(std::min(gridSrc.Ny(), gridDst.Ny()));
    // The tiles and the gaps between them are laid out on the original's grid
    // and scaled by the level: the gaps of whole pixels would otherwise be a
    // third of the picture at level 1 and almost nothing at level 4.
    const int k = ctx.GetAALevel();
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            POINT p = gridSrc.GetCellCentre(i, j);
            p.x = std::clamp<int>(p.x, 0, src.Width() - 1);
            p.y = std::clamp<int>(p.y, 0, src.Height() - 1);
            const std::uint8_t* q = src.Row(p.y) + std::size_t(p.x) * 3;
            const COLORREF c = RGB(q[2], q[1], q[0]);
            RECT r = gridSrc.GetCellRect(i, j);
            // Tiles narrower than two pixels would halve to nothing and leave
            // the picture empty: they keep at least their centre pixel.
            if (r.right <= r.left) r.right = r.left + 1;
            if (r.bottom <= r.top) r.bottom = r.top + 1;
            r = {r.left * k, r.top * k, r.right * k, r.bottom * k};
            pDC->FillSolidRect(r, c);
            ctx.psOp.FillRect({r.left, r.top}, {r.right, r.bottom}, c);
        }
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 5, 100, i * 100 / nx);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
