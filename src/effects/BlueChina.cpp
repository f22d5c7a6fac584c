/*
 * Draws the photo as blue-and-white china: a pale, crazed glaze with the picture engraved on it in
 * one ink colour. Apply turns the force field into a tone-stretched float map and builds helper
 * maps for the crazing, the line waver and, for contour hatching, a blurred map and its gradient.
 * A single pass over the output then paints the glaze for each pixel. Using CPlateShape distances,
 * it leaves pixels outside the plate bare, puts a lattice in the border band and fills the inside
 * with a wash and hatch lines. When a frame is chosen, DrawShapeFrame and a second pass add the
 * rim lines and scallops.
 */
#include "BlueChina.h"

#include "Cells.h"
#include "EffectHelpers.h"
#include "Frames.h"
#include "Paper.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Index order must match the HATCH_ constants below.
const char* const HATCH_LABELS[] = {"Diagonal", "Cross-hatch", "Horizontal", "Contour", nullptr};

const char* const STATUS_TEXTS[] = {"Digging the clay...",
                                    "Forming the plate....",
                                    "Delicately drawing....",
                                    "Delicacy....",
                                    "Framing....",
                                    "Framed....",
                                    "Fromed....",
                                    nullptr};
// Apply uses Diagonaling itself; the frame texts are handed to DrawShapeFrame through TEXTS.
const char* const STAGE_TEXTS[] = {"Diagonaling....",  "Rectangoling....", "Ellipsing....",
                                   "Octagonaling....", "Transing....",     nullptr};

const CFilterInfo INFO = {.iDialogId = 238,
                          .pszDialogCaption = "Blue China Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iSmoothing = 1,
                          .iInitialUseCount = 0,
                          // A plate blended with the colour photo stops being china.
                          .eMixRule = EMixRule::None};

} // namespace

CBlueChina::CBlueChina() {
    SetTableDefaults();
}

const CFilterInfo& CBlueChina::Info() const {
    return INFO;
}

void CBlueChina::Describe(CParamTable& t) {
    // In percent of the diagonal; Apply clamps it to 0.05 to 2 and also caps it so the border fits
    // a tenth of the shorter side.
    t.Real("m_FrameWidthPcent", m_FrameWidthPcent, 0.25).Caption("Frame Width %").UiRange(0, 1);
    // The field level, as a fraction, that maps to mid tone; Apply clamps it to 0.2 to 0.8.
    t.Real("m_CenterLevel", m_CenterLevel, 0.5).Limits(0.2, 0.8).Caption("Center Level");
    t.Enum("m_eFrameGeom", m_eFrameGeom, 0).Caption("Frame Shape").Labels(FRAME_TYPE_LABELS);
    t.Enum("m_eHatchGeom", m_eHatchGeom, 0).Caption("Hatch Shape").Labels(HATCH_LABELS);
    t.Colour("m_colWhite", m_colWhite, RGB(240, 240, 255)).Caption("White Color");
    t.Colour("m_colBlue", m_colBlue, RGB(100, 100, 255)).Caption("Blue Color");
}

void CBlueChina::AutoChoose(CHsvSelection& hsv, SIZE) {
    m_FrameWidthPcent = RandomReal(0.1, 0.45);
    m_CenterLevel = RandomReal(0.3, 0.7);
    m_eFrameGeom = RandomInt(0, 3);
    m_eHatchGeom = RandomInt(0, 3);
    m_colWhite = WobbleColor(RGB(242, 242, 250), 0.03);
    // Three runs in four use the classic cobalt.
    if (RandomReal(0, 1) < 0.75) {
        m_colBlue = WobbleColor(RGB(28, 48, 150), 0.08);
    } else {
        // The other transfer-ware inks: pink, green, brown, black.
        static constexpr COLORREF INKS[4] = {RGB(180, 60, 90), RGB(40, 110, 70), RGB(110, 60, 30),
                                             RGB(30, 30, 40)};
        m_colBlue = INKS[RandomInt(0, 3)];
    }
    hsv.SetSmooth(RandomInt(1, 3));
    hsv.SetInvert(false);
}

