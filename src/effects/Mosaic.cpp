/*
 * Renders a floor of jittered stones over the chosen background, each stone filled with a source
 * colour sampled near its anchor. Apply derives the stone side from the source width and the
 * antialiasing level, then builds one CFloor holding that render's drawing state. LayGrid lays
 * rectangular stones in rows, and LayRings lays wedge stones in concentric rings around an
 * octagonal centre stone. The layout setting uses these alone or combines them. Every stone goes
 * both to the GDI device and to the vector output, with optional highlight strokes on edges that
 * face the light direction.
 */
#include "Mosaic.h"

#include "base/ZrfMath.h"
#include "engine/DrawingHelpers.h"
#include "engine/Enumerations.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Indexed by m_eGeom: 0 is a grid only, 1 is rings over the whole image, and 2 is a grid around a
// central disc of rings.
const char* const MOSAIC_GEOMETRY[] = {"Rectangular", "Circular", "Mosaic", nullptr};

const char* const STATUS_TEXTS[] = {"Preparing the floor...", "Making rectangular...", nullptr};
const char* const STAGE_TEXTS[] = {"Making mosaic...", "Making circular...", nullptr};

const CFilterInfo INFO = {.iDialogId = 142,
                          .pszDialogCaption = "Mosaic settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 0};

// Everything one render of the floor shares.
class CFloor {
public:
    CFloor(const CMosaic& fx, FilterContext& ctx, int t)
        : m_Fx(fx), m_Ctx(ctx), m_Src(*ctx.pdcIn), m_pDC(ctx.pdcFil->GetDC()),
          m_aa(ctx.GetAALevel()), m_W(ctx.pdcFil->Width()), m_H(ctx.pdcFil->Height()), m_t(t),
          m_half(t / 2) {
        // Example: a source 1000 pixels wide at 4.5 % gives ts = 45, and a grout width of 22.5 %
        // gives m_j = 10, so at level 2 Offset returns 2 to 20 output pixels.
        const int ts = static_cast<int>(m_Src.Width() * fx.m_TileSide / 100);
        // The joints are drawn in pixels of the original and scaled by the
        // level: a jitter of at least one output pixel would make the joints
        // four times wider at level 1 than at level 4.
        m_j = static_cast<int>(ts * fx.m_BordWide / 100);
        // Light vectors about 10 long, indexed by m_eDir; a direction outside 1 to 8 uses row 0.
        static const int aLight[9][2] = {{10, 0}, {7, -7},  {10, 0},  {7, 7},  {0, 10},
                                         {-7, 7}, {-10, 0}, {-7, -7}, {0, -10}};
        const int d = fx.m_eDir >= 1 && fx.m_eDir <= 8 ? fx.m_eDir : 0;
        m_Lx = aLight[d][0], m_Ly = aLight[d][1];
    }

    // Each corner moves inward by one Offset per axis, so the joint between two stones is made of
    // the offsets on both sides.
    int Offset() const { return RandomInt(1, m_j) * m_aa; }

    // The source colour at (x, y), moved into the source when it lies outside.
    COLORREF Source(int x, int y) const {
        x = std::clamp(x, 0, m_Src.Width() - 1);
        y = std::clamp(y, 0, m_Src.Height() - 1);
        // Rows hold 3 bytes per pixel in blue, green, red order, hence the reversed indices.
        const std::uint8_t* p = m_Src.Row(y) + std::size_t(x) * 3;
        return RGB(p[2], p[1], p[0]);
    }

    void DrawTile(const POINT* pts, int n, COLORREF col) {
        SetPenAndBrush(m_Pen, gdi::PS_SOLID, 1, col, m_Brush, col, m_pDC);
        m_pDC->Polygon(pts, n);
        // The same polygon goes to the vector output, so both renderings hold the same stones.
        m_Ctx.psOp.SetRGBColor(col);
        m_Ctx.psOp.FillPolygon(pts, n);
        if (m_Fx.m_eDir != 0) DrawHighlights(pts, n);
    }

    // Edges that face the light, brighter the more squarely they face it.
    void DrawHighlights(const POINT* pts, int n) {
        // a is the projection of a stone-long edge on the light: for t = 40, a = 400. An edge (40,
        // 0) under light (10, 0) gives d = 400 and the full highlight colour; under (7, 7) it
        // gives d = 280 and 70 % of it.
        const long long a = std::max(1, m_t * 10);
        for (int k = 0; k < n; ++k) {
            const POINT& p = pts[k];
            const POINT& q = pts[(k + 1) % n];
            const long long d = (static_cast<long long>(q.x) - p.x) * m_Lx +
                                (static_cast<long long>(q.y) - p.y) * m_Ly;
            // Edges projecting a quarter of a or less get no stroke, including every edge facing
            // away; in the example, d must exceed 100.
            if (d <= a / 4) continue;
            auto channel = [&](int c) {
                // Long or diagonal edges can push d past a, so each channel is capped at 255.
                return static_cast<int>(std::min<long long>(255, c * d / a));
            };
            const COLORREF col =
                RGB(channel(GetRValue(m_Fx.m_colHilite)), channel(GetGValue(m_Fx.m_colHilite)),
                    channel(GetBValue(m_Fx.m_colHilite)));
            SetPenAndBrush(m_Pen, gdi::PS_SOLID, m_aa, col, m_Brush, col, m_pDC);
            m_pDC->MoveTo(p.x, p.y);
            m_pDC->LineTo(q.x, q.y);
            m_Ctx.psOp.SetRGBColor(col);
            m_Ctx.psOp.WriteLine(p.x, p.y, q.x, q.y);
        }
    }

    // The grid of rectangular stones; with a disc radius, stones reaching
    // into the disc are pulled back out of it or left out. False on abort.
    bool LayGrid(long long llDiscRadius, int iProgressHigh) {
        // Cells lie W / nx apart, which is at least t, so they spread over the whole picture: W =
        // 1000 and t = 300 give nx = 3 and centres 150, 483, 816. When t exceeds W or H, the loops
        // do nothing.
        const int nx = m_W / m_t, ny = m_H / m_t;
        const long long R2 = llDiscRadius * llDiscRadius;
        const int cx0 = m_W / 2, cy0 = m_H / 2;
        for (int j = 0; j < ny; ++j) {
            const int cy = static_cast<int>(static_cast<long long>(m_H) * j / ny) + m_half;
            for (int i = 0; i < nx; ++i) {
                const int cx = static_cast<int>(static_cast<long long>(m_W) * i / nx) + m_half;
                // The cell centre in source pixels, moved up to 2 pixels either way; Source clamps
                // any point off the picture.
                int sx = cx / m_aa + RandomInt(-2, 2);
                int sy = cy / m_aa + RandomInt(-2, 2);
                const COLORREF col = Source(sx, sy);
                POINT pts[4];
                int r1 = Offset(), r2 = Offset();
                pts[0] = {cx + r1 - m_half, cy + r2 - m_half};
                r1 = Offset(), r2 = Offset();
                pts[1] = {cx + m_half - r1, cy + r2 - m_half};
                r1 = Offset(), r2 = Offset();
                pts[2] = {cx + m_half - r1, cy + m_half - r2};
                r1 = Offset(), r2 = Offset();
                pts[3] = {cx + r1 - m_half, cy + m_half - r2};
                if (llDiscRadius < 0 || KeepOutOfDisc(pts, cx0, cy0, R2)) DrawTile(pts, 4, col);
            }
            // Progress runs from 5 to iProgressHigh once per row, and an abort takes effect only
            // between rows.
            SetPercent(m_Ctx.progress, 5, iProgressHigh, j * 100 / ny);
            if (m_Ctx.AbortRequested()) return false;
        }
        return true;
    }

    // True when the stone may be drawn, its corners moved out of the disc.
    bool KeepOutOfDisc(POINT* pts, int cx0, int cy0, long long R2) const {
        auto inside = [&](const POINT& p) {
            const long long dx = p.x - cx0, dy = p.y - cy0;
            return dx * dx + dy * dy <= R2;
        };
        bool abIn[4];
        int nIn = 0;
        for (int k = 0; k < 4; ++k)
            nIn += (abIn[k] = inside(pts[k])) ? 1 : 0;
        if (nIn == 0) return true;
        // With three or four corners inside, most of the stone lies in the disc, and it is
        // dropped.
        if (nIn > 2) return false;
        for (int k = 0; k < 4; ++k) {
            if (!abIn[k]) continue;
            const int dx = pts[k].x - cx0, dy = pts[k].y - cy0;
            // Half a stone outward along the larger axis of the offset from the centre; a tie
            // moves x, and a zero offset moves toward smaller coordinates.
            if (std::abs(dx) >= std::abs(dy))
                pts[k].x += dx <= 0 ? -(m_t / 2) : m_t / 2;
            else
                pts[k].y += dy <= 0 ? -(m_t / 2) : m_t / 2;
        }
        // Example: R = 100, t = 40, centre at the origin. (80, 10) moves to (100, 10), outside, so
        // the stone stays; (60, 10) moves to (80, 10), still inside, so it is dropped.
        for (int k = 0; k < 4; ++k)
            if (abIn[k] && inside(pts[k])) return false;
        return true;
    }

    // Rings of wedge stones round the centre, then the centre stone.
    bool LayRings(int R) {
        const int cx0 = m_W / 2, cy0 = m_H / 2;
        // m bands of width R / m; the loop fills bands 1 to n - 2 and leaves band 0 to the centre
        // stone, so fewer than 3 rings' worth of room lays no ring.
        const int n = R / m_t, m = n - 1;
        for (int k = 1; k < n - 1; ++k) {
            const int ri = static_cast<int>(static_cast<long long>(R) * k / m);
            const int ro = static_cast<int>(static_cast<long long>(R) * (k + 1) / m);
            double dr = (ro - ri) * 0.95;
            // q is how many stones of side t fit round the inner circle; rings holding 3 or fewer
            // are skipped, and rings under 8 lose 2 * m_aa of depth.
            const int q = static_cast<int>(ri * TWO_PI / m_t);
            if (q > 3) {
                if (q < 8) dr -= 2 * m_aa;
                // Widens each side of the outer edge by about the arc each stone gains over its
                // depth: q = 8 and dr = 20 give s of about 7.7.
                const double s = std::sin(PI / q) * dr;
                // The inner edge, t wide, lies on y = 0 at the anchor and the outer edge at y =
                // -dr, which the rotation turns away from the centre.
                const double aTemplate[4][2] = {{-(m_half + s), -dr},
                                                {m_half + s, -dr},
                                                {double(m_half), 0.0},
                                                {-double(m_half), 0.0}};
                const double phi = RandomReal(0.0314159265359, 0.1570796326795);
                for (int l = 0; l < q; ++l) {
                    double c[4][2];
                    std::copy(&aTemplate[0][0], &aTemplate[0][0] + 8, &c[0][0]);
                    // Every corner pulled into the stone.
                    c[0][0] += Offset(), c[0][1] += Offset();
                    c[1][0] -= Offset(), c[1][1] += Offset();
                    c[2][0] -= Offset(), c[2][1] -= Offset();
                    c[3][0] += Offset(), c[3][1] -= Offset();
                    // U is measured clockwise from straight up; (sinU, -cosU) points outward, so
                    // the anchor lies at radius ri.
                    const double U = l * TWO_PI / q + phi;
                    const double sinU = std::sin(U), cosU = std::cos(U);
                    const int X = cx0 + static_cast<int>(sinU * ri);
                    const int Y = cy0 - static_cast<int>(cosU * ri);
                    POINT pts[4];
                    for (int e = 0; e < 4; ++e)
                        pts[e] = {static_cast<int>(c[e][0] * cosU - c[e][1] * sinU) + X,
                                  static_cast<int>(c[e][0] * sinU + c[e][1] * cosU) + Y};
                    // Rings over the whole image reach past its edges; inside a
                    // central disc the anchors lie within the picture anyway.
                    DrawTile(pts, 4, Source(X / m_aa, Y / m_aa));
                }
            }
            // Rings fill progress 50 to 100, after LayGrid's 5 to 50 when there is a grid, and
            // abort only between rings.
            SetPercent(m_Ctx.progress, 50, 100, k * 100 / n);
            if (m_Ctx.AbortRequested()) return false;
        }
        // The centre stone; with no room for a ring it covers the whole disc.
        const int r0 = n > 0 ? R / n : R;
        POINT pts[8];
        for (int i = 0; i < 8; ++i) {
            const int r = Offset();
            const double d = i * TWO_PI / 8;
            pts[i] = {cx0 - static_cast<int>(std::sin(d) * (r0 - r)),
                      static_cast<int>((r0 - r) * std::cos(d)) + cy0};
        }
        const int sx = cx0 / m_aa + RandomInt(-4, 4);
        const int sy = cy0 / m_aa + RandomInt(-4, 4);
        DrawTile(pts, 8, Source(sx, sy));
        return true;
    }

private:
    const CMosaic& m_Fx;
    FilterContext& m_Ctx;
    const CDADC& m_Src;
    gdi::CDC* m_pDC;
    gdi::CPen m_Pen;
    gdi::CBrush m_Brush;
    const int m_aa, m_W, m_H, m_t, m_half;
    int m_j = 0;
    int m_Lx = 10, m_Ly = 0;
};

} // namespace

