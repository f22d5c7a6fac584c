/*
 * Paints clouds over a sky gradient. A sum of sine octaves, whose vertical frequency rises down
 * the picture according to the horizon setting, is mixed with the image's force field. CSky turns
 * that mix into sky, rim, dark edge or lit cloud around a threshold taken from the cloud cover
 * percentage. Apply makes two passes over the rows: the first finds the pattern's range and caches
 * each row's frequency, and the second normalises the pattern and writes each source pixel as an
 * aa x aa block. Once made, the force field is freed on every return.
 */
#include "Clouds.h"

#include "EffectHelpers.h"
#include "base/Log.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Breeze...", "Wind...", nullptr};
const char* const STAGE_TEXTS[] = {"clouds and sky and wind and ", nullptr};

const CFilterInfo INFO = {.iDialogId = 179,
                          .pszDialogCaption = "Cloud Formation Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iSmoothing = 2};

// Sky top, sky bottom, rim, lit cloud, dark cloud.
constexpr COLORREF SCHEMES[5][5] = {
    {RGB(50, 50, 255), RGB(150, 150, 255), RGB(250, 100, 100), RGB(255, 255, 255), RGB(55, 55, 55)},
    {RGB(124, 125, 118), RGB(150, 150, 255), RGB(252, 236, 185), RGB(120, 106, 77),
     RGB(61, 52, 45)},
    {RGB(246, 196, 147), RGB(241, 225, 165), RGB(241, 192, 149), RGB(145, 110, 108),
     RGB(81, 64, 80)},
    {RGB(4, 10, 108), RGB(99, 155, 229), RGB(34, 95, 184), RGB(122, 164, 236), RGB(39, 86, 176)},
    {RGB(35, 57, 184), RGB(175, 212, 221), RGB(97, 126, 166), RGB(228, 231, 254), RGB(64, 81, 135)},
};

// What one sky is drawn from: the two weights, the edge band, the random
// frequencies and phases, and the threshold between sky and cloud.
struct CSky {
    double dPatternWeight = 0.33;
    // The weights add to 1, so the mix stays in 0..1 when pattern and image do.
    double dImageWeight = 1.0 - 0.33;
    double dBandWidth = 0.15;
    double dPhaseX = 0.0;
    double dPhaseY = 0.0;
    double dFreqX = 2.75;
    double dFreqY = 20.25;
    double dThreshold = 0.5;
    // Colours and horizon are read from the effect through this pointer, so it must be set before
    // any method is used.
    const CClouds* pClouds = nullptr;
    int nSines = 0;

    // The y frequency of a row: compressed toward the top by the perspective.
    double RowFrequency(int y, int h) const {
        const double r = static_cast<double>(y) / h, H = pClouds->m_Horiz;
        // With r = y / h, the top row's frequency is (1 - H) * dFreqY, and the tangent term raises
        // it down the picture; H = 0 keeps it flat at dFreqY.
        return dFreqY * ((1.0 - H) + H * r * 2.0 * std::tan(r * HALF_PI / 2.0));
    }
    // The vertical factor of the pattern and the per-octave shifts of the
    // horizontal one: both depend on the row only.
    double RowTerms(double Y, double fy, double* pShift) const {
        double B = 0.0, a = 1.0, fx = dFreqX;
        const int n = nSines;
        // Each octave doubles both frequencies and scales the amplitude by 0.7071, and only the
        // first carries the random phase. pShift must hold nSines entries.
        for (int k = 0; k < n; ++k) {
            const double s1 = std::sin(Y * fy / 2.0) * HALF_PI;
            const double s2 = std::sin(Y * fx / 2.0) * HALF_PI;
            pShift[k] = s1;
            // The horizontal frequency perturbs the vertical sine through s2, and the vertical one
            // perturbs the horizontal sines through pShift.
            B += a * std::sin((k == 0 ? fy * Y + dPhaseY : fy * Y) + s2);
            fx = 2.0 * fx, fy = 2.0 * fy, a = a * 0.7071;
        }
        return B;
    }
    // The pattern value A * B at X, given its row's terms.
    double Pattern(double X, double B, const double* pShift) const {
        double A = 0.0, a = 1.0, fx = dFreqX;
        const int n = nSines;
        for (int k = 0; k < n; ++k) {
            // This follows the same octave rules as RowTerms, so each pixel needs only nSines
            // sines, and the row's B is reused across the row.
            A += a * std::sin((k == 0 ? fx * X + dPhaseX : fx * X) + pShift[k]);
            fx = 2.0 * fx, a = a * 0.7071;
        }
        return A * B;
    }
    // Sky, rim, cloud edge or lit cloud for the mixed value m.
    COLORREF Colour(double m, COLORREF colSky) const {
        // e is half the band width. With T = 0.5 and a band of 0.1, m up to 0.45 is sky, 0.45..0.5
        // mixes background and sky, 0.5..0.55 mixes dark cloud and background, and above 0.55 lit
        // and dark cloud mix over the remaining range. l runs from 0 at each part's lower end.
        const double T = dThreshold, e = dBandWidth / 2.0;
        const CClouds& c = *pClouds;
        double l;
        COLORREF colFirst, colSecond;
        if (m <= T - e) return colSky;
        if (m <= T) {
            l = (m - (T - e)) / e, colFirst = c.m_colBack, colSecond = colSky;
        } else if (m <= T + e) {
            l = (m - T) / e, colFirst = c.m_colCldDrk, colSecond = c.m_colBack;
        } else {
            l = (m - (T + e)) / (1.0 - (T + e)), colFirst = c.m_colCldLit,
            colSecond = c.m_colCldDrk;
        }
        // An l outside 0..1, as for m above 1 or NaN, gives black.
        if (!(l >= 0.0 && l <= 1.0)) return RGB(0, 0, 0);
        return MixColours(l, colFirst, colSecond);
    }
};

// Octaves beyond this are not offered; more would only cost time.
constexpr int MAX_SINES = 32;

} // namespace

