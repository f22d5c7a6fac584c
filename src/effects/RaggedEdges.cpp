/*
 * Shows the photo as a torn sheet lying on a background. Each side gets a random tear profile,
 * giving inset depth and white rim width per destination pixel. A signed distance to the nearest
 * tear then decides for each pixel whether it shows shadow, rim or photo. The profiles are built
 * first and the background drawn next. The composite pass reads vDepth and vRim through the inside
 * lambda. The optional fibre pass reuses vDepth and sides to root Bézier strands on the tear,
 * drawing them through the destination's DC.
 */
#include "RaggedEdges.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Null-terminated; each string is passed to SetPercent as its stage starts.
const char* const STATUS_TEXTS[] = {"Ragged Edges...", "Ragged...", "Background...", "Rugged...",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    // A non-null message blocks the dialog's OK while both edge kinds are off; nullptr lets it
    // through.
    return v.Number("m_bJaggedEdges") == 0 && v.Number("m_bHairyEdges") == 0
               ? "Select Jagged Edges or Rough Edges or both"
               : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 314,
                          .pszDialogCaption = "Ragged Edges Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .pfnOkCheck = CheckSettings};

} // namespace

CRaggedEdges::CRaggedEdges() {
    SetTableDefaults();
}

const CFilterInfo& CRaggedEdges::Info() const {
    return INFO;
}

void CRaggedEdges::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    // Apply clamps the width again to 0.5..20, matching these limits.
    t.Real("m_EdgeWidthPcent", m_EdgeWidthPcent, 10.25).Limits(0.5, 20).Caption("Edge Width %");
    // The control is enabled only while m_bJaggedEdges is non-zero, and m_iHairyness likewise
    // follows m_bHairyEdges.
    t.Int("m_iJaggedness", m_iJaggedness, 105)
        .Limits(10, 200)
        .Caption("Jaggedness")
        .EnabledWhen("m_bJaggedEdges", EEnableOp::NotEqual, 0);
    t.Int("m_iHairyness", m_iHairyness, 525)
        .Limits(50, 1000)
        .Caption("Hairyness")
        .EnabledWhen("m_bHairyEdges", EEnableOp::NotEqual, 0);
    t.Bool("m_bHairyEdges", m_bHairyEdges, true).Caption("Hairy Edges");
    t.Bool("m_bJaggedEdges", m_bJaggedEdges, true).Caption("Jagged Edges");
}

namespace {

// A torn edge: fractal value noise along one side, linearly interpolated so
// the tear zig-zags instead of waving. Lattice values come from the shared
// generator, coarse octave first; At(s) gives 0..1 for s in 0..1.
class CTearProfile {
public:
    // Octave o has iCells·2^o cells and one more lattice value than cells: 4 cells over three
    // octaves gives 5, 9 and 17 values.
    CTearProfile(int iCells, int iOctaves) {
        for (int o = 0, n = iCells; o < iOctaves; ++o, n *= 2) {
            std::vector<float> v(std::size_t(n) + 1);
            for (float& f : v)
                f = float(RandomReal(0.0, 1.0));
            m_Octaves.push_back(std::move(v));
        }
    }
    // Each octave is interpolated linearly, with amplitudes 1, 0.5 and 0.25. The sum is divided by
    // the total amplitude, 1.75 for three octaves, so the result stays within the lattice's 0..1.
    double At(double s) const {
        double sum = 0, amp = 1, norm = 0;
        for (const std::vector<float>& v : m_Octaves) {
            const double t = std::clamp(s, 0.0, 1.0) * double(v.size() - 1);
            // Clamping to size − 2 lets s = 1 use the last segment with f = 1 instead of reading
            // past the end.
            const int i = std::min(int(t), int(v.size()) - 2);
            const double f = t - i;
            sum += amp * (v[i] + f * (v[i + 1] - v[i]));
            norm += amp;
            amp *= 0.5;
        }
        return sum / norm;
    }

private:
    std::vector<std::vector<float>> m_Octaves;
};

// Stretches the middle of a noise's range out to 0..1: averaged octaves
// rarely reach their ends, and a tear should.
double Spread(double n) {
    // 0.5 stays 0.5 and 0.75 becomes 0.95. Anything above about 0.78 clips to 1 and anything below
    // about 0.22 to 0.
    return std::clamp((n - 0.5) * 1.8 + 0.5, 0.0, 1.0);
}

} // namespace

