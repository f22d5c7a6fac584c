#include "ColoredContours.h"

#include "EffectHelpers.h"
#include "Palettes.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Getting crayons...", "tongue between teeth...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 269,
                          .pszDialogCaption = "Colored Contours Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iSmoothing = 2};

} // namespace

CColoredContours::CColoredContours() {
    SetTableDefaults();
}

const CFilterInfo& CColoredContours::Info() const {
    return INFO;
}

void CColoredContours::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colours("m_Colors", m_Colors, 8, HuePalette8()).Caption("Colors");
    t.Int("m_iNumContours", m_iNumContours, 4).Caption("Number of contours").UiRange(1, 8);
    t.Real("m_EdgeWidthPcen", m_EdgeWidthPcen, 1.2625)
        .Limits(0.025, 2.5)
        .Caption("Width (% of diagonal)");
}

namespace {

// Paints what stamping the dot at (x * aa, y * aa) for every edge pixel would
// paint: all dots of a level have one colour, so only their union matters.
// Each output row adds the spans that fall on it as +1 / -1 marks and paints
// where their running sum is positive, so the work grows with the rows times
// the edges of a row, not with the edges times the area of a dot.
void PaintDotUnion(CDADC& dst, int aa, const std::vector<int>& vEdgeX,
                   const std::vector<std::size_t>& vRowStart,
                   const std::vector<gdi::CRowSpan>& vDot, COLORREF col, FilterContext& ctx) {
    const int W = dst.Width(), H = dst.Height();
    const int h = static_cast<int>(vRowStart.size()) - 1;
    const std::uint8_t b = GetBValue(col), g = GetGValue(col), r = GetRValue(col);
    std::vector<int> vMarks(static_cast<std::size_t>(W) + 1);
    for (int Y = 0; Y < H; ++Y) {
        bool bAny = false;
        for (const gdi::CRowSpan& s : vDot) {
            const int iFrom = Y - s.y; // the dot's centre row in the output
            if (iFrom < 0 || iFrom % aa != 0 || iFrom / aa >= h) continue;
            const int y = iFrom / aa;
            for (std::size_t k = vRowStart[std::size_t(y)]; k < vRowStart[std::size_t(y) + 1];
                 ++k) {
                const int x0 = std::clamp(vEdgeX[k] * aa + s.x0, 0, W);
                const int x1 = std::clamp(vEdgeX[k] * aa + s.x1, 0, W);
                if (x0 >= x1) continue;
                ++vMarks[std::size_t(x0)];
                --vMarks[std::size_t(x1)];
                bAny = true;
            }
        }
        if (!bAny) continue;
        std::uint8_t* p = dst.Row(Y);
        int iDepth = 0;
        for (int x = 0; x < W; ++x, p += 3) {
            iDepth += vMarks[std::size_t(x)];
            vMarks[std::size_t(x)] = 0;
            if (iDepth > 0) p[0] = b, p[1] = g, p[2] = r;
        }
        vMarks[std::size_t(W)] = 0;
        if (ctx.AbortRequested()) return;
    }
}

} // namespace

void CColoredContours::AutoChoose(CHsvSelection& hsv, SIZE) {
    hsv.SetInvert(RandomBool());
    hsv.SetSmooth(RandomInt(4, 8));
    m_Bkg.m_bImage = false;
    if (RandomReal(0.0, 1.0) > 0.05) {
        m_Bkg.m_iGeom = 0;
    } else {
        m_Bkg.m_iGeom = RandomInt(1, 4);
        m_Bkg.SetRippleFreq(RandomReal(0.5, 50.0));
    }
    m_Bkg.m_col1 = RandomColour();
    m_EdgeWidthPcen = RandomReal(0.025, 0.05);
    for (COLORREF& c : m_Colors)
        c = CHsvSelection(RandomReal(0.0, 359.0), 1.0, 1.0).Colour();
    m_iNumContours = RandomInt(2, 5);
}

bool CColoredContours::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 10, 100, "Getting crayons...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // The radius is measured on the original, and a dot at level aa covers
    // what the level-1 dot Ellipse(x - r, y - r, x + r, y + r) covers, scaled
    // by aa: measured on the output, truncation and the one pixel a dot
    // without outline loses at its right and bottom would make dots fatter at
    // level 4. Dots of one pixel of the original or less (r of 1 or 0) cover
    // that pixel's block.
    const int r = BorderSizeFromPercent(m_EdgeWidthPcen, src.Size()) / 2;
    std::vector<gdi::CRowSpan> vDot;
    if (r > 1) vDot = FilledEllipseSpans(-r * aa, -r * aa, r * aa - aa + 1, r * aa - aa + 1);
    if (vDot.empty())
        for (int j = 0; j < aa; ++j)
            vDot.push_back({j, 0, aa});
    // Eight colours: no more levels than that.
    const int n = std::clamp(m_iNumContours, 0, 8);
    // A level's edges are where its mask (field at or above the threshold)
    // differs from the pixel above or the pixel to the left; two rows of the
    // mask are all that is kept.
    std::vector<std::uint8_t> vAbove(static_cast<std::size_t>(w)),
        vRow(static_cast<std::size_t>(w));
    // The edge columns of every row of a level, row after row.
    std::vector<int> vEdgeX;
    std::vector<std::size_t> vRowStart;
    for (int i = 0; i < n && !ctx.AbortRequested(); ++i) {
        const int lo = i * 90 / n + 10, hi = (i + 1) * 90 / n + 10, mid = (lo + hi) / 2;
        const int T = (i + 1) * 255 / (n + 1);
        const COLORREF col = m_Colors[i];
        SetPercent(ctx.progress, lo, mid, i * 100 / n, "tongue between teeth...");
        vEdgeX.clear();
        vRowStart.assign(1, 0);
        for (int y = 0; y < h && !ctx.AbortRequested(); ++y) {
            const std::uint8_t* pV = pFF + std::size_t(y) * std::size_t(w);
            for (int x = 0; x < w; ++x)
                vRow[std::size_t(x)] = pV[x] >= T;
            for (int x = 0; x < w; ++x) {
                const std::uint8_t v = vRow[std::size_t(x)];
                if ((y > 0 && v != vAbove[std::size_t(x)]) ||
                    (x > 0 && v != vRow[std::size_t(x) - 1]))
                    vEdgeX.push_back(x);
            }
            vRowStart.push_back(vEdgeX.size());
            std::swap(vAbove, vRow);
        }
        if (ctx.AbortRequested()) break;
        PaintDotUnion(dst, aa, vEdgeX, vRowStart, vDot, col, ctx);
        SetPercent(ctx.progress, mid, hi, i * 100 / n);
    }
    ReleaseForceFieldRam(pFF);
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
