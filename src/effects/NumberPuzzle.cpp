/*
 * Renders the photo as a sliding-tile puzzle. Apply builds a solved board of tile indices and
 * scrambles it with random legal slides of the gap. It then paints every slot with its home tile's
 * part of the source, scaled into the slot and optionally bevelled, and paints the last tile's
 * slot as a shaded hole. A final pass draws each tile's home number on a shadowed rounded plate.
 * vBoard, slotRect and the scale s are shared by the painting and numbering passes, so the numbers
 * land on the slots just painted.
 */
#include "NumberPuzzle.h"

#include "EffectHelpers.h"
#include "Grid.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Scrambling tiles...", "Scrambled tiles...",
                                    "Preparing letters...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 245,
                          .pszDialogCaption = "Number Puzzle Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 2};

} // namespace

CNumberPuzzle::CNumberPuzzle() {
    SetTableDefaults();
}

const CFilterInfo& CNumberPuzzle::Info() const {
    return INFO;
}

void CNumberPuzzle::Describe(CParamTable& t) {
    t.Bool("m_bBevelled", m_bBevelled, true).Caption("Bevelled");
    t.Bool("m_bNumbered", m_bNumbered, true).Caption("Numbered");
    t.Colour("m_colNumbers", m_colNumbers, RGB(0, 0, 0)).Caption("Numbers Color");
    t.Colour("m_colTiles", m_colTiles, RGB(200, 200, 200)).Caption("Tiles Color");
    t.Int("m_iNumXTiles", m_iNumXTiles, 9).Limits(4, 15).Caption("Number of XTiles");
    t.Real("m_ScramblePower", m_ScramblePower, 50.0).Limits(0, 100).Caption("Scramble Power");
}

void CNumberPuzzle::AutoChoose(CHsvSelection&, SIZE) {
    m_iNumXTiles = RandomInt(4, 12);
    m_ScramblePower = RandomReal(10, 70);
    m_bBevelled = RandomInt(0, 99) < 80;
    m_bNumbered = RandomInt(0, 99) < 70;
    // Either a grey of 195 to 235, or a random colour halved and lifted by 127, so each channel
    // lands in 127 to 254. For example, 200 becomes 227.
    if (RandomInt(0, 99) < 60) {
        const int g = RandomInt(195, 235);
        m_colTiles = RGB(g, g, g);
    } else {
        const COLORREF c = RandomColour();
        m_colTiles = RGB(GetRValue(c) / 2 + 127, GetGValue(c) / 2 + 127, GetBValue(c) / 2 + 127);
    }
    m_colNumbers = RandomInt(0, 99) < 70 ? RGB(0, 0, 0) : ContrastColour(m_colTiles);
}

namespace {

// The coverage of a pixel centre by a rounded rectangle (half sizes hx, hy,
// corner radius rc, centre at the origin), soft over one pixel.
double RoundRectCover(double px, double py, double hx, double hy, double rc) {
    // q is how far the point lies beyond the rectangle shrunk by the corner radius on each axis. A
    // negative value means inside on that axis.
    const double qx = std::fabs(px) - (hx - rc), qy = std::fabs(py) - (hy - rc);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    // Signed distance to the rounded rectangle: positive outside, negative inside, and zero on the
    // edge.
    const double dist = std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0) - rc;
    // The cover is full half a pixel inside the edge, zero half a pixel outside, and 0.5 exactly
    // on it.
    return std::clamp(0.5 - dist, 0.0, 1.0);
}

} // namespace

