/*
 * Paints streaks of smeared photo colour over a chosen background. After DrawBackground, a
 * jittered grid supplies one centre per streak. From half a length before that centre, the streak
 * walks in short steps while its angle relaxes toward a slowly varying noise direction around the
 * base angle. Each step samples the source, blends the sample into a carried colour to give the
 * drag, and fills one capsule with it. Widths and step sizes come from the picture size and line
 * count, so coverage stays similar at any resolution.
 */
#include "Striations.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Striating...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 315,
                          .pszDialogCaption = "Striations Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::VignetteOrNone};

} // namespace

CStriations::CStriations() {
    SetTableDefaults();
}

const CFilterInfo& CStriations::Info() const {
    return INFO;
}

void CStriations::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_LengthPcent", m_LengthPcent, 25.25).Limits(0.5, 50).Caption("Length %");
    t.Real("m_DegsAngle", m_DegsAngle, 0.0).Limits(-90, 90).Caption("Angle Angle");
    t.Real("m_AngleVar", m_AngleVar, 0.5).Limits(0, 1).Caption("Angle Variation");
    t.Real("m_LengthVar", m_LengthVar, 0.5).Limits(0, 1).Caption("Length Variation");
    t.Int("m_iNumLines", m_iNumLines, 1050).Limits(100, 2000).Caption("Number of Lines");
}

void CStriations::AutoChoose(CHsvSelection&, SIZE) {
    // Half the choices use a default background with the image shown. The other half use a random
    // background through ChooseRandomBkg.
    if (RandomBool()) {
        m_Bkg = CBkg{};
        m_Bkg.m_bImage = true;
    } else {
        m_Bkg.m_bImage = false;
        m_Bkg.ChooseRandomBkg(0.6, 0, 40);
    }
    m_LengthPcent = RandomReal(5, 40);
    m_DegsAngle = RandomReal(-90, 90);
    m_AngleVar = RandomReal(0, 0.6);
    m_LengthVar = RandomReal(0.2, 0.9);
    m_iNumLines = RandomInt(400, 2000);
}

bool CStriations::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 0, "Striating...");
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    const double D = Diagonal(dst.Size());
    // The slow wander of the direction: cells of about 15 % of the diagonal.
    const CValueNoise wander(std::max(1, int(W / (0.15 * D))) + 1,
                             std::max(1, int(H / (0.15 * D))) + 1, 2);
    const int nLines = std::clamp(m_iNumLines, 1, 100000);
    const double dLengthVar = std::clamp(m_LengthVar, 0.0, 1.0);
    const double dMaxLength = std::max(2.0 * aa, m_LengthPcent / 100 * D);
    // l is drawn uniformly between dMaxLength times (1 - var) and dMaxLength, so this is its mean.
    const double dMeanLength = dMaxLength * (1 - dLengthVar / 2);
    // Streaks wide enough to cover the picture about 1.5 times at any count.
    const double b =
        std::clamp(1.5 * W * H / (nLines * dMeanLength), 1.0 * aa, std::max(1.0 * aa, 0.02 * D));
    // Steps short enough to follow the curve, long enough not to paint a
    // wide streak over itself many times.
    const double dStep = std::max(2.0 * aa, b / 4);
    // The ridge sheen has a wavelength of 2 pi times dRidge along the streak.
    const double dRidge = std::max(1.0, 0.01 * D);
    const double dBase = DegToRad(std::clamp(m_DegsAngle, -90.0, 90.0));
    // The noise, re-centred by 2 At - 1, is scaled by dVar, which is at most HALF_PI, around the
    // base angle.
    const double dVar = std::clamp(m_AngleVar, 0.0, 1.0) * HALF_PI;
    auto noiseAngle = [&](double x, double y) {
        return dBase + dVar * (2 * wander.At(x / W, y / H) - 1);
    };
    CJitterGrid centres(dst.Size(), nLines);
    CRealPoint c;
    float bgr[3];
    // thread_local lets the span buffer keep its capacity across streaks and calls on each thread.
    thread_local std::vector<gdi::CRowSpan> vSpans;
    for (int i = 0; centres.Next(c); ++i) {
        // Every 16th streak checks for abort. Breaking out still returns false through the final
        // AbortRequested.
        if ((i & 15) == 0) {
            if (ctx.AbortRequested()) break;
            SetPercent(ctx.progress, 5, 100, int(100LL * i / centres.Count()));
        }
        const double l = dMaxLength * (1 - dLengthVar * RandomReal(0, 1));
        // The paint drags over a sixth of the streak, at every size of picture.
        const double dDrag = 1 - std::exp(-dStep / std::max(dStep, 0.15 * l));
        // Each streak a shade of its own, so the grain shows in flat colour.
        const double dShade = RandomReal(0.9, 1.1);
        // Screen angles: positive ones rise to the right.
        double a = noiseAngle(c.x, c.y) + DegToRad(RandomReal(-4, 4));
        double x = c.x - std::cos(a) * l / 2, y = c.y + std::sin(a) * l / 2;
        // The first sample seeds the carried colour; destination coordinates map to source pixels
        // through /aa - 0.5.
        SampleBilinear(src, x / aa - 0.5, y / aa - 0.5, bgr);
        double cb = bgr[0], cg = bgr[1], cr = bgr[2];
        const int nSteps = std::max(1, int(l / dStep));
        for (int k = 0; k < nSteps; ++k) {
            // Each step the angle moves 20 % of the way toward the local noise angle, which bends
            // long streaks smoothly.
            a += 0.2 * (noiseAngle(x, y) - a);
            const double x1 = x + std::cos(a) * dStep, y1 = y - std::sin(a) * dStep;
            SampleBilinear(src, x1 / aa - 0.5, y1 / aa - 0.5, bgr);
            cb += (bgr[0] - cb) * dDrag, cg += (bgr[1] - cg) * dDrag, cr += (bgr[2] - cr) * dDrag;
            const double t = double(k) / nSteps;
            // The last fifth tapers; a ridge sheen runs along the streak.
            const double dWidth = t < 0.8 ? b : b * (1 - 3 * (t - 0.8));
            const double f = dShade * (1 + 0.08 * std::sin(k * dStep / dRidge));
            vSpans.clear();
            // Each step is one capsule of radius dWidth/2, with rows clipped to 0 to H.
            AppendCapsuleSpans(x, y, x1, y1, dWidth / 2, 0, H, vSpans);
            dst.GetDC()->FillSpans(vSpans, RGB(Clamp8(cr * f), Clamp8(cg * f), Clamp8(cb * f)));
            x = x1, y = y1;
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
