/*
 * Covers a background with faceted, diamond-shaped drops, each coloured from the source pixel at
 * its centre and lit as four shaded triangles with a glint and a bead. Drops are drawn from large
 * to small. They are placed by a jittered grid over the destination while it still yields points,
 * then picked on edges using a flow field built from the force field. An optional trail of two
 * capsules through a swayed midpoint runs up from each drop's top when there is room for it.
 * AutoChoose ties the drop width to the count, so fewer drops come out larger.
 */
#include "Drips.h"

#include "EffectHelpers.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Diamond Dropping", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {274, "Diamond Drop Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CDrips::CDrips() {
    SetTableDefaults();
}

const CFilterInfo& CDrips::Info() const {
    return INFO;
}

void CDrips::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumDrips", m_iNumDrips, 1250).Limits(1, 2500).Caption("Number of Drips");
    t.Real("m_LineWidthPcent", m_LineWidthPcent, 1.0).Limits(0, 2).Caption("Line Width %");
    t.Real("m_DripWidthPcent", m_DripWidthPcent, 7.525).Limits(0.05, 15).Caption("Drip Width %");
    t.Real("m_DripLengthPcent", m_DripLengthPcent, 15.5).Limits(1, 30).Caption("Drip Length %");
}

// In 30% of picks the trail width is zero and no trails are drawn.
void CDrips::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_Bkg.ChooseRandomBkg(1.0, 40, 30);
    m_iNumDrips = RandomInt(500, 2500);
    m_LineWidthPcent = RandomReal(0, 1) < 0.3 ? 0.0 : RandomReal(0.1, 0.8);
    // Example: 500 drops at factor 1 give 5*sqrt(2.5) = 7.9% width, 2500 drops give 3.5%; the
    // length is 1.8 to 4 widths, at most 30%.
    m_DripWidthPcent =
        std::clamp(RandomReal(0.6, 1.4) * 5 * std::sqrt(1250.0 / m_iNumDrips), 0.5, 12.0);
    m_DripLengthPcent = std::min(30.0, m_DripWidthPcent * RandomReal(1.8, 4));
    hsv.SetSmooth(2);
}

bool CDrips::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 0, "Diamond Dropping");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    const CFlowField flow(pFF, src.Size(), 6);
    ReleaseForceFieldRam(pFF);
    SetPercent(ctx.progress, 0, 5, 100);

    // All three sizes become destination pixel lengths scaled to the image diagonal.
    const double Wd = PercentOfDiagonal(std::clamp(m_DripWidthPcent, 0.05, 15.0), dst.Size());
    const double Ld = PercentOfDiagonal(std::clamp(m_DripLengthPcent, 1.0, 30.0), dst.Size());
    const double lw = PercentOfDiagonal(std::clamp(m_LineWidthPcent, 0.0, 2.0), dst.Size());
    const int N = std::clamp(m_iNumDrips, 1, 2500);
    // Half the drops spread evenly, the other half gather on the edges, so
    // the harlequin sharpens on the subject.
    CJitterGrid grid(dst.Size(), std::max(1, N / 2));
    auto sourceColour = [&](double X, double Y) {
        // Truncates to a destination pixel before dividing by aa, then clamps to the source.
        const int px = std::clamp(int(X) / aa, 0, w - 1), py = std::clamp(int(Y) / aa, 0, h - 1);
        const std::uint8_t* q = src.Row(py) + std::size_t(px) * 3;
        return RGB(q[2], q[1], q[0]);
    };
    gdi::CDC* pDC = dst.GetDC();
    std::vector<gdi::CRowSpan> vSpans;
    gdi::CContour facet(3);
    auto fillTriangle = [&](gdi::CPointF a, gdi::CPointF b, gdi::CPointF c, COLORREF col) {
        facet[0] = a, facet[1] = b, facet[2] = c;
        ContourSpans(facet, H, vSpans);
        pDC->FillSpans(vSpans, col);
    };
    auto fillDisc = [&](double x, double y, double r, COLORREF col) {
        vSpans.clear();
        AppendCapsuleSpans(x, y, x, y, r, 0, H, vSpans);
        pDC->FillSpans(vSpans, col);
    };
    for (int i = 0; i < N; ++i) {
        // Coarse to fine: the big drops lay the ground, the small ones the detail.
        const double f = 1 - 0.75 * i / N;
        CRealPoint c;
        if (!grid.Next(c)) {
            const POINT pt = PickByField(nullptr, src.Size(), EPick::Edge, 30, &flow);
            c = {(pt.x + 0.5) * aa, (pt.y + 0.5) * aa};
        }
        // The width never falls below one source pixel, and the height below keeps at least 1.4
        // widths.
        const double wd = std::max(Wd * f * RandomReal(0.8, 1.2), 1.0 * aa);
        const double hd = std::max(1.4 * wd, 0.35 * Ld * f);
        const COLORREF col = LiftedColour(sourceColour(c.x, c.y), 0.2);
        // The centre C splits the height 38 to 62, so the lower point runs longer than the upper.
        const gdi::CPointF T{c.x, c.y - 0.38 * hd}, B{c.x, c.y + 0.62 * hd};
        const gdi::CPointF L{c.x - wd / 2, c.y}, R{c.x + wd / 2, c.y}, C{c.x, c.y};
        // The trail the drop ran down, wavering, from its top to the drop.
        const double dTrail = Ld * f - hd;
        const double dSway = RandomReal(-1, 1) * lw;
        if (lw > 0 && dTrail > 0) {
            const double dPen = std::max(double(aa), lw * f);
            const gdi::CPointF top{T.x, T.y - dTrail}, mid{T.x + dSway, T.y - dTrail / 2};
            // The sample point is clamped to row 0, since the trail's top can lie above the image.
            const COLORREF colTrail = LiftedColour(sourceColour(top.x, std::max(0.0, top.y)), 0.2);
            vSpans.clear();
            AppendCapsuleSpans(top.x, top.y, mid.x, mid.y, dPen / 2, 0, H, vSpans);
            AppendCapsuleSpans(mid.x, mid.y, T.x, T.y, dPen / 2, 0, H, vSpans);
            pDC->FillSpans(vSpans, colTrail);
        }
        // Four facets lit from the upper left, a glint and a bead at the tip.
        fillTriangle(T, L, C, ScaleColour(col, 1.2));
        fillTriangle(T, C, R, col);
        fillTriangle(L, B, C, ScaleColour(col, 0.88));
        fillTriangle(C, B, R, ScaleColour(col, 0.7));
        // The glint is as bright as the gem, or dark drops turn to snow.
        fillDisc((T.x + L.x + C.x) / 3, (T.y + L.y + C.y) / 3, wd / 10,
                 MixColours(0.25 + 0.35 * Luma(col) / 255.0, RGB(255, 255, 255), col));
        fillDisc(B.x, B.y - wd / 12, wd / 6, ScaleColour(col, 0.7));
        // Every 16th drop checks for abort and reports progress; on abort the loop breaks and the
        // return gives false.
        if (i % 16 == 15) {
            if (ctx.AbortRequested()) break;
            SetPercent(ctx.progress, 5, 100, (i + 1) * 100 / N);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
