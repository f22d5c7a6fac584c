/*
 * Renders an explosion over a chosen background. Describe registers the settings with defaults and
 * limits, AutoChoose randomises them, and Apply draws with them. Apply copies a force field from
 * the source and draws the background, dimming it when it is the photo. It then places a centre
 * halfway between the image middle and the centroid of the field's brightest tenth and adds a
 * radial flash there. Tracers start at field-weighted points and are drawn into a separate black
 * layer, which is merged into the output by per-channel maximum. Abort and progress are checked
 * between stages and every 64 tracers.
 */
#include "Explosion.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Background...", nullptr};
const char* const STAGE_TEXTS[] = {"Stand well back...", nullptr};

// Dialog 207 with its caption; both text lists end with nullptr.
const CFilterInfo INFO = {207, "Explode Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CExplosion::CExplosion() {
    SetTableDefaults();
}

const CFilterInfo& CExplosion::Info() const {
    return INFO;
}

void CExplosion::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bStartIsImage", m_bStartIsImage, true).Caption("Start Is Image");
    t.Bool("m_bEndIsImage", m_bEndIsImage, true).Caption("End Is Image");
    t.UInt("m_iNumTracers", m_iNumTracers, 1300).Limits(100, 2500).Caption("Number of Tracers");
    t.UInt("m_iGrav", m_iGrav, 50).Caption("Grav").UiRange(0, 200);
    t.Real("m_TracerSize", m_TracerSize, 8.25).Limits(1.5, 15).Caption("Tracer Size");
    t.Real("m_TracerWide", m_TracerWide, 2.25).Limits(0.5, 4).Caption("Tracer Wide");
    t.Colour("m_colStart", m_colStart, RGB(255, 0, 0)).Caption("Start Color");
    t.Colour("m_colEnd", m_colEnd, RGB(255, 128, 255)).Caption("End Color");
}

namespace {

// Adding 720 before fmod wraps hues down to -720 into 0..360, so 410 gives 50; each 0..1 channel
// is then rounded to a byte.
COLORREF HsvColour(double h, double s, double v) {
    double r, g, b;
    HsvToRgb(std::fmod(h + 720.0, 360.0), s, v, r, g, b);
    return RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
}

} // namespace

// The selection and image size are ignored. The start hue lies in 0..60 at 0.9 saturation, and the
// end hue is 20 to 120 degrees further round: for example 40 plus 100 gives 140.
void CExplosion::AutoChoose(CHsvSelection&, SIZE) {
    m_Bkg.ChooseRandomBkg(0.35, 35, 40);
    m_iNumTracers = unsigned(RandomInt(800, 2500));
    m_iGrav = unsigned(RandomInt(0, 90));
    m_TracerSize = RandomReal(3, 12);
    m_TracerWide = RandomReal(0.8, 3.5);
    m_bStartIsImage = RandomInt(1, 100) <= 60;
    m_bEndIsImage = RandomBool();
    const double h = RandomReal(0, 60);
    m_colStart = HsvColour(h, 0.9, 1);
    const double h2 = h + RandomReal(20, 120);
    m_colEnd = HsvColour(h2, RandomReal(0.3, 1), 1);
}