CMosaic::CMosaic() {
    // DrawTile and DrawHighlights write to ctx.psOp as well as to the bitmap.
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CMosaic::Info() const {
    return INFO;
}

void CMosaic::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    // BordWide, on the next line, is a percent of this tile side and sets the largest corner
    // jitter in source pixels.
    t.Real("m_TileSide", m_TileSide, 4.5).Limits(1, 8).Caption("Tile Size %").UiRange(1, 20);
    t.Real("m_BordWide", m_BordWide, 22.5).Limits(5, 40).Caption("Grout Width %");
    t.Enum("m_eGeom", m_eGeom, 1).Caption("Layout").Labels(MOSAIC_GEOMETRY);
    // Enabled only while m_eDir is not 0, the value for which DrawTile skips highlights.
    t.Colour("m_colHilite", m_colHilite, RGB(255, 255, 255))
        .Caption("Highlight Color")
        .EnabledWhen("m_eDir", EEnableOp::NotEqual, 0);
    t.Enum("m_eDir", m_eDir, 1)
        .Labels(DIRECTION_LABELS)
        .Caption("Highlight")
        .Show(EShowAs::DirectionGrid);
}

void CMosaic::AutoChoose(CHsvSelection&, SIZE szImage) {
    // Looks for a tile at least 5 source pixels wide; a picture narrower than 112 pixels never
    // qualifies, and the last draw is kept.
    for (int i = 0; i < 100; ++i) {
        m_TileSide = RandomReal(1, 4.5);
        if (static_cast<int>(szImage.cx * m_TileSide / 100) >= 5) break;
    }
    // Both bounds are 5, the lower grout limit.
    m_BordWide = RandomReal(5, 5);
    // Automatic choice draws a ring layout and never the plain grid.
    m_eGeom = RandomInt(1, 2);
    m_Bkg.ChooseRandomBkg(0.5, 0, 20);
    m_colHilite = ScaleColour(RandomColour(), 2);
    // A direction of 1 to 8, so automatic settings always draw highlights.
    m_eDir = RandomInt(1, 8);
}

