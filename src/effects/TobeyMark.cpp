/*
 * Paints a mottled two-colour ground and then scatters clusters of calligraphic marks over it.
 * Apply builds a force field from the image and a flow field from that. It turns the field into a
 * density map oriented by whether the marks are lighter than the ground. It then picks a level so
 * the chosen percentage of pixels counts as dense and paints the ground block by block. Four kinds
 * of marks follow in a fixed order, each taking a fixed share of the cluster count, with three
 * marks per cluster. Meanders bend along the flow field. AutoChoose picks light-on-dark or
 * dark-on-light colours and sets the HSV selection.
 */
#include "TobeyMark.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The kinds table in Apply repeats these same four strings for its progress stages.
const char* const STATUS_TEXTS[] = {"Abstract signs...", "Small scratches...", "Zen calligraphy...",
                                    "Frenetic rhythm...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 253,
                          .pszDialogCaption = "Mark Tobey Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CTobeyMark::CTobeyMark() {
    SetTableDefaults();
}

const CFilterInfo& CTobeyMark::Info() const {
    return INFO;
}

void CTobeyMark::Describe(CParamTable& t) {
    t.Colour("m_colBkg1", m_colBkg1, RGB(200, 200, 200)).Caption("Background 1 Color");
    t.Colour("m_colBkg2", m_colBkg2, RGB(255, 255, 255)).Caption("Background 2 Color");
    t.Colour("m_colMarks", m_colMarks, RGB(0, 0, 0)).Caption("Marks Color");
    // The darkest share written densely: all or nothing would lose the photo.
    t.Int("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(1, 99);
    // Clusters of three marks; fewer than 50 leave a sparse doodle.
    t.Int("m_iNumMarks", m_iNumMarks, 1000).Caption("Number of Marks").UiRange(50, 5000);
}

void CTobeyMark::AutoChoose(CHsvSelection& hsv, SIZE) {
    if (RandomBool()) {
        // White writing on a dark ground.
        const double dHue = (RandomBool() ? 25.0 : 215.0) + RandomReal(-10, 10);
        m_colBkg1 =
            CHsvSelection(dHue < 0 ? dHue + 360 : dHue, RandomReal(0.3, 0.5), RandomReal(0.2, 0.35))
                .Colour();
        // The second ground colour is 1.4 times the first, so the mottle swings between a dark
        // colour and a lighter one.
        m_colBkg2 = ScaleColour(m_colBkg1, 1.4);
        m_colMarks = WobbleColor(RGB(235, 228, 210), 0.05);
    } else {
        // Ink on paper: a light cream or grey ground, marks near black or indigo.
        const int g = RandomInt(205, 240);
        // The cream ground drops green by 6 and blue by 22. For example, g 220 gives
        // (220,214,198).
        m_colBkg1 = RandomBool() ? RGB(g, g - 6, g - 22) : RGB(g, g, g);
        m_colBkg2 = ScaleColour(m_colBkg1, 1.08);
        m_colMarks = RandomBool() ? RGB(RandomInt(10, 35), RandomInt(10, 30), RandomInt(10, 35))
                                  : RGB(RandomInt(25, 45), RandomInt(25, 40), RandomInt(70, 100));
    }
    m_iAreaPcent = RandomInt(35, 70);
    m_iNumMarks = RandomInt(600, 2500);
    hsv.SetInvert(false);
    // Apply builds its field from this selection, so the choices here shape where the writing
    // gathers.
    hsv.SetSmooth(3);
}

bool CTobeyMark::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy;
    const std::size_t n = std::size_t(w) * h;
    SetPercent(ctx.progress, 0, 10, 0, "Abstract signs...");
    CFieldHold field;
    field.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!field.pFF) return false;
    const CFlowField flow(field.pFF, sz, 6);
    // Marks lighter than their ground gather in the lights, darker ones in
    // the shadows, so the photo stays the right way round in any colours.
    const COLORREF colGround = MixColours(0.5, m_colBkg1, m_colBkg2);
    // Marks the ground would hide leave no writing: they then write in black or white.
    const COLORREF colMarks = VisibleInk(m_colMarks, colGround);
    // Compares the inks actually used, after VisibleInk, not the raw setting.
    const bool bLightMarks = Luma(colMarks) > Luma(colGround);
    std::vector<std::uint8_t> vDense(n);
    for (std::size_t i = 0; i < n; ++i)
        vDense[i] = bLightMarks ? std::uint8_t(255 - field.pFF[i]) : field.pFF[i];
    // The percent is clamped to 1 to 99 here. place treats values at or below this level as dense.
    const int iLevel = LevelFromBottom(vDense.data(), n, std::clamp(m_iAreaPcent, 1, 99));

    // The mottled ground, lighter where the photo is light.
    const CValueNoise mottle(6, 6, 4);
    for (int y = 0; y < h; ++y) {
        // An abort while painting the ground returns at once, with the ground only partly painted.
        if (ctx.AbortRequested()) return false;
        for (int x = 0; x < w; ++x) {
            const double v = field.pFF[std::size_t(y) * w + x];
            const double fbm = 2 * mottle.At((x + 0.5) / w, (y + 0.5) / h) - 1;
            // For example, with no noise, v 255 gives t 0.65 and v 0 gives 0.35. The noise moves t
            // by up to 0.35 either way, clamped to 0 to 1.
            const double t = std::clamp(0.5 + 0.35 * fbm + 0.3 * (v / 255 - 0.5), 0.0, 1.0);
            const COLORREF c = MixColours(t, m_colBkg2, m_colBkg1);
            // Fills the level-sized block for this source pixel, in B,G,R byte order.
            PutBlock(dst, x, y, aa, GetBValue(c), GetGValue(c), GetRValue(c));
        }
    }

    const double D = Diagonal(dst.Size());
    // The cluster count is clamped to 50 to 20000.
    const int nClusters = std::clamp(m_iNumMarks, 50, 20000);
    // A point where the writing goes: dense in the chosen share, sparse elsewhere.
    auto place = [&](double& x, double& y) {
        int px = 0, py = 0;
        // Up to 30 tries: a dense pixel is always taken, any other with chance 0.12. After 30
        // misses the last pick is used anyway.
        for (int t = 0; t < 30; ++t) {
            px = RandomInt(0, w - 1), py = RandomInt(0, h - 1);
            const double dWeight = vDense[std::size_t(py) * w + px] <= iLevel ? 1.0 : 0.12;
            if (RandomReal(0, 1) < dWeight) break;
        }
        // The centre of the chosen pixel, in output coordinates.
        x = (px + 0.5) * aa, y = (py + 0.5) * aa;
    };
    // The ink of one mark: a little lighter or darker, one in four sunk into the ground.
    auto ink = [&](double x, double y) {
        COLORREF c = ScaleColour(colMarks, RandomReal(0.9, 1.1));
        if (RandomInt(0, 3) == 0) {
            const int xi = std::clamp(int(x / aa), 0, w - 1),
                      yi = std::clamp(int(y / aa), 0, h - 1);
            // Reads the painted ground at the top-left of the mark's block.
            const std::uint8_t* p = dst.Row(yi * aa) + std::size_t(xi) * aa * 3;
            c = MixColours(0.4, RGB(p[2], p[1], p[0]), c);
        }
        return c;
    };
    std::vector<gdi::CPointF> vPath;
    vPath.reserve(64);
    // The shares add up to 1, and the progress ranges run one after another from 10 to 100.
    struct {
        const char* pszText;
        int iLow, iHigh;
        double dShare;
    } const kinds[] = {{"Abstract signs...", 10, 35, 0.45},
                       {"Small scratches...", 35, 55, 0.30},
                       {"Zen calligraphy...", 55, 70, 0.05},
                       {"Frenetic rhythm...", 70, 100, 0.20}};
    for (int iKind = 0; iKind < 4; ++iKind) {
        const auto& kind = kinds[iKind];
        SetPercent(ctx.progress, kind.iLow, kind.iHigh, 0, kind.pszText);
        // For example, 1000 clusters give 450 signs, 300 scratch groups, 50 strokes and 200
        // meanders, with at least one of each kind.
        const int nKind = std::max(1, int(std::lround(nClusters * kind.dShare)));
        for (int i = 0; i < nKind; ++i) {
            // Checks every 32 clusters. After an abort, each later kind breaks at its first
            // cluster, since i 0 passes this test.
            if ((i & 31) == 0) {
                if (ctx.AbortRequested()) break;
                SetPercent(ctx.progress, kind.iLow, kind.iHigh, int(100LL * i / nKind));
            }
            // Clusters of three marks of one kind, so the writing clumps.
            double x0, y0;
            place(x0, y0);
            for (int k = 0; k < 3; ++k) {
                double x = x0, y = y0;
                if (k > 0)
                    x += RandomReal(-1.5, 1.5) / 100 * D, y += RandomReal(-1.5, 1.5) / 100 * D;
                const COLORREF col = ink(x, y);
                double a = RandomReal(0, TWO_PI);
                vPath.clear();
                vPath.push_back({x, y});
                switch (iKind) {
                case 0: { // a sign: a few sharply turning segments
                    const int nSeg = RandomInt(3, 5);
                    for (int j = 0; j < nSeg; ++j) {
                        const double l = RandomReal(0.5, 1.2) / 100 * D;
                        x += std::cos(a) * l, y += std::sin(a) * l;
                        vPath.push_back({x, y});
                        // Turns 60 to 150 degrees left or right, which gives the sharp corners.
                        a += DegToRad(RandomReal(60, 150)) * (RandomBool() ? 1 : -1);
                    }
                    PaintPolyline(dst, vPath.data(), int(vPath.size()),
                                  std::max<double>(aa, 0.0015 * D), col, nullptr);
                    break;
                }
                case 1: // three scratches
                    for (int j = 0; j < 3; ++j) {
                        const double l = RandomReal(0.3, 0.8) / 100 * D;
                        const double b = RandomReal(0, TWO_PI);
                        const double sx = x + RandomReal(-0.3, 0.3) / 100 * D;
                        const double sy = y + RandomReal(-0.3, 0.3) / 100 * D;
                        const gdi::CPointF seg[2] = {{sx, sy},
                                                     {sx + std::cos(b) * l, sy + std::sin(b) * l}};
                        PaintPolyline(dst, seg, 2, std::max<double>(aa, 0.0008 * D), col, nullptr);
                    }
                    break;
                case 2: { // a brush stroke, a black comma
                    const double l = RandomReal(2, 5) / 100 * D;
                    // The sideways offset bend*4t(1-t) is 0 at both ends and reaches bend at t
                    // 0.5, which bows the stroke.
                    const double bend = RandomReal(-0.3, 0.3) * l;
                    for (int j = 1; j <= 6; ++j) {
                        const double t = j / 6.0, off = bend * 4 * t * (1 - t);
                        vPath.push_back({x + std::cos(a) * l * t - std::sin(a) * off,
                                         y + std::sin(a) * l * t + std::cos(a) * off});
                    }
                    const double r = std::max<double>(aa, 0.0035 * D);
                    // The stroke tapers from radius r to 0.15r.
                    PaintTaperedStroke(dst, vPath, r, 0.15 * r, col, nullptr);
                    break;
                }
                default: { // a restless meander that follows the contours
                    const double l = RandomReal(8, 20) / 100 * D;
                    const double dStep = std::max(1.0, 0.005 * D);
                    // For example, a diagonal of 2000 gives lengths of 160 to 400 in steps of 10,
                    // so 16 to 40 points.
                    for (double s = 0; s < l; s += dStep) {
                        const double sx = x / aa, sy = y / aa;
                        // The flow is read in source coordinates. A contour angle points two ways,
                        // so it is flipped by PI when it faces against the current heading.
                        if (flow.Strength(sx, sy) > 0.3) {
                            double f = flow.Angle(sx, sy);
                            if (std::cos(f - a) < 0) f += PI;
                            a = f;
                        }
                        // A random turn of up to 35 degrees at every step keeps the line restless,
                        // even where it follows the flow.
                        a += DegToRad(RandomReal(-35, 35));
                        x += std::cos(a) * dStep, y += std::sin(a) * dStep;
                        vPath.push_back({x, y});
                    }
                    // One pass of corner cutting smooths the jagged steps before painting.
                    Chaikin(vPath, 1);
                    PaintPolyline(dst, vPath.data(), int(vPath.size()),
                                  std::max<double>(aa, 0.0012 * D), col, nullptr);
                    break;
                }
                }
            }
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