namespace {

enum { HATCH_DIAGONAL = 0, HATCH_CROSS = 1, HATCH_HORIZONTAL = 2, HATCH_CONTOUR = 3 };

// Where a pixel lies against the plate's outline: d, its distance inside the
// shape set in by the margin (negative outside), and t, a position along the
// nearest side, for the scallops.
class CPlateShape {
public:
    // For the octagon, each of the 8 sides is stored as a unit inward normal and an offset, so n·p
    // minus c is the signed distance from that side.
    CPlateShape(int eShape, int W, int H, double dInset) : m_eShape(eShape), m_W(W), m_H(H) {
        if (eShape == FRAME_OCTAGON) {
            POINT a[8];
            FrameOctagon(W, H, int(dInset), a);
            for (int i = 0; i < 8; ++i) {
                const POINT p = a[i], q = a[(i + 1) % 8];
                // The floor keeps two coincident corners from dividing by zero.
                const double len = std::max(1e-9, std::hypot(double(q.x - p.x), double(q.y - p.y)));
                // Inward normal of a clockwise-on-screen outline.
                m_nx[i] = -(q.y - p.y) / len, m_ny[i] = (q.x - p.x) / len;
                m_c[i] = m_nx[i] * p.x + m_ny[i] * p.y;
                m_tx[i] = (q.x - p.x) / len, m_ty[i] = (q.y - p.y) / len;
            }
        }
        m_dInset = dInset;
        // The ellipse semi-axes are the half sizes less the inset, kept at least 1.
        m_a = std::max(1.0, W / 2.0 - dInset), m_b = std::max(1.0, H / 2.0 - dInset);
    }
    // t is worked out only when asked for.
    void At(double x, double y, double& d, double* pT = nullptr) const {
        switch (m_eShape) {
        case FRAME_OCTAGON: {
            d = 1e30;
            int iSide = 0;
            for (int i = 0; i < 8; ++i) {
                const double e = m_nx[i] * x + m_ny[i] * y - m_c[i];
                if (e < d) d = e, iSide = i;
            }
            if (pT) *pT = m_tx[iSide] * x + m_ty[iSide] * y;
            return;
        }
        case FRAME_ELLIPSE: {
            const double ex = (x - m_W / 2.0) / m_a, ey = (y - m_H / 2.0) / m_b;
            const double rho = std::hypot(ex, ey);
            const double r = std::hypot(x - m_W / 2.0, y - m_H / 2.0);
            d = rho > 1e-9 ? r / rho * (1 - rho) : std::min(m_a, m_b);
            // The angle times the mean semi-axis approximates arc length, so scallops space
            // evenly.
            if (pT) *pT = std::atan2(ey, ex) * (m_a + m_b) / 2;
            return;
        }
        default: {
            const double dl = x - m_dInset, dr = m_W - m_dInset - x;
            const double dt = y - m_dInset, db = m_H - m_dInset - y;
            const double dx = std::min(dl, dr), dy = std::min(dt, db);
            d = std::min(dx, dy);
            if (pT) *pT = dx < dy ? y : x;
            return;
        }
        }
    }

private:
    int m_eShape, m_W, m_H;
    double m_dInset = 0, m_a = 1, m_b = 1;
    double m_nx[8] = {}, m_ny[8] = {}, m_c[8] = {}, m_tx[8] = {}, m_ty[8] = {};
};

// How much of a pixel a band of half width hw at distance dist covers.
inline double Cover(double dist, double hw) {
    // Full cover inside the band, none past it by half a pixel, linear between. With hw 1, dist 1
    // gives 0.5 and dist 1.5 gives 0.
    return std::clamp(hw - dist + 0.5, 0.0, 1.0);
}

// Moves each channel a fraction a of the way to the ink; a of zero or less leaves the pixel
// unchanged.
inline void Ink(std::uint8_t* p, COLORREF col, double a) {
    if (a <= 0) return;
    p[0] = std::uint8_t(p[0] + (GetBValue(col) - p[0]) * a + 0.5);
    p[1] = std::uint8_t(p[1] + (GetGValue(col) - p[1]) * a + 0.5);
    p[2] = std::uint8_t(p[2] + (GetRValue(col) - p[2]) * a + 0.5);
}

} // namespace

