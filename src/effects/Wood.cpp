/*
 * Paints wood grain in two passes. Apply builds a force field from the input, folds each field
 * value into one of the scheme's colour bands by a modulus, and paints that band's colour,
 * counting pixels per band. It then scatters short strokes in a darker shade of the most common
 * band, only on pixels of that band, all aimed at one random focus. Describe and AutoChoose set
 * the scheme, grain width and fleck count.
 */
#include "Wood.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Seeding...", "Growing tree...", "Sawing...", nullptr};

const CFilterInfo INFO = {175, "Wood Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CWood::CWood() {
    SetTableDefaults();
}

const CFilterInfo& CWood::Info() const {
    return INFO;
}

void CWood::Describe(CParamTable& t) {
    m_Fleck.Describe(t);
    t.UInt("m_iColScheme", m_iColScheme, 0).Caption("Wood Type").UiRange(0, WOOD_SCHEME_COUNT - 1);
    // Field values run 0..255: a period of 256 or more folds nothing.
    t.UInt("m_iModNum", m_iModNum, 32).Caption("Grain Width").UiRange(1, 256);
    t.UInt("m_iNumFlex", m_iNumFlex, 750).Limits(500, 1000).Caption("Flecks");
}

// Every scheme fills 4 of its 8 slots. Apply indexes bands 0..nColours-1 into 8-entry arrays, so
// nColours must stay in 1..8.
const CWoodScheme WOOD_SCHEMES[WOOD_SCHEME_COUNT] = {
    {"Legno05", 4, {RGB(105, 64, 41), RGB(151, 104, 71), RGB(179, 135, 98), RGB(142, 97, 70)}},
    {"Pav03", 4, {RGB(87, 61, 31), RGB(114, 87, 47), RGB(121, 89, 49), RGB(108, 65, 21)}},
    {"Legno04", 4, {RGB(135, 42, 8), RGB(158, 57, 15), RGB(174, 68, 14), RGB(186, 79, 19)}},
    {"Mahogany", 4, {RGB(131, 45, 32), RGB(110, 45, 51), RGB(43, 12, 9), RGB(79, 19, 21)}},
    {"Walnut", 4, {RGB(42, 51, 32), RGB(107, 53, 53), RGB(136, 57, 50), RGB(155, 105, 56)}},
    {"Radica", 4, {RGB(49, 22, 13), RGB(162, 53, 17), RGB(213, 76, 18), RGB(237, 102, 14)}},
    {"Pav07", 4, {RGB(246, 160, 100), RGB(246, 165, 95), RGB(200, 114, 46), RGB(188, 116, 54)}},
};

void CWood::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_iNumFlex = static_cast<unsigned>(RandomInt(500, 1000));
    m_iModNum = static_cast<unsigned>(RandomInt(8, 64));
    m_Fleck.m_iType = static_cast<unsigned>(RandomInt(1, 3));
    m_Fleck.m_Angle = RandomReal(0.0, PI);
    m_iColScheme = static_cast<unsigned>(RandomInt(0, WOOD_SCHEME_COUNT - 1));
    hsv.SetSmooth(RandomInt(2, 5));
}

bool CWood::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    SetPercent(ctx.progress, 0, 5, 100);
    SetStatusText(ctx.progress, "Seeding...");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    // Without a field nothing is drawn, since both the band pass and the fleck pass read it.
    if (!pFF) return false;
    SetPercent(ctx.progress, 0, 10, 100);
    std::vector<std::uint8_t> vBand(std::size_t(w) * std::size_t(h));

    // The scheme turned by a random amount, so which colour is the most
    // common varies.
    const CWoodScheme& scheme =
        WOOD_SCHEMES[std::min<unsigned>(m_iColScheme, WOOD_SCHEME_COUNT - 1)];
    const unsigned n = static_cast<unsigned>(scheme.nColours);
    const unsigned o = static_cast<unsigned>(RandomInt(0, static_cast<int>(n) - 1));
    std::array<COLORREF, 8> aBand{};
    // With n 4 and o 1, aBand holds scheme colours 1, 2, 3, 0, so band 0 takes the second scheme
    // colour.
    for (unsigned d = 0; d < n; ++d)
        aBand[d] = scheme.aColours[(d + o) % n];
    // A grain width of zero would divide by zero below, so it is treated as 1.
    const unsigned uMod = std::max(1u, m_iModNum);

    SetStatusText(ctx.progress, "Growing tree...");
    std::array<std::size_t, 8> aCount{};
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* pV = pFF + std::size_t(y) * std::size_t(w);
        std::uint8_t* pB = vBand.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
            // Parsed as ((value % uMod) * n) / uMod, which gives 0..n-1. With uMod 32 and n 4,
            // value 100 leaves 4 and lands in band 0; value 120 leaves 24 and lands in band 3.
            const unsigned b = pV[x] % uMod * n / uMod;
            pB[x] = static_cast<std::uint8_t>(b);
            ++aCount[b];
            const COLORREF c = aBand[b];
            PutBlock(dst, x, y, aa, GetBValue(c), GetGValue(c), GetRValue(c));
        }
        SetPercent(ctx.progress, 10, 90, y * 100 / h);
        if (ctx.AbortRequested()) break;
    }
    // The field is released before the abort check, so an aborted run does not keep it.
    ReleaseForceFieldRam(pFF);
    SetStatusText(ctx.progress, "Sawing...");
    if (ctx.AbortRequested()) return false;

    // Picks the first band with the highest count. Unused slots stay at zero, so D is one of the
    // scheme's bands whenever any pixel was counted.
    const std::uint8_t D =
        static_cast<std::uint8_t>(std::max_element(aCount.begin(), aCount.end()) - aCount.begin());
    gdi::CDC* pDC = dst.GetDC();
    const gdi::CPen penOld = pDC->GetPen();
    // The pen is as wide as a pixel of the original, so flecks weigh the same
    // at every level.
    pDC->SelectPen(gdi::CPen{gdi::PS_SOLID, aa, ScaleColour(aBand[D], 0.5)});
    // The focus may lie well outside the picture; drawn in pixels of the
    // original, so one seed aims the flecks alike at every level.
    const int fx = RandomInt(-w, 2 * w) * aa;
    const int fy = RandomInt(-h, 2 * h) * aa;
    // At most one fleck fewer than asked; a small dominant band may not take
    // them all, so the tries are bounded.
    const unsigned long long ullMaxTries = 2000ULL * m_iNumFlex;
    unsigned k = 1;
    for (unsigned long long t = 0; !ctx.AbortRequested();) {
        const int x = RandomInt(0, w - 1);
        const int y = RandomInt(0, h - 1);
        // Flecks fall only on source pixels of the dominant band, so most random picks miss when
        // that band is small.
        if (vBand[std::size_t(y) * std::size_t(w) + std::size_t(x)] == D) {
            // The length runs from one to five original pixels, scaled to the output level like
            // the position.
            const double l = RandomReal(aa, 5.0 * aa);
            const double a = m_Fleck.StrokeAngle(x * aa, y * aa, fx, fy);
            DrawInsectStroke(x * aa, y * aa, a, l, pDC, nullptr);
            ++k;
            SetPercent(ctx.progress, 90, 100,
                       static_cast<int>(k * 100ULL / std::max(1u, m_iNumFlex)));
        }
        // With the default 750 flecks, the search gives up after 1,500,000 tries.
        if (++t > ullMaxTries || k >= m_iNumFlex) break;
    }
    pDC->SelectPen(penOld);
    SetStatusText(ctx.progress, "");
    return !ctx.AbortRequested();
}
