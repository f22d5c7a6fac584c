/*
 * Darkens and tints the photo, then grows branching lightning bolts from points on a circle given
 * by the effect source. Each bolt bends toward brighter parts of the blurred force field. Every
 * bolt is refined by seven rounds of midpoint displacement, which may queue branches; each
 * finished path goes into a glow layer and is saved in vAll with its generation. Only after all
 * bolts are grown is the glow composited over the darkened picture and the tapered cores painted
 * on top, so the cores are never covered. Nothing is written to the vector output.
 */
#include "Lightning.h"

#include "EffectHelpers.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Lightening...", "...crackling...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// The bolts start from the centre.
CEffectSource CentralSource() {
    CEffectSource src;
    src.m_RadiusPcent = 0.0;
    return src;
}

const CFilterInfo INFO = {.iDialogId = 310,
                          .pszDialogCaption = "Lightning Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .pszSeedButton = "Randomise",
                          .nSeedEntries = 8,
                          .eMixRule = EMixRule::None};

} // namespace

CLightning::CLightning() {
    SetTableDefaults();
}

const CFilterInfo& CLightning::Info() const {
    return INFO;
}

void CLightning::Describe(CParamTable& t) {
    // The source group registers its parameters with a radius of 0 as default.
    m_EffSrc.Describe(t, CentralSource());
    t.Int("m_iNumSources", m_iNumSources, 10).Caption("Number of Bolts").UiRange(1, 100);
    t.Colour("m_Color", m_Color, RGB(100, 120, 255)).Caption("Color");
    t.Real("m_LengthPcent", m_LengthPcent, 20.0).Caption("Length %").UiRange(2, 100);
    t.Real("m_WidthPcent", m_WidthPcent, 0.5).Caption("Width %").UiRange(0.05, 4);
}

void CLightning::AutoChoose(CHsvSelection& hsv, SIZE) {
    // About 35% of runs strike from the circle's centre point.
    m_EffSrc.m_RadiusPcent = RandomReal(0, 1) < 0.35 ? 0.0 : RandomReal(5, 40);
    m_EffSrc.m_DegsAngle = RandomReal(0, 360);
    m_EffSrc.m_Posx = RandomReal(-0.7, 0.7);
    m_EffSrc.m_Posy = RandomReal(-0.7, 0.7);
    m_EffSrc.m_eSrcGeom = 0;
    m_iNumSources = RandomInt(3, 24);
    // One run in five may take any hue; the rest take a hue from 190 to 290.
    const double dHue = RandomInt(1, 5) == 1 ? RandomReal(0, 360) : RandomReal(190, 290);
    m_Color = CHsvSelection(dHue, RandomReal(0.4, 0.9), 1).Colour();
    m_LengthPcent = RandomReal(15, 50);
    m_WidthPcent = RandomReal(0.15, 0.8);
    hsv.SetSmooth(3);
}

namespace {

// One bolt or branch waiting to be drawn.
struct CBolt {
    gdi::CPointF a, b;
    int iGen;
};

} // namespace

