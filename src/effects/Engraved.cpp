#include "Engraved.h"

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

const char* const STATUS_TEXTS[] = {"Engrave...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 324,
                          .pszDialogCaption = "Engraved Effect",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 0};

} // namespace

CEngraved::CEngraved() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CEngraved::Info() const {
    return INFO;
}

void CEngraved::Describe(CParamTable& t) {
    t.Real("m_SpacingPcent", m_SpacingPcent, 2.125).Limits(0.25, 4).Caption("Spacing %");
    t.Real("m_WidthPcent", m_WidthPcent, 0.55).Limits(0.1, 1).Caption("Width %");
    t.Real("m_AmpPcent", m_AmpPcent, 2.5).Limits(0, 5).Caption("Amp %");
    t.Real("m_ExtraPcent", m_ExtraPcent, 0.0).Limits(-5, 5).Caption("Extra %");
    t.Real("m_ThreshPcent", m_ThreshPcent, 52.5).Limits(5, 100).Caption("Thresh %");
    t.Real("m_Freq", m_Freq, 25.0).Limits(0, 50).Caption("Freq");
    t.Colour("m_colPaper", m_colPaper, RGB(255, 255, 255)).Caption("Paper Color");
    t.Colour("m_colPen", m_colPen, RGB(0, 0, 0)).Caption("Pen Color");
}

void CEngraved::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_SpacingPcent = RandomReal(0.6, 2.5);
    m_WidthPcent = std::min(1.0, m_SpacingPcent * RandomReal(0.45, 0.9));
    m_AmpPcent = RandomReal(0, 3);
    m_ExtraPcent = RandomBool() ? 0.0 : RandomReal(-3, 3);
    m_ThreshPcent = RandomReal(60, 100);
    m_Freq = RandomReal(0, 40);
    if (RandomInt(0, 99) < 70) {
        // Cream paper with a printer's ink: blue-black, banknote green, sepia or red.
        static const COLORREF INKS[] = {RGB(20, 25, 45), RGB(30, 80, 50), RGB(80, 45, 25),
                                        RGB(150, 30, 30)};
        m_colPaper = RGB(245, 238, 220);
        m_colPen = INKS[RandomInt(0, 3)];
    } else {
        // A dark ink on a pale paper of a contrasting hue: a dark paper
        // would drown the ink's swell.
        m_colPen = ScaleColour(RandomColour(), 0.5);
        m_colPaper = MixColours(0.55, RGB(255, 255, 255), ContrastColour(m_colPen));
    }
    hsv.SetInvert(false);
    hsv.SetSmooth(2);
}

