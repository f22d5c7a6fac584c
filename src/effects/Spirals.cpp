/*
 * Covers the picture with coiled spirals over a chosen background. Apply takes a force field from
 * the photo and then visits each point CJitterGrid yields, in output pixels. At each point, the
 * field value and the four reaction settings choose the start angle and winding direction, colour,
 * pen width and outer radius of a spiral whose radius grows linearly with angle. Each spiral is
 * traced as a polyline and filled segment by segment as capsules, first in a dark rim pass and
 * then in a body pass. Describe and AutoChoose set the parameters Apply reads.
 */
#include "Spirals.h"

#include "EffectHelpers.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "engine/ForceField.h"
#include "gdi/Dc.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {" wriggle ", " writhe ", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 270,
                          .pszDialogCaption = "Spirals Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CSpirals::CSpirals() {
    SetTableDefaults();
}

const CFilterInfo& CSpirals::Info() const {
    return INFO;
}

void CSpirals::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_Color", m_Color, RGB(128, 155, 128)).Caption("Color");
    t.Real("m_DegsStartAngle", m_DegsStartAngle, 0.0).Caption("Angle Start Angle").UiRange(0, 360);
    t.Enum("m_eAngleReact", m_eAngleReact, 2).Labels(IMAGE_REACTION_LABELS).Caption("Angle React");
    t.Enum("m_eColorsReact", m_eColorsReact, 2)
        .Labels(IMAGE_REACTION_LABELS)
        .Caption("Colors React");
    t.Enum("m_eDiamReact", m_eDiamReact, 2).Labels(IMAGE_REACTION_LABELS).Caption("Diameter React");
    t.Enum("m_eLenReact", m_eLenReact, 2).Labels(IMAGE_REACTION_LABELS).Caption("Len React");
    t.Int("m_iNumSpirals", m_iNumSpirals, 250).Limits(1, 500).Caption("Number of Spirals");
    t.Real("m_Len", m_Len, 5.05).Limits(0.1, 10).Caption("Len");
    t.Real("m_LineWidthPcen", m_LineWidthPcen, 1.025).Limits(0.05, 2).Caption("Line Width Pcen");
}

void CSpirals::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_Bkg.ChooseRandomBkg(1.0, 30, 40);
    m_Color = RandomColour();
    m_DegsStartAngle = RandomReal(0, 360);
    // At least one reaction follows the photo, or the coils are wallpaper.
    do {
        m_eAngleReact = RandomInt(0, 2);
        // Colours follow the photo outright 60 percent of the time; otherwise any of the three
        // modes can come up.
        m_eColorsReact = RandomReal(0, 1) < 0.6 ? 2 : RandomInt(0, 2);
        m_eDiamReact = RandomInt(0, 2);
        m_eLenReact = RandomInt(0, 2);
    } while (m_eAngleReact != 2 && m_eColorsReact != 2 && m_eDiamReact != 2 && m_eLenReact != 2);
    m_iNumSpirals = RandomInt(120, 500);
    // Coil size shrinks as the count grows: 400 spirals at factor 1 give 80 / 20 = 4 percent of
    // the diagonal, kept within 1.5..9.
    m_Len = std::clamp(RandomReal(0.7, 1.3) * 80 / std::sqrt(m_iNumSpirals), 1.5, 9.0);
    // The line width is 8 to 20 percent of the coil size.
    m_LineWidthPcen = m_Len * RandomReal(0.08, 0.2);
    hsv.SetSmooth(2);
}