bool CLightning::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    // w and h are the original's size; W and H are the output's, aa times larger.
    const int w = src.Width(), h = src.Height(), W = dst.Width(), H = dst.Height();
    // The night: the photo darkened and tinted toward the bolts' colour, so
    // they show on a bright picture too.
    SetPercent(ctx.progress, 0, 20, 0, "Lightening...");
    const COLORREF colTint = ScaleColour(m_Color, 0.5);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            // The photo is scaled down to 28% and then mixed with the half-strength tint.
            const COLORREF c = MixColours(0.2, colTint, ScaleColour(RGB(p[2], p[1], p[0]), 0.28));
            PutBlock(dst, x, y, aa, GetBValue(c), GetGValue(c), GetRValue(c));
        }
        // Abort is checked every 64 rows.
        if (y % 64 == 63 && ctx.AbortRequested()) return false;
    }
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    std::vector<float> vField(pFF, pFF + std::size_t(w) * h);
    ReleaseForceFieldRam(pFF);
    BoxBlur(vField.data(), src.Size(), 1, 2, 3);
    auto field = [&](const gdi::CPointF& q) {
        // Takes an output-scale point, converts it to the original's pixels and subtracts 0.5 to
        // sample between pixel centres.
        return MapBilinear(vField.data(), src.Size(), 1, 0, q.x / aa - 0.5, q.y / aa - 0.5);
    };
    SetPercent(ctx.progress, 0, 20, 100);

    // Only the circle is a source shape; its centre is where radius 0 puts it.
    CEffectSource source = m_EffSrc;
    // The geometry is forced to the circle whatever is stored, and the radius is clamped.
    source.m_eSrcGeom = 0;
    source.m_RadiusPcent = std::clamp(source.m_RadiusPcent, 0.0, 100.0);
    CEffectSource centre = source;
    centre.m_RadiusPcent = 0;
    // The same source with radius 0 gives the centre C that bolts point away from.
    const CRealPoint C = centre.GetSourcePoint(0, src.Size());
    const int N = std::clamp(m_iNumSources, 1, 100);
    // Reach and core width are percentages of the output diagonal, since the bolts are built at
    // output scale.
    const double dReach = PercentOfDiagonal(std::clamp(m_LengthPcent, 2.0, 100.0), dst.Size());
    const double dCore = PercentOfDiagonal(std::clamp(m_WidthPcent, 0.05, 4.0), dst.Size());
    const COLORREF colCore = MixColours(0.75, RGB(255, 255, 255), m_Color);

    SetStatusText(ctx.progress, "...crackling...");
    CGlowLayer glow(dst.Size());
    std::vector<CBolt> vQueue;
    std::vector<gdi::CPointF> vPath, vNext, vGlow;
    // The paths of every bolt, drawn as cores once the glow lies under them.
    std::vector<gdi::CPointF> vAll;
    std::vector<std::pair<std::size_t, int>> vPaths; // end index in vAll, generation
    for (int i = 0; i < N; ++i) {
        // Spreads the sources evenly round the circle, each jittered by up to 0.6 of a spacing.
        // Example: N = 10 and i = 3 gives t in 0.30..0.36.
        const double t = (i + RandomReal(0, 0.6)) / N;
        const CRealPoint s = source.GetSourcePoint(t, src.Size());
        const gdi::CPointF S{s.x * aa, s.y * aa};
        double dDir = std::atan2(s.y - C.y, s.x - C.x);
        // With radius 0 every source lies on C, so the direction comes from t instead.
        if (std::hypot(s.x - C.x, s.y - C.y) < 1e-6) dDir = TWO_PI * t + RandomReal(-0.3, 0.3);
        // A source off the picture strikes into it, not away from it.
        if (S.x < 0 || S.y < 0 || S.x > W || S.y > H)
            dDir = std::atan2(H / 2.0 - S.y, W / 2.0 - S.x);
        const double dLen = dReach * RandomReal(0.7, 1.1);
        gdi::CPointF E{S.x + std::cos(dDir) * dLen, S.y + std::sin(dDir) * dLen};
        // The bolt seeks a bright ridge near its end.
        gdi::CPointF best = E;
        float fBest = -1;
        // Nine samples within 10% of the length around E. fBest starts at -1, so the first sample
        // is always taken.
        for (int k = 0; k < 9; ++k) {
            const gdi::CPointF q{E.x + RandomReal(-0.1, 0.1) * dLen,
                                 E.y + RandomReal(-0.1, 0.1) * dLen};
            const float f = field(q);
            if (f > fBest) fBest = f, best = q;
        }
        vQueue.clear();
        vQueue.push_back({S, best, 0});
        // Branches are pushed while this loop runs, so it indexes instead of iterating. The bolt
        // is copied out because a push may reallocate the queue.
        for (std::size_t q = 0; q < vQueue.size(); ++q) {
            const CBolt bolt = vQueue[q];
            vPath = {bolt.a, bolt.b};
            const double dTotal = std::hypot(bolt.b.x - bolt.a.x, bolt.b.y - bolt.a.y);
            // Midpoint displacement: each new midpoint leans to the brighter
            // side most of the time, so bolts follow the ridges.
            for (int iLevel = 0; iLevel < 7; ++iLevel) {
                vNext.clear();
                for (std::size_t k = 0; k + 1 < vPath.size(); ++k) {
                    const gdi::CPointF a = vPath[k], b = vPath[k + 1];
                    const double dx = b.x - a.x, dy = b.y - a.y, d = std::hypot(dx, dy);
                    const double dOff = RandomReal(0.05, 0.22) * d;
                    const gdi::CPointF m{(a.x + b.x) / 2, (a.y + b.y) / 2};
                    // A zero-length segment gets a zero normal, so its midpoint is not displaced.
                    const double nx = d > 0 ? -dy / d : 0, ny = d > 0 ? dx / d : 0;
                    const gdi::CPointF m1{m.x + nx * dOff, m.y + ny * dOff};
                    const gdi::CPointF m2{m.x - nx * dOff, m.y - ny * dOff};
                    const bool bFirstBrighter = field(m1) >= field(m2);
                    const bool bBright = RandomReal(0, 1) < 0.7;
                    // 70% of the time the midpoint goes to the brighter side, otherwise to the
                    // darker one.
                    const gdi::CPointF mid = bFirstBrighter == bBright ? m1 : m2;
                    vNext.push_back(a);
                    vNext.push_back(mid);
                    // Branching happens only in the first four rounds and below generation 3. The
                    // chance is 0.25, 0.125 or 0.0625 by generation, so generation 3 is the
                    // deepest.
                    if (iLevel < 4 && bolt.iGen < 3 &&
                        RandomReal(0, 1) < 0.25 / double(1 << bolt.iGen)) {
                        // Estimates how much of the parent lies beyond this segment. Example: 5
                        // points (4 segments) and k = 1 give 1 - 1.5/4 = 0.625 of dTotal.
                        const double dLeft = dTotal * (1 - (k + 0.5) / double(vPath.size() - 1));
                        const double dTurn = DegToRad(RandomReal(20, 45)) * (RandomBool() ? 1 : -1);
                        const double dAng = std::atan2(dy, dx) + dTurn;
                        const double dBranch = RandomReal(0.3, 0.6) * dLeft;
                        vQueue.push_back(
                            {mid,
                             {mid.x + std::cos(dAng) * dBranch, mid.y + std::sin(dAng) * dBranch},
                             bolt.iGen + 1});
                    }
                }
                // The loop pushes only each segment's start, so the final endpoint is added here.
                vNext.push_back(vPath.back());
                std::swap(vPath, vNext);
            }
            // Each generation is 0.7 times as wide, never below aa. Example: generation 2 is 0.49
            // of dCore.
            const double dWidth = std::max(double(aa), dCore * std::pow(0.7, bolt.iGen));
            // The halo is blurred anyway: points a sixth of its width apart
            // spare the wide capsules from painting each other over.
            vGlow.clear();
            for (const gdi::CPointF& pt : vPath)
                if (vGlow.empty() || &pt == &vPath.back() ||
                    std::hypot(pt.x - vGlow.back().x, pt.y - vGlow.back().y) >= dWidth)
                    vGlow.push_back(pt);
            // The halo is six widths wide, with strength 255, 153, 91 and 55 for generations 0 to
            // 3.
            glow.AddStroke(vGlow, 6 * dWidth, int(255 * std::pow(0.6, bolt.iGen)));
            vAll.insert(vAll.end(), vPath.begin(), vPath.end());
            // Records where this path ends in vAll, so the core loop can slice the paths back out.
            vPaths.push_back({vAll.size(), bolt.iGen});
        }
        // Abort is checked once per source bolt, including all its branches.
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 20, 90, (i + 1) * 100 / N);
    }
    const int iRadius = std::max(1, int(PercentOfDiagonal(1.5, dst.Size())));
    glow.Composite(
        dst, [&](int, int) { return m_Color; }, iRadius);
    // White-hot cores over the glow, tapering to their tips.
    std::size_t uStart = 0;
    for (const auto& [uEnd, iGen] : vPaths) {
        const double dWidth = std::max(double(aa), dCore * std::pow(0.7, iGen));
        // Each core tapers from its width to 30% of it at the tip.
        PaintTaperedStroke(dst, vAll.data() + uStart, int(uEnd - uStart), dWidth, 0.3 * dWidth,
                           colCore, nullptr);
        uStart = uEnd;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