bool CEngraved::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 0, "Engrave...");
    // An ink the paper hides would leave a blank sheet: it then prints in
    // black or white, whichever stands out.
    const COLORREF colPaper = m_colPaper;
    const COLORREF colPen = VisibleInk(m_colPen, colPaper);
    dst.GetDC()->FillSolidRect(0, 0, W, H, colPaper);
    ctx.psOp.FillRect(POINT{0, 0}, POINT{W, H}, colPaper);
    ctx.psOp.SetRGBColor(colPen);
    std::vector<float> vField;
    {
        CFieldHold field;
        field.pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
        if (!field.pFF) return false;
        // Stretched so that pale or dark photos still engrave in full range.
        const std::size_t n = std::size_t(sz.cx) * sz.cy;
        std::uint8_t tone[256];
        ToneStretchTable(field.pFF, n, tone);
        vField.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            vField[i] = tone[field.pFF[i]];
    }
    BoxBlur(vField.data(), sz, 1, 1, 1);
    // Dark ink swells in the shadows, light ink in the lights.
    const bool bLightInk = Luma(colPen) > Luma(colPaper);

    const double D = Diagonal(dst.Size());
    const double s = std::max(3.0 * aa, m_SpacingPcent / 100 * D);
    // Lines thinner than a pixel of the original would vanish on small pictures.
    const double wm = std::min(std::max(m_WidthPcent / 100 * D, 1.0 * aa), 0.95 * s);
    const double E = m_ExtraPcent / 100 * D;
    const double T = std::max(1.0, m_ThreshPcent / 100 * 255);
    const double phi = RandomReal(0, TWO_PI);
    const double k = TWO_PI * m_Freq / W;
    // Engraved lines wave gently: the steepest slope A k eases towards 0.8
    // however high amplitude and frequency go, still growing with both.
    const double A0 = m_AmpPcent / 100 * D, dSlope = A0 * k / 0.8;
    const double A = A0 / std::sqrt(1 + dSlope * dSlope);
    const std::uint8_t pen[3] = {GetBValue(colPen), GetGValue(colPen), GetRValue(colPen)};

    // Per column of one line: centre and half width.
    std::vector<float> vCentre(static_cast<std::size_t>(W)), vHalf(static_cast<std::size_t>(W));
    std::vector<POINT> vPoly;
    const int jFirst = -1, jLast = int(H / s) + 1;
    // One line along the wave through y0 (phase ps): a main line swells from
    // the threshold down, an interline between two main lines only in the
    // deep shadows, where the engraver cuts finer lines between the others.
    auto engrave = [&](double y0, double ps, bool bInter) {
        for (int X = 0; X < W; ++X) {
            const double yw = y0 + A * std::sin(k * X + phi + ps);
            // The tone under the waved line, so the wave carries the picture along.
            const double v =
                MapBilinear(vField.data(), sz, 1, 0, (X + 0.5) / aa - 0.5, yw / aa - 0.5);
            const double dark = bLightInk ? v : 255 - v;
            double depth = 1 - (255 - dark) / T;
            double dScale = 1.0;
            if (bInter) depth = (depth - 0.55) / 0.45, dScale = 0.7;
            vCentre[std::size_t(X)] = float(yw + E * (2 * v / 255 - 1));
            vHalf[std::size_t(X)] =
                depth > 0 ? float(dScale * wm / 2 * std::pow(std::min(depth, 1.0), 0.8)) : 0.0f;
        }
        // Ink each column with its end pixels covered in part, so the swell
        // is smooth even at level 1.
        for (int X = 0; X < W; ++X) {
            const double hw = vHalf[std::size_t(X)];
            if (hw < 0.05) continue;
            const double top = vCentre[std::size_t(X)] - hw, bot = vCentre[std::size_t(X)] + hw;
            const int y0p = std::max(0, int(std::floor(top))),
                      y1p = std::min(H - 1, int(std::floor(bot)));
            for (int y = y0p; y <= y1p; ++y) {
                const double c = std::min<double>(y + 1, bot) - std::max<double>(y, top);
                if (c <= 0) continue;
                std::uint8_t* p = dst.Row(y) + std::size_t(X) * 3;
                const int a = int(std::min(1.0, c) * 255 + 0.5);
                BlendPixel(p, pen[0], pen[1], pen[2], a, EBlend::Over);
            }
        }
        if (!ctx.psOp.IsOpen()) return;
        // The vector twin: one polygon per run of inked columns.
        for (int X = 0; X < W;) {
            if (vHalf[std::size_t(X)] < 0.35) {
                ++X;
                continue;
            }
            int X1 = X;
            while (X1 + 1 < W && vHalf[std::size_t(X1) + 1] >= 0.35)
                ++X1;
            vPoly.clear();
            auto edge = [&](int x, double dSign) {
                vPoly.push_back({x, static_cast<std::int32_t>(std::lround(
                                        vCentre[std::size_t(x)] + dSign * vHalf[std::size_t(x)]))});
            };
            for (int x = X; x < X1; x += aa)
                edge(x, -1);
            edge(X1, -1);
            edge(X1, 1);
            for (int x = X1 - (X1 - X) % aa; x > X; x -= aa)
                edge(x, 1);
            edge(X, 1);
            ctx.psOp.FillPolygon(vPoly.data(), int(vPoly.size()));
            X = X1 + 1;
        }
    };
    for (int j = jFirst; j <= jLast; ++j) {
        if (ctx.AbortRequested()) break;
        SetPercent(ctx.progress, 5, 100, (j - jFirst) * 100 / (jLast - jFirst + 1));
        engrave((j + 0.5) * s, 0.15 * j, false);
        engrave((j + 1) * s, 0.15 * j + 0.075, true);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