bool CBlueChina::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();
    const int aa = ctx.GetAALevel();
    const SIZE sz{w, h};
    SetPercent(ctx.progress, 0, 5, 0, "Digging the clay...");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // Tones spread so that the centre level means the same on a night shot
    // as on a snowfield.
    std::uint8_t aStretch[256];
    // The table maps each field byte to its stretched tone, applied to every pixel of vV.
    ToneStretchTable(pFF, std::size_t(w) * h, aStretch);
    std::vector<float> vV(std::size_t(w) * h);
    for (std::size_t i = 0; i < vV.size(); ++i)
        vV[i] = aStretch[pFF[i]];
    // The field is freed as soon as its stretched copy exists; everything after reads vV.
    ReleaseForceFieldRam(pFF);

    // The glaze: crazed in fine cells whose seams darken a little.
    SetPercent(ctx.progress, 5, 15, 0, "Forming the plate....");
    const double dDiag = Diagonal(sz);
    std::vector<float> vCraze(vV.size());
    {
        // Cells are 2.5% of the diagonal, at least 2 pixels. On a seam, edge 0 gives Cover 0.5, so
        // the glaze dims by 2.5%, and half a pixel away it is untouched.
        const CJitterCells cells(sz, std::max(2.0, 0.025 * dDiag), 0.9);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                vCraze[std::size_t(y) * w + x] =
                    float(0.05 * Cover(cells.Nearest(x + 0.5, y + 0.5).edge, 0.0));
    }
    // The hatching wavers a little, differently on every seed.
    const CValueNoise waver(std::max(1, int(w / (0.03 * dDiag))),
                            std::max(1, int(h / (0.03 * dDiag))), 2);
    std::vector<float> vJitter(vV.size()), vBlur, vGrad;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            vJitter[std::size_t(y) * w + x] = float(2 * waver.At((x + 0.5) / w, (y + 0.5) / h) - 1);
    const int eHatch = std::clamp(m_eHatchGeom, 0, 3);
    if (eHatch == HATCH_CONTOUR) {
        // Lines of equal brightness: a smoothed map and how steeply it climbs.
        vBlur = vV;
        BoxBlur(vBlur.data(), sz, 1, std::max(1, int(0.004 * dDiag)), 2);
        vGrad.resize(vBlur.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto at = [&](int xx, int yy) {
                    return vBlur[std::size_t(std::clamp(yy, 0, h - 1)) * w +
                                 std::clamp(xx, 0, w - 1)];
                };
                // Half the central differences give the gradient size, with edge pixels reading
                // their clamped neighbours.
                vGrad[std::size_t(y) * w + x] =
                    0.5f * std::hypot(at(x + 1, y) - at(x - 1, y), at(x, y + 1) - at(x, y - 1));
            }
    }
    if (ctx.AbortRequested()) return false;

    // The picture in cobalt: a wash for the tones, engraved lines over it.
    SetPercent(ctx.progress, 15, 40, 100, "Delicately drawing....");
    const double dCentre = std::clamp(m_CenterLevel, 0.2, 0.8);
    const double dUnit = PercentOfDiagonal(1, dst.Size());
    // The line period s is at least 3 output pixels per source pixel, else 0.55% of the diagonal.
    const double s = std::max(3.0 * aa, 0.55 * dUnit);
    // The border (margin and band, 24 line widths) keeps to a tenth of the
    // shorter side, so a long narrow picture still shows its picture.
    const double r = std::max(double(aa), std::min(std::clamp(m_FrameWidthPcent, 0.05, 2.0) * dUnit,
                                                   0.1 * std::min(W, H) / 24));
    // Without a frame, d below stays 1e30, so no band is drawn and the whole picture is hatched.
    const bool bFrame = m_eFrameGeom >= FRAME_RECTANGLE && m_eFrameGeom < FRAME_NONE;
    const double dMargin = 8 * r, dBand = 16 * r;
    const CPlateShape plate(bFrame ? m_eFrameGeom : FRAME_RECTANGLE, W, H, dMargin);
    const double dLattice = 4 * r;
    const COLORREF colBlue = m_colBlue, colWhite = m_colWhite;
    CLevelSampler at(sz, aa, W);
    // Line half-widths grow a little faster than the ink: 0.5 s k^1.2, tabled.
    std::vector<double> aLineWidth(4097);
    for (std::size_t i = 0; i < aLineWidth.size(); ++i)
        aLineWidth[i] = 0.5 * s * std::pow(double(i) / 4096, 1.2);
    SetPercent(ctx.progress, 40, 70, 0, "Delicacy....");
    if (eHatch == HATCH_DIAGONAL || eHatch == HATCH_CROSS)
        SetStatusText(ctx.progress, "Diagonaling....");
    const double dRoot2 = std::sqrt(2.0);
    for (int Y = 0; Y < H; ++Y) {
        at.SetRow(Y);
        std::uint8_t* p = dst.Row(Y);
        const int yc = std::min(h - 1, Y / aa);
        for (int X = 0; X < W; ++X, p += 3) {
            const double x = X + 0.5, y = Y + 0.5;
            // A ±3% diagonal shading from top left to bottom right, times the crazing read at the
            // source pixel.
            const double f = (1 + 0.03 * (1 - x / W - y / H)) *
                             (1 - vCraze[std::size_t(yc) * w + std::min(w - 1, X / aa)]);
            p[0] = Clamp8(GetBValue(colWhite) * f), p[1] = Clamp8(GetGValue(colWhite) * f);
            p[2] = Clamp8(GetRValue(colWhite) * f);
            double d = 1e30;
            if (bFrame) plate.At(x, y, d);
            if (d < 0) continue; // the glaze outside the plate
            if (d < dBand) {
                // The border band: a diagonal lattice on the glaze.
                const double u1 = std::abs(std::fmod((x + y) / dRoot2, dLattice) / dLattice - 0.5);
                const double u2 =
                    std::abs(std::fmod((x - y + 4 * H) / dRoot2, dLattice) / dLattice - 0.5);
                Ink(p, colBlue,
                    std::max(Cover((0.5 - u1) * dLattice, 0.3 * r),
                             Cover((0.5 - u2) * dLattice, 0.3 * r)));
                continue;
            }
            const double v = at.At(vV.data(), X) / 255.0;
            const double tone =
                v < dCentre ? 0.5 * v / dCentre : 0.5 + 0.5 * (v - dCentre) / (1 - dCentre);
            const double k = std::clamp(1 - tone, 0.0, 1.0);
            // The wash carries at most 40% ink, so the line is what reaches full blue.
            Ink(p, colBlue, 0.4 * k);
            const double kq = k * 4096;
            const int ik = std::min(4095, int(kq));
            // Linear interpolation between table entries; k 0.5 gives kq 2048 and reads entry 2048
            // exactly.
            const double hk = aLineWidth[ik] + (aLineWidth[ik + 1] - aLineWidth[ik]) * (kq - ik);
            const double j = 0.15 * s * at.At(vJitter.data(), X);
            auto line = [&](double u, double dScale) {
                const double q = (u + j) / s;
                // Lines sit at half periods of u, and dScale turns the distance in u into pixels.
                return Cover(std::abs(q - std::floor(q) - 0.5) * s / dScale, hk);
            };
            double a = 0;
            switch (eHatch) {
            case HATCH_DIAGONAL:
                a = line((x + y) / dRoot2, 1);
                break;
            case HATCH_CROSS:
                a = line((x + y) / dRoot2, 1);
                // The second direction appears only in tones darker than k 0.55.
                if (k > 0.55) a = std::max(a, line((x - y) / dRoot2, 1));
                break;
            case HATCH_HORIZONTAL:
                a = line(y, 1);
                break;
            default: {
                // Lines one tone step apart, as wide in pixels wherever they run.
                const double dSlope = 24 * s / 255 * at.At(vGrad.data(), X) / aa;
                a = dSlope > 0.02 ? line(24 * s * at.At(vBlur.data(), X) / 255, dSlope) : 0;
                break;
            }
            }
            Ink(p, colBlue, a);
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 40, 70, (Y + 1) * 100 / H);
    }

    if (bFrame) {
        SetPercent(ctx.progress, 70, 80, 0, "Framing....");
        static constexpr CFrameTexts TEXTS = {"Rectangoling....", "Octagonaling....",
                                              "Ellipsing....", "Transing...."};
        // A false from the frame step ends Apply with false.
        if (!DrawShapeFrame(ctx, m_eFrameGeom, int(dMargin), colWhite, TEXTS, 70, 80)) return false;
        // Rim lines: the plate's outline, a thin line just outside it, the
        // band's inner edge with a row of scallops along it.
        SetPercent(ctx.progress, 80, 95, 0, "Framed....");
        const double dScallop = 2 * r;
        for (int Y = 0; Y < H; ++Y) {
            std::uint8_t* p = dst.Row(Y);
            for (int X = 0; X < W; ++X, p += 3) {
                double d = 0;
                plate.At(X + 0.5, Y + 0.5, d);
                // Skips pixels too far from every rim line to take any ink.
                if (d < -2.5 * r || d > dBand + dScallop + r) continue;
                double a = std::max({Cover(std::abs(d), r / 2), Cover(std::abs(d + 1.5 * r), r / 4),
                                     Cover(std::abs(d - dBand), r / 2)});
                if (d > dBand) {
                    double t = 0;
                    plate.At(X + 0.5, Y + 0.5, d, &t);
                    // t is folded to within one scallop of the nearest multiple of 2 dScallop;
                    // each scallop is a circle of that radius centred on the band edge.
                    const double tm = t - 2 * dScallop * std::floor(t / (2 * dScallop) + 0.5);
                    a = std::max(a, Cover(std::abs(std::hypot(d - dBand, tm) - dScallop), r / 2));
                }
                Ink(p, colBlue, a);
            }
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 80, 95, (Y + 1) * 100 / H);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "Fromed....");
    return !ctx.AbortRequested();
}