bool CNumberPuzzle::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();

    // The board starts solved with the gap at the bottom right; the gap then
    // takes legal slides, never straight back, so the puzzle stays solvable
    // and a light scramble keeps the photo legible.
    SetPercent(ctx.progress, 0, 20, 0, "Scrambling tiles...");
    const int nx = std::clamp(m_iNumXTiles, 4, 15);
    // Rows follow the aspect ratio, so tiles stay near square. For example, 800 by 600 with 9
    // columns gives lround(6.75) = 7 rows.
    const int ny = std::clamp(int(std::lround(double(h) * nx / w)), 3, 200);
    const int nTiles = nx * ny;
    std::vector<int> vBoard(static_cast<std::size_t>(nTiles));
    for (int t = 0; t < nTiles; ++t)
        vBoard[std::size_t(t)] = t;
    // Tile index nTiles - 1 is the blank, and it starts where the gap starts.
    const int iBlankTile = nTiles - 1;
    int iGap = nTiles - 1, iPrev = -1;
    // Four slides per tile at full power. For example, 50 % on 9 by 7 = 63 tiles gives 126 slides.
    const long nMoves = std::lround(std::clamp(m_ScramblePower, 0.0, 100.0) / 100 * 4 * nTiles);
    for (long k = 0; k < nMoves; ++k) {
        int vNext[4], n = 0;
        const int gx = iGap % nx, gy = iGap / nx;
        if (gx > 0) vNext[n++] = iGap - 1;
        if (gx + 1 < nx) vNext[n++] = iGap + 1;
        if (gy > 0) vNext[n++] = iGap - nx;
        if (gy + 1 < ny) vNext[n++] = iGap + nx;
        // Removing the previous gap position forbids undoing the last slide. With at least 4
        // columns and 3 rows, every cell has two or more neighbours, so at least one choice
        // remains.
        n = int(std::remove(vNext, vNext + n, iPrev) - vNext);
        const int iTo = vNext[RandomInt(0, n - 1)];
        std::swap(vBoard[std::size_t(iGap)], vBoard[std::size_t(iTo)]);
        iPrev = iGap;
        iGap = iTo;
    }
    if (ctx.AbortRequested()) return false;

    // Slots in output pixels; each holds its tile's part of the photo, shrunk
    // into the slot inside the gap, with a bevel.
    SetPercent(ctx.progress, 20, 80, 0, "Scrambled tiles...");
    // Slot sizes in output pixels; they include the gap.
    const double sw = double(W) / nx, sh = double(H) / ny;
    const double s = std::sqrt(sw * sh);
    // The gap is at least one output pixel per aa level or 3 % of the slot scale, but never more
    // than a third of the shorter side. For 100-pixel slots at aa 1, that is 3 pixels.
    const double g = std::min(std::max(double(aa), 0.03 * s), std::min(sw, sh) / 3);
    const COLORREF colTray = ScaleColour(m_colTiles, 0.55);
    const COLORREF colEmpty = ScaleColour(m_colTiles, 0.45);
    dst.GetDC()->FillSolidRect(0, 0, W, H, colTray);
    // Bevel band width: 7 % of the slot scale, and at least aa pixels.
    const double band = std::max(double(aa), 0.07 * s);
    auto slotRect = [&](int i, int j) {
        // Each slot is inset by half the gap on every side, so neighbouring slots are a full gap
        // apart.
        return RECT{std::int32_t(std::lround(i * sw + g / 2)),
                    std::int32_t(std::lround(j * sh + g / 2)),
                    std::int32_t(std::lround((i + 1) * sw - g / 2)),
                    std::int32_t(std::lround((j + 1) * sh - g / 2))};
    };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int t = vBoard[std::size_t(j * nx + i)];
            const RECT rc = slotRect(i, j);
            const int rw = rc.right - rc.left, rh = rc.bottom - rc.top;
            // Degenerate slots are skipped; they also leave kx and ky undivided by zero.
            if (rw <= 0 || rh <= 0) continue;
            const bool bBlank = t == iBlankTile;
            // The tile's home in the photo, in source pixels.
            const double sx0 = double(t % nx) * w / nx, sy0 = double(t / nx) * h / ny;
            // Source pixels per output pixel inside the slot.
            const double kx = double(w) / nx / rw, ky = double(h) / ny / rh;
            // Rows and columns are clipped to the output, so slots that round past the edge stay
            // in bounds.
            for (int Y = std::max<int>(0, rc.top); Y < std::min<int>(H, rc.bottom); ++Y) {
                std::uint8_t* p = dst.Row(Y) + std::size_t(std::max<int>(0, rc.left)) * 3;
                // Distances from the pixel centre to the slot's top and bottom edges.
                const double dy = Y + 0.5 - rc.top, dyb = rc.bottom - (Y + 0.5);
                for (int X = std::max<int>(0, rc.left); X < std::min<int>(W, rc.right);
                     ++X, p += 3) {
                    const double dx = X + 0.5 - rc.left, dxr = rc.right - (X + 0.5);
                    if (bBlank) {
                        // The empty slot, shaded inside its top and left edges.
                        p[0] = GetBValue(colEmpty), p[1] = GetGValue(colEmpty),
                        p[2] = GetRValue(colEmpty);
                        // The shadow has opacity 130 at the top or left edge and fades to 0 at 1.5
                        // band widths in.
                        const double e = std::min(dx, dy);
                        if (e < 1.5 * band)
                            BlendPixel(p, 0, 0, 0, int(130 * (1 - e / (1.5 * band))), EBlend::Over);
                        continue;
                    }
                    float bgr[3];
                    // The 0.5 offset turns pixel-centre positions into sample coordinates.
                    SampleBilinear(src, sx0 + dx * kx - 0.5, sy0 + dy * ky - 0.5, bgr);
                    p[0] = Clamp8(bgr[0]), p[1] = Clamp8(bgr[1]), p[2] = Clamp8(bgr[2]);
                    if (!m_bBevelled) continue;
                    // Lit from the upper left: the nearest edge decides the band.
                    const double eLight = std::min(dx, dy), eDark = std::min(dxr, dyb);
                    // A tie at the upper-right and lower-left corners goes to the light band.
                    if (eLight < band && eLight <= eDark)
                        BlendPixel(p, 255, 255, 255, 110, EBlend::Over);
                    else if (eDark < band)
                        BlendPixel(p, 0, 0, 0, 110, EBlend::Over);
                }
            }
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 20, 80, j * 100 / ny);
    }

    // Each tile's home number on a plate at its upper left. Numbers too small
    // to read in the photo's own pixels are left off at every level alike.
    SetPercent(ctx.progress, 80, 100, 0, "Preparing letters...");
    // The slot scale in source pixels. Digits are drawn only if 0.28 of it reaches 4 pixels, which
    // means a slot scale of about 14.3 source pixels.
    const double sSrc = s / aa;
    if (m_bNumbered && 0.28 * sSrc >= 4) {
        CFontTable fonts("Arial", gdi::ANSI_CHARSET, gdi::FW_BOLD);
        // The digit height is 0.28 of the slot scale in output pixels.
        const gdi::CFont& font = fonts.Get(int(std::lround(0.28 * s)), 0);
        gdi::CDC& dc = *dst.GetDC();
        const gdi::CFont fontOld = dc.SelectFont(font);
        // Digits in an ink too close in tone to their plate give way to black
        // or white, so every number reads.
        COLORREF colInk = m_colNumbers;
        // A luma gap under 70 between ink and plate swaps the ink for black on light plates or
        // white on dark ones.
        if (std::abs(Luma(colInk) - Luma(m_colTiles)) < 70)
            colInk = Luma(m_colTiles) > 127 ? RGB(0, 0, 0) : RGB(255, 255, 255);
        // The text colour, background mode and alignment are saved here and restored after the
        // loop, even when an abort breaks it.
        const COLORREF colOldText = dc.SetTextColor(colInk);
        const int iOldBkMode = dc.SetBkMode(gdi::TRANSPARENT);
        const int iOldAlign = dc.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                const int t = vBoard[std::size_t(j * nx + i)];
                if (t == iBlankTile) continue;
                const RECT rc = slotRect(i, j);
                char szNum[16];
                // Numbers are 1-based, from the tile's home index.
                const int nLen = std::snprintf(szNum, sizeof szNum, "%d", t + 1);
                SIZE ext{};
                dc.GetTextExtentPoint32(szNum, nLen, ext);
                // The plate is at least 0.42 of the slot scale wide, and wider when the digits and
                // a margin need it; its half height is fixed.
                const double hx = std::max(0.21 * s, ext.cx / 2.0 + 0.06 * s), hy = 0.18 * s;
                // The plate centre sits 0.08 of the slot scale in from the slot's top-left corner,
                // plus the plate's half size.
                const double cx = rc.left + 0.08 * s + hx, cy = rc.top + 0.08 * s + hy;
                const double rr = 0.07 * s;
                // The box covers the plate, the shadow offset and a pixel of soft edge on each
                // side.
                const RECT box{std::int32_t(cx - hx - 0.06 * s) - 1, std::int32_t(cy - hy) - 1,
                               std::int32_t(cx + hx + 0.06 * s) + 2,
                               std::int32_t(cy + hy + 0.06 * s) + 2};
                // A soft shadow below and right, then the plate.
                const double off = 0.03 * s;
                // The shadow is shaded first, so the plate covers it except below and to the
                // right.
                ShadeBox(dst, box, [&](int X, int Y) -> std::optional<CShade> {
                    const double c =
                        RoundRectCover(X + 0.5 - cx - off, Y + 0.5 - cy - off, hx, hy, rr);
                    if (c <= 0) return std::nullopt;
                    return CShade{RGB(0, 0, 0), int(90 * c)};
                });
                ShadeBox(dst, box, [&](int X, int Y) -> std::optional<CShade> {
                    const double c = RoundRectCover(X + 0.5 - cx, Y + 0.5 - cy, hx, hy, rr);
                    if (c <= 0) return std::nullopt;
                    return CShade{m_colTiles, int(240 * c)};
                });
                // TA_CENTER | TA_TOP puts the x at the text's centre, and subtracting half the
                // height centres the digits on cy.
                dc.TextOut(int(std::lround(cx)), int(std::lround(cy - ext.cy / 2.0)), szNum, nLen);
            }
            if (ctx.AbortRequested()) break;
            SetPercent(ctx.progress, 80, 100, j * 100 / ny);
        }
        dc.SetTextAlign(iOldAlign);
        dc.SetBkMode(iOldBkMode);
        dc.SetTextColor(colOldText);
        dc.SelectFont(fontOld);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