void CRaggedEdges::AutoChoose(CHsvSelection&, SIZE) {
    m_EdgeWidthPcent = RandomReal(2.0, 12.0);
    m_iJaggedness = RandomInt(30, 180);
    m_iHairyness = RandomInt(150, 900);
    m_bHairyEdges = RandomInt(1, 100) > 20;
    m_bJaggedEdges = RandomInt(1, 100) > 10;
    // The photo as the ground would hide the tear, so it is never chosen.
    m_Bkg.m_bImage = false;
    // 40% get a dark plain colour, 30% a pale tint mixed 60% with white, and 30% a random
    // background.
    const int pick = RandomInt(1, 100);
    if (pick <= 40) {
        m_Bkg.m_iGeom = 0;
        m_Bkg.m_col1 = ScaleColour(RandomColour(), 0.4);
        m_Bkg.m_RippleFreq = 0;
    } else if (pick <= 70) {
        m_Bkg.m_iGeom = 0;
        m_Bkg.m_col1 = MixColours(0.6, RGB(255, 255, 255), RandomColour());
        m_Bkg.m_RippleFreq = 0;
    } else {
        m_Bkg.ChooseRandomBkg(0.7, 0, 100);
        // Set again after ChooseRandomBkg, so the photo ground stays off whatever that call picks.
        m_Bkg.m_bImage = false;
    }
}