bool CExplosion::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    // Destination coordinates are treated as aa times source coordinates throughout, as the (q +
    // 0.5) * aa and X / aa conversions show.
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, W = dst.Width(), H = dst.Height();
    const double D = Diagonal(dst.Size());

    SetPercent(ctx.progress, 0, 10, 0, "Background...");
    std::vector<std::uint8_t> vField;
    // vField holds one byte per source pixel, indexed y * w + x, and every later lookup relies on
    // that layout.
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    // A photo behind the blast is dimmed, as a room the flash lights.
    if (m_Bkg.m_bImage)
        for (int y = 0; y < H; ++y) {
            // Three bytes per pixel, so 3 * W bytes a row; each is scaled to 45% with rounding,
            // for example 200 becomes (9000 + 50) / 100 = 90.
            std::uint8_t* p = dst.Row(y);
            for (int x = 0; x < 3 * W; ++x)
                p[x] = std::uint8_t((p[x] * 45 + 50) / 100);
        }
    if (ctx.AbortRequested()) return false;

    // The centre: midway between the middle and the brightest tenth's centroid.
    SetStatusText(ctx.progress, "Stand well back...");
    // The threshold for the top 10 percent of field values, clamped to a byte so the comparison
    // below is well defined.
    const int L10 = std::min(255, std::max(0, LevelFromTop(vField.data(), vField.size(), 10.0)));
    double sx = 0, sy = 0, cnt = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (vField[std::size_t(y) * w + x] >= L10) sx += x, sy += y, cnt += 1;
    // When no pixel reaches L10, cnt stays 0 and the centroid falls back to the source middle.
    const double fx = cnt > 0 ? sx / cnt : w / 2.0, fy = cnt > 0 ? sy / cnt : h / 2.0;
    // Example: w = 400 and fx = 300 give (200 + 300) / 2 = 250, then 250.5 for the pixel centre,
    // times aa = 2 gives 501, plus jitter of up to 5% of W either way.
    const double cx = ((w / 2.0 + fx) / 2 + 0.5) * aa + RandomReal(-0.05, 0.05) * W;
    const double cy = ((h / 2.0 + fy) / 2 + 0.5) * aa + RandomReal(-0.05, 0.05) * H;

    // The flash: white-hot at the core, through the start colour outwards.
    const double rf = 0.18 * D;
    // The box is the square of radius rf about the centre. Inside the disk, the colour is
    // near-white at the core and reaches m_colStart at d = 0.45. The strength falls as (1 -
    // d)^2.5: at d = 0.5 it is 229.5 * 0.177, about 41, added to the background.
    ShadeBox(dst, RECT{int(cx - rf), int(cy - rf), int(cx + rf + 1), int(cy + rf + 1)},
             [&](int x, int y) -> std::optional<CShade> {
                 const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / rf;
                 if (d >= 1) return std::nullopt;
                 const COLORREF c =
                     MixColours(std::clamp(d / 0.45, 0.0, 1.0), m_colStart, RGB(255, 250, 235));
                 return CShade{c, int(255 * 0.9 * std::pow(1 - d, 2.5) + 0.5), EBlend::Add};
             });

    // Tracers streak out from the photo and bend down, into a light layer.
    CDADC layer(W, H, RGB(0, 0, 0));
    // A failed allocation ends Apply with false before any tracer is drawn.
    if (!layer.IsValid()) return false;
    // Stored values are clamped again, since a table value can lie outside the dialog limits;
    // gravity 0..200 maps to g = 0..1.2, so the default 50 gives 0.3.
    const int n = int(std::clamp(m_iNumTracers, 100u, 2500u));
    const double g = 0.6 * std::min(m_iGrav, 200u) / 100.0;
    // The width is kept at least aa destination pixels, one source pixel, so thin tracers do not
    // vanish.
    const double dLen = PercentOfDiagonal(std::clamp(m_TracerSize, 1.5, 15.0), dst.Size());
    const double wid = std::max(
        PercentOfDiagonal(std::clamp(m_TracerWide, 0.5, 4.0) / 10, dst.Size()), double(aa));
    // Maps a destination point back to a clamped source pixel (bytes in BGR order) and scales it
    // so its luma follows the field value. The +16 keeps black pixels from dividing by zero: field
    // 200 and luma 50 give k = 1.15 * 216 / 66, about 3.76, with channels capped at 255.
    auto photoAt = [&](double X, double Y) {
        const int x = std::clamp(int(X / aa), 0, w - 1), y = std::clamp(int(Y / aa), 0, h - 1);
        const std::uint8_t* p = src.Row(y) + std::size_t(x) * 3;
        // Rescaled to the field's tone, so a dark photo still burns bright.
        const double k =
            1.15 * (vField[std::size_t(y) * w + x] + 16.0) / (Luma(RGB(p[2], p[1], p[0])) + 16.0);
        return RGB(int(std::min(255.0, p[2] * k)), int(std::min(255.0, p[1] * k)),
                   int(std::min(255.0, p[0] * k)));
    };
    std::vector<gdi::CRowSpan> vSpans;
    gdi::CContour quad(4);
    for (int i = 0; i < n; ++i) {
        POINT q{w / 2, h / 2};
        // A field point is accepted with chance (64 + 0.75 v) / 256: a quarter at v = 0, almost
        // certain at v = 255.
        RandomFieldPoint(
            vField.data(), sz, [](int v) { return RandomInt(0, 255) < 64 + 0.75 * v; }, q);
        const double qx = (q.x + 0.5) * aa, qy = (q.y + 0.5) * aa;
        double ux = qx - cx, uy = qy - cy;
        const double dist = std::hypot(ux, uy);
        // A start point on the centre has no outward direction, so a random one is used.
        if (dist < 1e-6) {
            const double a = RandomReal(0, 6.283185307);
            ux = std::cos(a), uy = std::sin(a);
        } else {
            ux /= dist, uy /= dist;
        }
        // Tracers near the centre are shorter: 40% of dLen at the centre, rising to full length at
        // half the diagonal and beyond, then varied by 0.7 to 1.3.
        const double len =
            dLen * (0.4 + 0.6 * std::min(1.0, dist / (D / 2))) * RandomReal(0.7, 1.3);
        // A straight run plus a downward parabola; at t = 1 the end drops g * len below the
        // straight line, 0.3 * len at the default gravity.
        auto path = [&](double t) {
            return CRealPoint{qx + ux * len * t, qy + uy * len * t + g * len * t * t};
        };
        const CRealPoint end = path(1);
        const COLORREF colA = m_bStartIsImage ? photoAt(qx, qy) : m_colStart;
        // The end can fall outside the image, so it is clamped before sampling the photo.
        const COLORREF colB = m_bEndIsImage ? photoAt(std::clamp(end.x, 0.0, W - 1.0),
                                                      std::clamp(end.y, 0.0, H - 1.0))
                                            : m_colEnd;
        // A ribbon tapering back from the head, in ten pieces.
        CRealPoint a = path(0);
        // Half-width grows from 0.15 * wid at the tail to 0.5 * wid at the head. Each piece takes
        // the colour mixed at its mid t, so it runs from colA at the start to colB at the end.
        for (int k = 1; k <= 10; ++k) {
            const double t0 = (k - 1) / 10.0, t1 = k / 10.0;
            const CRealPoint b = path(t1);
            double nx = -(b.y - a.y), ny = b.x - a.x;
            const double nl = std::hypot(nx, ny);
            // A zero-length piece keeps a zero normal and so gives a degenerate quad.
            if (nl > 1e-9) nx /= nl, ny /= nl;
            const double w0 = wid * (0.3 + 0.7 * t0) / 2, w1 = wid * (0.3 + 0.7 * t1) / 2;
            quad[0] = {a.x + nx * w0, a.y + ny * w0};
            quad[1] = {b.x + nx * w1, b.y + ny * w1};
            quad[2] = {b.x - nx * w1, b.y - ny * w1};
            quad[3] = {a.x - nx * w0, a.y - ny * w0};
            ContourSpans(quad, H, vSpans);
            BlendSpans(layer, vSpans, MixColours((t0 + t1) / 2, colB, colA), 255);
            a = b;
        }
        // A round glow of radius wid on the head, added at up to 200 and falling as 1 - d².
        ShadeBox(layer,
                 RECT{int(end.x - wid - 1), int(end.y - wid - 1), int(end.x + wid + 2),
                      int(end.y + wid + 2)},
                 [&](int x, int y) -> std::optional<CShade> {
                     const double d = std::hypot(x + 0.5 - end.x, y + 0.5 - end.y) / wid;
                     if (d >= 1) return std::nullopt;
                     return CShade{colB, int(200 * (1 - d * d) + 0.5), EBlend::Add};
                 });
        // Abort and progress are checked only every 64 tracers, when i is 63, 127 and so on.
        if ((i & 63) == 63) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 10, 95, i * 100 / n);
        }
    }
    // Light only: the channel maximum keeps the dark parts dark.
    for (int y = 0; y < H; ++y) {
        std::uint8_t* p = dst.Row(y);
        const std::uint8_t* l = layer.Row(y);
        for (int x = 0; x < 3 * W; ++x)
            p[x] = std::max(p[x], l[x]);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