bool CMosaic::Apply(FilterContext& ctx) {
    SetPercent(ctx.progress, 0, 5, 100, "Preparing the floor...");
    DrawBackground(*ctx.pdcFil, *ctx.pdcIn, m_Bkg, ctx.progress);
    const int aa = ctx.GetAALevel();
    const int W = ctx.pdcFil->Width(), H = ctx.pdcFil->Height();
    // 45 source pixels at level 2 give t = 90 output pixels.
    const int ts = static_cast<int>(ctx.pdcIn->Width() * m_TileSide / 100);
    int t = ts * aa;
    if (m_eGeom == 0) {
        // Tiny stones are raised to 4 output pixels here and to 2 for rings, which keeps t
        // non-zero for the divisions by it.
        if (t <= 2) t = 4;
        SetPercent(ctx.progress, 5, 100, 0, "Making rectangular...");
        // The grid's result is not needed: the final return checks the abort request.
        CFloor(*this, ctx, t).LayGrid(-1, 100);
    } else if (m_eGeom == 1 || m_eGeom == 2) {
        if (t <= 1) t = 2;
        SetPercent(ctx.progress, 5, 100, 0);
        CFloor floor(*this, ctx, t);
        int R;
        if (m_eGeom == 2) {
            SetStatusText(ctx.progress, "Making mosaic...");
            // A disc reaching the shorter sides, with the grid around it.
            R = std::min(W, H) / 2;
        } else {
            SetStatusText(ctx.progress, "Making circular...");
            // Half the diagonal, so the rings reach every corner; Source clamps samples that fall
            // outside the picture.
            R = static_cast<int>(std::sqrt(double(W) * W + double(H) * H) / 2);
        }
        // Rings follow the grid only if it was not aborted; the circular layout goes straight to
        // rings.
        if (m_eGeom != 2 || floor.LayGrid(R, 50)) floor.LayRings(R);
    } else {
        // Other layouts draw only the background and report failure.
        return false;
    }
    SetStatusText(ctx.progress, "");
    return !ctx.AbortRequested();
}