bool CSpirals::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height(), H = dst.Height();
    SetPercent(ctx.progress, 0, 10, 0, " wriggle ");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // The field is copied so its buffer can be released at once; it is w by h, one byte per source
    // pixel.
    const std::vector<std::uint8_t> vField(pFF, pFF + std::size_t(w) * h);
    ReleaseForceFieldRam(pFF);
    SetPercent(ctx.progress, 0, 10, 100);

    const double dDiag = Diagonal(dst.Size());
    // Pen width and coil radius are percentages of the output diagonal, so both are in output
    // pixels.
    const double dPen = dDiag * std::clamp(m_LineWidthPcen, 0.05, 2.0) / 100;
    const double dRadius = dDiag * std::clamp(m_Len, 0.1, 10.0) / 100;
    const double dStart = DegToRad(std::fmod(m_DegsStartAngle, 360.0));
    gdi::CDC* pDC = dst.GetDC();
    CJitterGrid grid(dst.Size(), std::clamp(m_iNumSpirals, 1, 500));
    const int n = grid.Count();
    std::vector<gdi::CPointF> vPath;
    std::vector<COLORREF> vColours;
    std::vector<gdi::CRowSpan> vSpans;
    CRealPoint c;
    for (int i = 0; grid.Next(c); ++i) {
        // Grid points are in output pixels; dividing by aa gives the source pixel whose field
        // value v, from 0 to 1, drives the reactions.
        const int sx = std::clamp(int(c.x) / aa, 0, w - 1),
                  sy = std::clamp(int(c.y) / aa, 0, h - 1);
        const double v = vField[std::size_t(sy) * w + sx] / 255.0;
        // Only reactions set to Random draw, in a fixed order.
        double dAngle = dStart;
        bool bClockwise = true;
        // A random angle draws a fresh start for each spiral and keeps the clockwise winding.
        if (m_eAngleReact == 1) dAngle = DegToRad(RandomReal(0, 360));
        if (m_eAngleReact == 2) {
            // Light and dark wind opposite ways: the subject shows as a change of texture.
            dAngle = dStart + TWO_PI * v;
            bClockwise = v >= 0.5;
        }
        COLORREF col = m_Color;
        if (m_eColorsReact == 1) col = RandomColour();
        double p = dPen, R = dRadius;
        if (m_eDiamReact == 1) p *= RandomReal(0.4, 1.6);
        // Field reaction: width runs from 1.7 times on dark to 0.3 times on light, and radius from
        // 0.35 times on dark to 1.25 times on light.
        if (m_eDiamReact == 2) p *= 0.3 + 1.4 * (1 - v);
        if (m_eLenReact == 1) R *= RandomReal(0.4, 1.4);
        if (m_eLenReact == 2) R *= 0.35 + 0.9 * v;
        // The pen is at least one source pixel wide, and the radius at least two pens.
        p = std::max(p, double(aa));
        R = std::max(R, 2.0 * p);
        // A pen wider than the pitch would fill a disc: the turns follow from
        // the radius over the pen.
        const double dRim = 0.75 * aa;
        // The pitch per turn, R / dTurns, comes to 2.2 times the rimmed pen width. For aa = 1, p =
        // 3 and R = 40 this gives 40 / 9.9, about 4 turns, kept within 0.75..6.
        const double dTurns = std::clamp(R / (2.2 * (p + 2 * dRim)), 0.75, 6.0);
        const double dPhiEnd = TWO_PI * dTurns;
        // The Archimedean spiral r = R phi / phiEnd, from the centre out.
        vPath.clear();
        for (double phi = 0;;) {
            const double r = R * phi / dPhiEnd;
            const double a = dAngle + (bClockwise ? phi : -phi);
            vPath.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
            if (phi >= dPhiEnd) break;
            // Steps are at most 0.3 radians, and about 3 aa pixels of arc once r is large. The
            // last step lands exactly on dPhiEnd, so the path ends at radius R.
            phi = std::min(dPhiEnd, phi + std::min(0.3, 3.0 * aa / std::max(r, 1e-3)));
        }
        vColours.resize(vPath.size());
        for (std::size_t k = 0; k + 1 < vPath.size(); ++k) {
            if (m_eColorsReact != 2) {
                vColours[k] = col;
                continue;
            }
            const double mx = (vPath[k].x + vPath[k + 1].x) / 2,
                         my = (vPath[k].y + vPath[k + 1].y) / 2;
            // Nearest source pixel under the segment's middle, lifted a little before use.
            const int px = std::clamp(int(mx) / aa, 0, w - 1),
                      py = std::clamp(int(my) / aa, 0, h - 1);
            const std::uint8_t* q = src.Row(py) + std::size_t(px) * 3;
            vColours[k] = LiftedColour(RGB(q[2], q[1], q[0]), 0.2);
        }
        // A dark rim first, then the body: each coil lies visibly on those under it.
        for (int iPass = 0; iPass < 2; ++iPass)
            for (std::size_t k = 0; k + 1 < vPath.size(); ++k) {
                const double r = std::hypot(vPath[k].x - c.x, vPath[k].y - c.y);
                // Width tapers from 0.35 p at the centre to p at the outer end.
                const double dWidth = p * (0.35 + 0.65 * std::min(1.0, r / R));
                // The rim pass widens each side by dRim and is drawn at 35 percent brightness
                // beneath the body pass.
                const double dHalf = iPass == 0 ? dWidth / 2 + dRim : dWidth / 2;
                vSpans.clear();
                AppendCapsuleSpans(vPath[k].x, vPath[k].y, vPath[k + 1].x, vPath[k + 1].y, dHalf, 0,
                                   H, vSpans);
                pDC->FillSpans(vSpans, iPass == 0 ? ScaleColour(vColours[k], 0.35) : vColours[k]);
            }
        // Abort and progress are checked once every 8 spirals; an abort ends drawing and the
        // method returns false.
        if (i % 8 == 7) {
            if (ctx.AbortRequested()) break;
            SetPercent(ctx.progress, 10, 100, (i + 1) * 100 / n, " writhe ");
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
