/*
 * Paints a radial duotone sky lit by the photo, then scatters glazed rings over it. Ring sizes are
 * drawn at random and placed by rejection against a CDiscGrid; a ring that finds no room is
 * dropped. The rings are sorted smallest first and each is drawn in three ShadeBox passes: a soft
 * shadow, an optional lens view of the photo in the hole, and a lit tube body. The sky takes
 * progress from 0 to 20 and the rings from 20 to 100.
 */
#include "Haaisi.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Indices 0 to 3 match m_eLens; index 3 skips the lens pass.
const char* const LENS_LABELS[] = {"Magnify", "Fish-eye", "Flip", "No lens", nullptr};

const char* const STATUS_TEXTS[] = {"How alien...", nullptr};
const char* const STAGE_TEXTS[] = {"Light years from here...", nullptr};

const CFilterInfo INFO = {.iDialogId = 203,
                          .pszDialogCaption = "Haaisi Parameters",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4,
                          .eMixRule = EMixRule::Vignette};

} // namespace

CHaaisi::CHaaisi() {
    SetTableDefaults();
}

const CFilterInfo& CHaaisi::Info() const {
    return INFO;
}

void CHaaisi::Describe(CParamTable& t) {
    t.Colour("m_colBkgInner", m_colBkgInner, RGB(52, 125, 255)).Caption("Background Inner Color");
    t.Colour("m_colBkgOuter", m_colBkgOuter, RGB(255, 125, 64)).Caption("Background Outer Color");
    t.Colour("m_colFore1", m_colFore1, RGB(255, 105, 164)).Caption("Fore 1 Color");
    t.Colour("m_colFore2", m_colFore2, RGB(48, 135, 255)).Caption("Fore 2 Color");
    t.Enum("m_eLens", m_eLens, 0).Caption("Lens").Labels(LENS_LABELS);
    // The upper bound matches the clamp in Apply.
    t.Int("m_iNumDonuts", m_iNumDonuts, 27).Caption("Number of Donuts").UiRange(1, 200);
}

void CHaaisi::AutoChoose(CHsvSelection&, SIZE) {
    m_colBkgInner = ScaleColour(RandomColour(), 1.3);
    m_colBkgOuter = ContrastColour(m_colBkgInner);
    m_colFore1 = ScaleColour(RandomColour(), 1.4);
    m_colFore2 = ContrastColour(m_colFore1);
    // Covers all four lens choices.
    m_eLens = RandomInt(0, 3);
    m_iNumDonuts = RandomInt(8, 60);
}