CClouds::CClouds() {
    SetTableDefaults();
}

const CFilterInfo& CClouds::Info() const {
    return INFO;
}

void CClouds::Describe(CParamTable& t) {
    t.Real("m_Horiz", m_Horiz, 0.5).Caption("Horizon").UiRange(0, 1);
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Limits(5, 95).Caption("Cloud Cover %");
    t.UInt("m_iNumSines", m_iNumSines, 4).Limits(2, 7).Caption("Turbulence");
    t.Colour("m_colSkyTop", m_colSkyTop, RGB(50, 50, 255)).Caption("Sky Top Color");
    t.Colour("m_colSkyBot", m_colSkyBot, RGB(150, 150, 255)).Caption("Sky Bottom Color");
    t.Colour("m_colBack", m_colBack, RGB(250, 100, 100)).Caption("Background Color");
    t.Colour("m_colCldLit", m_colCldLit, RGB(255, 255, 255)).Caption("Cloud Lit Color");
    t.Colour("m_colCldDrk", m_colCldDrk, RGB(55, 55, 55)).Caption("Cloud Dark Color");
}

void CClouds::AutoChoose(CHsvSelection& hsv, SIZE) {
    // Settings are drawn within the dialog limits: horizon 0.05..0.95, cover 15..65% and 2..7
    // octaves.
    m_Horiz = RandomReal(0.05, 0.95);
    m_iAreaPcent = static_cast<unsigned>(RandomInt(15, 65));
    const COLORREF* pScheme = SCHEMES[RandomInt(0, 4)];
    m_colSkyTop = pScheme[0], m_colSkyBot = pScheme[1], m_colBack = pScheme[2];
    m_colCldLit = pScheme[3], m_colCldDrk = pScheme[4];
    m_iNumSines = static_cast<unsigned>(RandomInt(2, 7));
    hsv.SetInvert(RandomBool());
    hsv.SetSmooth(RandomInt(2, 5));
}