bool CRaggedEdges::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 100, "Ragged Edges...");

    // The deepest tear, and the width of the white torn rim and of the shadow.
    const double EW = std::clamp(m_EdgeWidthPcent, 0.5, 20.0) / 100.0 * std::min(W, H);
    // Never under aa, so the rim and shadow stay at least one source pixel wide.
    const double rho = std::max(double(aa), PercentOfDiagonal(0.4, dst.Size()));
    const bool bJagged = m_bJaggedEdges;
    const int nJags = std::clamp(m_iJaggedness, 10, 200);

    // Depth of the tear along each side, top, left, bottom and right, one entry
    // per destination pixel along it; and how wide its rim is there.
    SetPercent(ctx.progress, 5, 40, 0, "Ragged...");
    // Side order is top, left, bottom and right, with lengths in destination pixels; inside and
    // the fibre pass index both arrays this way.
    const int sides[4] = {W, H, W, H};
    const double perimeter = 2.0 * (w + h);
    std::vector<float> vDepth[4], vRim[4];
    for (int s = 0; s < 4; ++s) {
        const int n = sides[s];
        const int srcLen = (s % 2 == 0) ? w : h;
        // Jags are shared out by each side's share of the source perimeter. With 800×600 and 105
        // jags, the top gets 30 cells and the left rounds 22.5 + 0.5 to 23, with 2 as the minimum.
        const int cells = std::max(2, int(nJags * srcLen / perimeter + 0.5));
        const CTearProfile tear(cells, 3);
        const CTearProfile rim(std::max(2, cells / 2), 2);
        vDepth[s].resize(n);
        vRim[s].resize(n);
        for (int i = 0; i < n; ++i) {
            const double u = (i + 0.5) / n;
            // Jagged sides tear between 0.25 and 1 times EW. Otherwise every side sits at EW/2.
            vDepth[s][i] = float(bJagged ? EW * (0.25 + 0.75 * Spread(tear.At(u))) : EW / 2);
            // The rim is 0.35 to 1.65 times rho wide.
            vRim[s][i] = float(rho * (0.35 + 1.3 * Spread(rim.At(u))));
        }
    }
    // Seeds the per-pixel paper mottling, so the texture stays fixed for this run.
    const std::uint32_t key = std::uint32_t(RandomDraw()) << 15 | std::uint32_t(RandomDraw());
    // The signed distance inside the sheet (negative outside), and the side
    // whose tear is nearest.
    auto inside = [&](double x, double y, int& side) {
        // Clamped so the shifted shadow lookups beyond the page still read a profile entry.
        const int ix = std::clamp(int(x), 0, W - 1), iy = std::clamp(int(y), 0, H - 1);
        double m = y + 0.5 - vDepth[0][ix];
        side = 0;
        const double l = x + 0.5 - vDepth[1][iy];
        if (l < m) m = l, side = 1;
        const double b = H - 0.5 - y - vDepth[2][ix];
        if (b < m) m = b, side = 2;
        const double r = W - 0.5 - x - vDepth[3][iy];
        if (r < m) m = r, side = 3;
        return m;
    };
    SetPercent(ctx.progress, 5, 40, 100);
    if (ctx.AbortRequested()) return false;

    SetPercent(ctx.progress, 40, 60, 0, "Background...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    if (ctx.AbortRequested()) return false;

    float bgr[3];
    for (int y = 0; y < H; ++y) {
        std::uint8_t* p = dst.Row(y);
        const double sy = (y + 0.5) / aa - 0.5;
        for (int x = 0; x < W; ++x, p += 3) {
            int side;
            const double m = inside(x, y, side);
            const int along = (side % 2 == 0) ? x : y;
            const double rimW = vRim[side][along];
            float out[3] = {float(p[0]), float(p[1]), float(p[2])};
            // More than a pixel outside the rim, the pixel keeps the background, possibly darkened
            // by shadow.
            if (m < -rimW - 1.0) {
                // The sheet's shadow falls down and to the right.
                int sSide;
                // Testing the point up and to the left shifts the sheet's outline down and right.
                const double ms = inside(x - rho, y - rho, sSide);
                // No darkening at ms ≤ −4·rho, rising to 0.4 at ms ≥ −rho.
                const double dark = 0.4 * SmoothStep(-4.0 * rho, -rho, ms);
                // Outside the shadow the background pixel is left untouched.
                if (dark <= 0) continue;
                for (float& v : out)
                    v = float(v * (1.0 - dark));
            } else {
                // Torn paper: a mottled white at the rim, the photo inside,
                // both edges softened over one pixel.
                const double aRim = std::clamp(m + rimW + 0.5, 0.0, 1.0);
                const double aPic = std::clamp(m + 0.5, 0.0, 1.0);
                const float paper =
                    float(255.0 * (0.93 + 0.05 * (HashNoise(key, x / aa, y / aa) & 255) / 255.0));
                if (aPic > 0) SampleBilinear(src, (x + 0.5) / aa - 0.5, sy, bgr);
                for (int c = 0; c < 3; ++c) {
                    // Channel 0 is blue, so trimming it slightly warms the white.
                    const float rimCol = paper * (c == 0 ? 0.97f : 1.0f); // a warm white
                    float v = out[c] + float(aRim) * (rimCol - out[c]);
                    if (aPic > 0) v += float(aPic) * (bgr[c] - v);
                    out[c] = v;
                }
            }
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(std::clamp(out[c] + 0.5f, 0.0f, 255.0f));
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 40, 60, y * 100 / H);
    }

    // Fibres are drawn over the finished composite, so they can cross the rim and the background.
    if (m_bHairyEdges) {
        SetPercent(ctx.progress, 60, 100, 0, "Rugged...");
        const int n = std::clamp(m_iHairyness, 50, 1000);
        const double diag = PercentOfDiagonal(1.0, dst.Size());
        gdi::CDC* pDC = dst.GetDC();
        // The old pen is restored after the loop, even when an abort breaks out of it.
        const gdi::CPen penOld = pDC->GetPen();
        POINT pts[4];
        for (int i = 0; i < n; ++i) {
            const int side = RandomInt(0, 3);
            const double t = RandomReal(0.0, 1.0);
            const double len = RandomReal(0.4, 1.5) * diag;
            const double turn = RandomReal(-0.9, 0.9);
            const double bend = RandomReal(-0.5, 0.5);
            const bool bWhite = RandomInt(1, 100) <= 80;
            const double shade = RandomReal(0.85, 1.0);
            // The root sits on the tear, a little inside the sheet; the fibre
            // leaves it outward, never across the photo.
            const int nAlong = sides[side];
            const int along = std::clamp(int(t * nAlong), 0, nAlong - 1);
            // The root sits rho/2 inside the tear line of its side.
            const double depth = vDepth[side][along] + rho / 2;
            double rx, ry, nx, ny;
            // Each case sets the root and an outward normal for its side: up, left, down or right.
            switch (side) {
            case 0:
                rx = along + 0.5, ry = depth, nx = 0, ny = -1;
                break;
            case 1:
                rx = depth, ry = along + 0.5, nx = -1, ny = 0;
                break;
            case 2:
                rx = along + 0.5, ry = H - depth, nx = 0, ny = 1;
                break;
            default:
                rx = W - depth, ry = along + 0.5, nx = 1, ny = 0;
                break;
            }
            const double ca = std::cos(turn), sa = std::sin(turn);
            // The normal is turned by up to ±0.9 radians, so fibres fan out while still leaving
            // outward.
            const double dx = nx * ca - ny * sa, dy = nx * sa + ny * ca;
            // The middle controls lean sideways by the bend, so fibres curl.
            const double px = -dy * bend * len, py = dx * bend * len;
            const double fx[4] = {rx, rx + dx * len / 3 + px, rx + dx * 2 * len / 3 + px,
                                  rx + dx * len};
            const double fy[4] = {ry, ry + dy * len / 3 + py, ry + dy * 2 * len / 3 + py,
                                  ry + dy * len};
            for (int k = 0; k < 4; ++k)
                pts[k] = {std::int32_t(std::lround(fx[k])), std::int32_t(std::lround(fy[k]))};
            COLORREF col;
            // 80% of fibres are near-white, with blue lowered by 8 for warmth.
            if (bWhite) {
                const int v = int(245 * shade + 0.5);
                col = RGB(v, v, std::max(0, v - 8));
            } else {
                // Other fibres take the source colour under their root, clamped to the source.
                const int sx = std::clamp(int(rx / aa), 0, w - 1);
                const int syy = std::clamp(int(ry / aa), 0, h - 1);
                const std::uint8_t* q = src.Row(syy) + std::size_t(sx) * 3;
                col = RGB(q[2], q[1], q[0]);
            }
            // Pen width is aa, one source pixel.
            pDC->SelectPen({gdi::PS_SOLID, aa, col});
            pDC->PolyBezier(pts, 4);
            // Abort and progress are checked every 64 fibres.
            if (i % 64 == 63) {
                if (ctx.AbortRequested()) break;
                SetPercent(ctx.progress, 60, 100, i * 100 / n);
            }
        }
        pDC->SelectPen(penOld);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