bool CHaaisi::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    const double D = std::hypot(double(W), double(H));
    SetPercent(ctx.progress, 0, 20, 0, "How alien...");

    // The alien sky: the photo's light carried by a duotone drifting from the
    // centre outwards, never darker than a fifth so the photo stays readable.
    const double cx = W / 2.0, cy = H / 2.0;
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* p = dst.Row(Y);
        for (int X = 0; X < W; ++X, p += 3) {
            float bgr[3];
            // Maps the dst pixel centre to source sample coordinates.
            SampleBilinear(src, (X + 0.5) / aa - 0.5, (Y + 0.5) / aa - 0.5, bgr);
            const double l = (2 * bgr[2] + 5 * bgr[1] + bgr[0]) / 8;
            // t is 0 at the centre and reaches 1 at the corners, which lie D / 2 away.
            const double t = std::min(1.0, std::hypot(X + 0.5 - cx, Y + 0.5 - cy) / (D / 2));
            // Ranges from 0.2 for black to 1.2 for white, so bright photo areas push the duotone
            // 20% past itself before Clamp8.
            const double f = 0.2 + l / 255;
            p[0] = Clamp8(f * ((1 - t) * GetBValue(m_colBkgInner) + t * GetBValue(m_colBkgOuter)));
            p[1] = Clamp8(f * ((1 - t) * GetGValue(m_colBkgInner) + t * GetGValue(m_colBkgOuter)));
            p[2] = Clamp8(f * ((1 - t) * GetRValue(m_colBkgInner) + t * GetRValue(m_colBkgOuter)));
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 0, 20, int(std::int64_t(Y) * 100 / H));
    }

    SetStatusText(ctx.progress, "Light years from here...");
    struct CDonut {
        double x, y, ro, ri;
    };
    const int n = std::clamp(m_iNumDonuts, 1, 200);
    std::vector<CDonut> vDonuts;
    CDiscGrid discs(dst.Size(), 0.1 * D);
    for (int i = 0; i < n; ++i) {
        const double u = RandomReal(0, 1);
        // Squaring u favours small rings: radii run from 3% to 10% of the diagonal, and u = 0.5
        // gives 4.75%.
        const double ro = D * (0.03 + 0.07 * u * u);
        // The hole is 35% to 55% of the outer radius.
        const double ri = ro * RandomReal(0.35, 0.55);
        // Rings may overlap a little, never sit on each other.
        for (int k = 0; k < 20; ++k) {
            const double x = RandomReal(0, W), y = RandomReal(0, H);
            // After 20 failed tries the ring is dropped, so fewer than n rings may appear.
            if (discs.Fits(x, y, ro, -0.3 * ro)) {
                discs.Add(x, y, ro);
                vDonuts.push_back({x, y, ro, ri});
                break;
            }
        }
    }
    // The smallest are the farthest: drawn first.
    std::stable_sort(vDonuts.begin(), vDonuts.end(),
                     [](const CDonut& a, const CDonut& b) { return a.ro < b.ro; });

    // The glaze is lit from the upper left, towards the viewer.
    const double Ln = std::sqrt(1 + 1 + 2.25);
    // The light is (-1, -1, 1.5) normalised by sqrt(4.25); H is the half vector between it and the
    // view direction (0, 0, 1), used for the highlight.
    const double Lx = -1 / Ln, Ly = -1 / Ln, Lz = 1.5 / Ln;
    const double Hn = std::sqrt(Lx * Lx + Ly * Ly + (Lz + 1) * (Lz + 1));
    const double Hx = Lx / Hn, Hy = Ly / Hn, Hz = (Lz + 1) / Hn;
    const int eLens = std::clamp(m_eLens, 0, 3);
    for (std::size_t i = 0; i < vDonuts.size(); ++i) {
        const CDonut& d = vDonuts[i];
        const double w = d.ro - d.ri;
        const double edge = 0.75 * aa; // soft edges of about a pixel of the original
        // A soft ring of shadow, cast down and to the right.
        const double sx = d.x + 0.1 * d.ro, sy = d.y + 0.15 * d.ro;
        // Widened by w beyond the outer radius so that the shadow's soft fall-off, which reaches
        // ro + 0.25 w, fits inside.
        const RECT rcShadow{std::int32_t(sx - d.ro - w), std::int32_t(sy - d.ro - w),
                            std::int32_t(sx + d.ro + w) + 1, std::int32_t(sy + d.ro + w) + 1};
        ShadeBox(dst, rcShadow, [&](int X, int Y) -> std::optional<CShade> {
            const double r = std::hypot(X + 0.5 - sx, Y + 0.5 - sy);
            const double a = SmoothStep(d.ri - 0.2 * w, d.ri + 0.2 * w, r) *
                             (1 - SmoothStep(d.ro - 0.2 * w, d.ro + 0.25 * w, r));
            if (a <= 0) return std::nullopt;
            return CShade{RGB(0, 0, 0), int(80 * a + 0.5)};
        });
        const RECT rc{std::int32_t(d.x - d.ro) - 1, std::int32_t(d.y - d.ro) - 1,
                      std::int32_t(d.x + d.ro) + 2, std::int32_t(d.y + d.ro) + 2};
        // The hole shows the real photo through a lens, read before the ring
        // is drawn over its rim.
        if (eLens != 3) {
            ShadeBox(dst, rc, [&](int X, int Y) -> std::optional<CShade> {
                const double px = X + 0.5 - d.x, py = Y + 0.5 - d.y;
                const double r = std::hypot(px, py);
                if (r >= d.ri + edge) return std::nullopt;
                double k;
                // k scales the offset read from the photo. Magnify uses 0.5, which doubles the
                // view. Fish-eye uses 0.9 (r / ri)^0.6, so r = ri / 2 gives about 0.59 and the
                // centre is enlarged most. Flip uses -0.8, which mirrors through the centre.
                switch (eLens) {
                case 0:
                    k = 0.5;
                    break;
                case 1:
                    k = 0.9 * std::pow(std::max(r, 1e-9) / d.ri, 0.6);
                    break;
                default:
                    k = -0.8;
                    break;
                }
                float bgr[3];
                SampleBilinear(src, (d.x + k * px) / aa - 0.5, (d.y + k * py) / aa - 0.5, bgr);
                // The rim of the hole darkened, as glass thickens at its edge.
                const double dark = 1 - 0.25 * SmoothStep(0.6 * d.ri, d.ri, r);
                return CShade{
                    RGB(Clamp8(bgr[2] * dark), Clamp8(bgr[1] * dark), Clamp8(bgr[0] * dark)), 255};
            });
        }
        // The glazed body: a tube whose cross-section is lit and carries a
        // white ridge of highlight.
        ShadeBox(dst, rc, [&](int X, int Y) -> std::optional<CShade> {
            const double px = X + 0.5 - d.x, py = Y + 0.5 - d.y;
            const double r = std::hypot(px, py);
            if (r <= d.ri - edge || r >= d.ro + edge) return std::nullopt;
            // Each border ramps linearly over the edge width, centred on the border: r = ri gives
            // a coverage of 0.5.
            const double cov = std::clamp((r - d.ri) / edge + 0.5, 0.0, 1.0) *
                               std::clamp((d.ro - r) / edge + 0.5, 0.0, 1.0);
            if (cov <= 0) return std::nullopt;
            const double s = std::clamp((r - d.ri) / w, 0.0, 1.0);
            // phi runs from -90 degrees to +90 degrees across the ring. The normal faces the
            // centre on the inner edge, straight up mid-ring, and outward on the outer edge.
            const double phi = PI * s - HALF_PI; // -90 deg on the inner edge
            const double ux = r > 0 ? px / r : 0, uy = r > 0 ? py / r : 0;
            const double nx = ux * std::sin(phi), ny = uy * std::sin(phi), nz = std::cos(phi);
            const double lambert = std::max(0.0, nx * Lx + ny * Ly + nz * Lz);
            double spec = std::max(0.0, nx * Hx + ny * Hy + nz * Hz);
            // Four squarings give the 16th power; raising that to 25/16 makes the 25th power in
            // all.
            for (int k = 0; k < 4; ++k) // about the 25th power
                spec *= spec;
            spec = std::pow(spec, 25.0 / 16);
            // The glaze drifts from one colour to the other across the ring.
            const double g = std::clamp(0.5 + (px + py) / (4 * d.ro), 0.0, 1.0);
            // A 0.45 ambient floor keeps the side turned away from the light visible.
            const double shade = 0.45 + 0.55 * lambert;
            auto ch = [&](int a, int b) {
                // The highlight adds up to full white, and Clamp8 saturates the result.
                return Clamp8(((1 - g) * a + g * b) * shade + 255 * spec);
            };
            const COLORREF col = RGB(ch(GetRValue(m_colFore1), GetRValue(m_colFore2)),
                                     ch(GetGValue(m_colFore1), GetGValue(m_colFore2)),
                                     ch(GetBValue(m_colFore1), GetBValue(m_colFore2)));
            return CShade{col, int(255 * cov + 0.5)};
        });
        // Breaking here still leads to a false return, because the abort is checked again at the
        // end.
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 20, 100, int(i * 100 / vDonuts.size()));
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