bool CClouds::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const SIZE sz = src.Size();
    SetPercent(ctx.progress, 0, 5, 100, "Breeze...");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // A force-field level for the cover percentage; as dThreshold = iLevel / 255, it is where the
    // mix turns from sky to cloud.
    const int iLevel = GetAutoMidThresholdLevel(static_cast<int>(m_iAreaPcent), pFF, sz);

    CSky sky;
    sky.pClouds = this;
    // Frequencies and phases are drawn afresh on every Apply, so repeated runs give different
    // skies.
    sky.dFreqX = RandomReal(1.5, 4.0);
    sky.dFreqY = RandomReal(0.5, 40.0);
    sky.dPhaseX = RandomReal(-HALF_PI, HALF_PI);
    sky.dPhaseY = RandomReal(-HALF_PI, HALF_PI);
    sky.dBandWidth = 0.1;
    sky.dThreshold = iLevel / 255.0;

    SetPercent(ctx.progress, 0, 10, 100, "Wind...");
    std::vector<double> vRowFreq;
    try {
        // A failed allocation requests an abort, frees the force field and returns false.
        vRowFreq.resize(std::size_t(h));
    } catch (const std::bad_alloc&) {
        ZLog(LOG_PENDING, "Clouds: not enough memory for %d rows", h);
        if (ctx.progress) ctx.progress->RequestAbort();
        ReleaseForceFieldRam(pFF);
        return false;
    }
    // A preset may ask for any number of octaves; the terms live on the stack.
    sky.nSines = static_cast<int>(std::min(m_iNumSines, unsigned(MAX_SINES)));
    // Filled by RowTerms for each row and read by Pattern across it.
    double aShift[MAX_SINES];

    // First pass: the range of the pattern.
    double dMin = 20000000.0, dMax = -20000000.0;
    for (int y = 0; y < h && !ctx.AbortRequested(); ++y) {
        // Row frequencies are cached for the second pass, which recomputes RowTerms and Pattern
        // rather than storing w * h values.
        vRowFreq[y] = sky.RowFrequency(y, h);
        // Y is divided by the width, like X, so both axes share one scale.
        const double Y = static_cast<double>(y) / w;
        const double B = sky.RowTerms(Y, vRowFreq[y], aShift);
        for (int x = 0; x < w; ++x) {
            const double v = sky.Pattern(static_cast<double>(x) / w, B, aShift);
            if (v > dMax) dMax = v;
            if (v < dMin) dMin = v;
        }
        SetPercent(ctx.progress, 10, 40, y * 100 / h);
    }
    SetStatusText(ctx.progress, "clouds and sky and wind and ");

    // Second pass: sky, rim and cloud. A flat pattern (one pixel, say) counts
    // as its lowest value rather than dividing by nothing.
    const double dRange = dMax - dMin;
    for (int y = 0; y < h && !ctx.AbortRequested(); ++y) {
        // v is 1 on the top row and falls toward 1 / h at the bottom, blending the two sky
        // colours.
        const double v = 1.0 - static_cast<double>(y) / h;
        const COLORREF colSky = MixColours(v, m_colSkyTop, m_colSkyBot);
        const double Y = static_cast<double>(y) / w;
        const double B = sky.RowTerms(Y, vRowFreq[y], aShift);
        // The force field has one byte per source pixel, row by row at width w.
        const std::uint8_t* pV = pFF + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const double p = sky.Pattern(static_cast<double>(x) / w, B, aShift);
            const double n = dRange > 0.0 ? (p - dMin) / dRange : 0.0;
            const double i = pV[x] / 255.0;
            // The image weighs about twice as much as the pattern: 0.33 pattern against 0.67
            // image.
            const double m = sky.dPatternWeight * n + sky.dImageWeight * i;
            const COLORREF c = sky.Colour(m, colSky);
            // Each source pixel becomes an aa x aa block, with its bytes given blue first.
            PutBlock(dst, x, y, aa, GetBValue(c), GetGValue(c), GetRValue(c));
        }
        SetPercent(ctx.progress, 40, 95, y * 100 / h);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    ReleaseForceFieldRam(pFF);
    return !ctx.AbortRequested();
}
