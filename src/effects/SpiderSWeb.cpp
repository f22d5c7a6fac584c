/*
 * Draws a spider's web over a chosen background. Apply first reads a force field from the photo.
 * It then lays out the whole web in source-pixel coordinates as polylines in one list: jittered
 * radials, a frame through their ends, anchor lines to the picture's edges, a sagging spiral and
 * two hub rings. When threads are visible, that list is painted scaled by the anti-alias level. It
 * is then walked again to string dew drops, each shaded as a small lens with a darker rim, an
 * inner light and a glint. Describe and AutoChoose only set the parameters Apply reads.
 */
#include "SpiderSWeb.h"
#include "EffectHelpers.h"
#include "Grid.h"
#include "Paper.h"
#include "Shapes.h"
#include "StrokeKit.h"
#include "base/ZrfMath.h"
#include "engine/Enumerations.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"The spider and I...", "Sit watching the fly...",
                                    "In a world...", "Without sound...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 251,
                          .pszDialogCaption = "Spider's Web Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 2};

} // namespace

CSpiderSWeb::CSpiderSWeb() {
    SetTableDefaults();
}

const CFilterInfo& CSpiderSWeb::Info() const {
    return INFO;
}

void CSpiderSWeb::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bThreadsVisible", m_bThreadsVisible, true).Caption("Threads Visible");
    t.Colour("m_colDew", m_colDew, RGB(255, 255, 255)).Caption("Dew Color");
    t.Colour("m_colThread", m_colThread, RGB(255, 255, 255)).Caption("Thread Color");
    t.Real("m_DewDiam", m_DewDiam, 0.55).Limits(0.1, 1).Caption("Dew Diameter");
    t.Enum("m_eDewCol", m_eDewCol, 2).Caption("Dew Color").Labels(IMAGE_REACTION_LABELS);
    t.Enum("m_eThreadCol", m_eThreadCol, 2).Caption("Thread Color").Labels(IMAGE_REACTION_LABELS);
    t.Real("m_Gravity", m_Gravity, 0.425).Limits(0, 0.85).Caption("Gravity");
    t.Int("m_iAreaPcent", m_iAreaPcent, 50).Limits(1, 99).Caption("Area %");
    // Both counts have only a UI range; Apply clamps radials to 3..120 and rings to 1..150 before
    // using them.
    t.Int("m_iNumRadials", m_iNumRadials, 30).Caption("Number of Radials").UiRange(3, 120);
    t.Int("m_iNumRings", m_iNumRings, 36).Caption("Number of Rings").UiRange(1, 150);
    t.Real("m_Wobble", m_Wobble, 1.0).Limits(0, 2).Caption("Wobble");
}

void CSpiderSWeb::AutoChoose(CHsvSelection&, SIZE) {
    m_Bkg.ChooseRandomBkg(0.25, 70, 40);
    // 85 of the 100 equally likely values pass, so threads show about 85 percent of the time.
    m_bThreadsVisible = RandomInt(0, 99) < 85;
    m_eThreadCol = RandomInt(0, 2);
    m_eDewCol = RandomInt(0, 2);
    m_colThread = RGB(RandomInt(200, 255), RandomInt(200, 255), RandomInt(200, 255));
    m_colDew = RGB(RandomInt(200, 255), RandomInt(200, 255), RandomInt(200, 255));
    m_DewDiam = RandomReal(0.3, 0.9);
    m_Gravity = RandomReal(0.1, 0.7);
    m_iAreaPcent = RandomInt(30, 95);
    m_iNumRadials = RandomInt(16, 48);
    m_iNumRings = RandomInt(15, 60);
    m_Wobble = RandomReal(0.3, 1.5);
}

namespace {

using Path = std::vector<gdi::CPointF>;

// A pale colour of random hue, for the Random colour modes.
COLORREF PaleRandomColour() {
    double r, g, b;
    HsvToRgb(RandomReal(0, 359.9), RandomReal(0.25, 0.5), 1.0, r, g, b);
    return RGB(Clamp8(r * 255), Clamp8(g * 255), Clamp8(b * 255));
}

// A photo colour brought to the field's tone there, so a dark photo still
// gives a bright web, then lightened towards white.
COLORREF ToneColour(COLORREF c, int v, double dLighten) {
    // k rescales the colour so its luma lands near the field value v, and the +16 keeps the
    // division defined for a black colour. For luma 40 and v 200, k = 216 / 56, about 3.9, before
    // each channel is clamped to 255.
    const double k = (v + 16.0) / (Luma(c) + 16.0);
    const COLORREF t =
        RGB(Clamp8(GetRValue(c) * k), Clamp8(GetGValue(c) * k), Clamp8(GetBValue(c) * k));
    return MixColours(dLighten, RGB(255, 255, 255), t);
}

struct CDrop {
    float x, y, r; // source pixels
    COLORREF col;  // body colour when not showing the photo
};

} // namespace

bool CSpiderSWeb::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();

    SetPercent(ctx.progress, 0, 10, 0, "The spider and I...");
    std::vector<std::uint8_t> vField;
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    StretchField(vField);
    // Looks up the stretched field at a source-pixel position, truncating and clamping to the
    // nearest edge pixel. Positions off the picture, such as anchor ends or lens samples,
    // therefore still read a value.
    auto field = [&](double x, double y) {
        const int ix = std::clamp(int(x), 0, w - 1), iy = std::clamp(int(y), 0, h - 1);
        return int(vField[std::size_t(iy) * std::size_t(w) + std::size_t(ix)]);
    };
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    if (m_Bkg.m_bImage) {
        // Dawn haze over the photo, so light threads still glint on its light parts.
        for (int Y = 0; Y < H; ++Y) {
            std::uint8_t* p = dst.Row(Y);
            // Three bytes per pixel; each byte is scaled by 154/255 with rounding, so 255 becomes
            // 154 and 100 becomes 60.
            for (int i = 0; i < 3 * W; ++i)
                p[i] = std::uint8_t((p[i] * 154 + 127) / 255);
        }
    }
    if (ctx.AbortRequested()) return false;

    // The whole web is laid out in source pixels and scaled when drawn, so
    // every anti-alias level spins the same web.
    SetPercent(ctx.progress, 10, 30, 0, "Sit watching the fly...");
    const double wobble = std::clamp(m_Wobble, 0.0, 2.0);
    const double gravity = std::clamp(m_Gravity, 0.0, 0.85);
    const int n = std::clamp(m_iNumRadials, 3, 120);
    const int m = std::clamp(m_iNumRings, 1, 150);
    // The hub is shifted at random by up to 15 percent of each side away from the picture's
    // centre.
    const double cx = w / 2.0 + RandomReal(-0.15, 0.15) * w;
    const double cy = h / 2.0 + RandomReal(-0.15, 0.15) * h;
    // Ro is the radius of a circle covering m_iAreaPcent of the picture. For 400 by 300 at 50
    // percent, sqrt(60000 / pi) is about 138.
    const double Ro = std::sqrt(std::clamp(m_iAreaPcent, 1, 99) / 100.0 * w * h / PI);
    const double phi0 = RandomReal(0, TWO_PI);
    std::vector<double> vAngle(std::size_t(n + 1)), vRad(std::size_t(n + 1));
    for (int i = 0; i < n; ++i) {
        // Radials are evenly spaced from a random phase, each nudged by up to 0.15 * wobble of the
        // spacing, so wobble 0 gives a regular web. Lengths vary by up to 12 percent * wobble.
        vAngle[std::size_t(i)] =
            TWO_PI * i / n + phi0 + wobble * 0.3 * (TWO_PI / n) * RandomReal(-0.5, 0.5);
        vRad[std::size_t(i)] = Ro * (1 + 0.12 * wobble * RandomReal(-1, 1));
    }
    vAngle[std::size_t(n)] = vAngle[0] + TWO_PI;
    vRad[std::size_t(n)] = vRad[0];

    std::vector<Path> vThreads; // every thread piece, drawn and dewed alike
    std::vector<Path> vRadials;
    for (int i = 0; i < n; ++i) {
        const double a = vAngle[std::size_t(i)], r = vRad[std::size_t(i)];
        vRadials.push_back({{cx, cy}, {cx + r * std::cos(a), cy + r * std::sin(a)}});
    }
    // The frame joining the radials' ends, and the anchor lines from some of
    // its corners out to the picture's edge.
    for (int i = 0; i < n; ++i)
        vThreads.push_back({vRadials[std::size_t(i)][1], vRadials[std::size_t((i + 1) % n)][1]});
    const int nAnchors = RandomInt(3, 5);
    for (int j = 0; j < nAnchors; ++j) {
        // Anchor j picks a radial from the j-th of nAnchors equal blocks, at a random place in
        // that block, capped at the last radial, so the anchors spread round the web.
        const int i =
            std::min(n - 1, j * n / nAnchors + RandomInt(0, std::max(0, n / nAnchors - 1)));
        const gdi::CPointF e = vRadials[std::size_t(i)][1];
        const double dx = std::cos(vAngle[std::size_t(i)]), dy = std::sin(vAngle[std::size_t(i)]);
        // t becomes the distance along the radial's direction from its end to the first picture
        // edge it meets; an axis the direction barely moves along is ignored.
        double t = 1e9;
        if (dx > 1e-9) t = std::min(t, (w - e.x) / dx);
        if (dx < -1e-9) t = std::min(t, -e.x / dx);
        if (dy > 1e-9) t = std::min(t, (h - e.y) / dy);
        if (dy < -1e-9) t = std::min(t, -e.y / dy);
        // An end already past an edge in its direction gives a negative t, and then that radial
        // gets no anchor.
        if (t > 0 && t < 1e8) vThreads.push_back({e, {e.x + t * dx, e.y + t * dy}});
    }
    // The radials are moved only after the frame and anchors have read their ends, since those
    // reads need the paths intact.
    for (Path& p : vRadials)
        vThreads.push_back(std::move(p));
    if (ctx.AbortRequested()) return false;

    // The spiral: from turn to turn a little further out, each piece between
    // two radials sagging under its own weight.
    SetPercent(ctx.progress, 30, 70, 0, "In a world...");
    // Point of turn k at radial i. Its distance rises linearly from 0.1 of the radial's length at
    // (0, 0) to 0.95 at (m, 0), with a fresh jitter of up to 5 percent * wobble on every call. For
    // m = 36 and n = 30, (0, 15) lies at about 0.112.
    auto spiralPoint = [&](int k, int i) {
        const double f = (0.1 + 0.85 * (k + double(i) / n) / m) * vRad[std::size_t(i)] *
                         (1 + 0.05 * wobble * RandomReal(-1, 1));
        return gdi::CPointF{cx + f * std::cos(vAngle[std::size_t(i)]),
                            cy + f * std::sin(vAngle[std::size_t(i)])};
    };
    gdi::CPointF prev = spiralPoint(0, 0);
    for (int k = 0; k < m; ++k) {
        for (int i = 0; i < n; ++i) {
            // The last radial of a turn joins radial 0 of the next turn, so the spiral runs on
            // without a break. Reusing prev as the next start keeps the pieces joined despite the
            // jitter.
            const gdi::CPointF q = i + 1 < n ? spiralPoint(k, i + 1) : spiralPoint(k + 1, 0);
            const double len = std::hypot(q.x - prev.x, q.y - prev.y);
            // A quadratic whose middle hangs the sag below the chord.
            const double sag = gravity * len * 0.35;
            // At t = 0.5 the curve is a quarter of each end plus half of c, so putting c 2 * sag
            // off the chord's middle makes the middle hang exactly sag below it. A piece 20 long
            // with gravity 0.425 sags about 3.
            const gdi::CPointF c{(prev.x + q.x) / 2, (prev.y + q.y) / 2 + 2 * sag};
            Path piece;
            for (int s = 0; s <= 6; ++s) {
                const double t = s / 6.0, u = 1 - t;
                piece.push_back({u * u * prev.x + 2 * u * t * c.x + t * t * q.x,
                                 u * u * prev.y + 2 * u * t * c.y + t * t * q.y});
            }
            vThreads.push_back(std::move(piece));
            prev = q;
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 30, 70, k * 100 / m);
    }
    // The hub: two small uneven rings.
    const double rHub = 0.05 * Ro;
    for (int ring = 1; ring <= 2; ++ring) {
        Path hub;
        const int nh = 24;
        const double r0 = rHub * ring;
        std::vector<double> vJ(nh);
        for (double& j : vJ)
            j = 1 + 0.15 * wobble * RandomReal(-1, 1);
        for (int s = 0; s <= nh; ++s) {
            const double a = TWO_PI * s / nh + phi0;
            // At s = nh the angle and vJ[0] repeat those of s = 0, so each ring closes on its
            // starting point.
            const double r = r0 * vJ[std::size_t(s % nh)];
            hub.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        vThreads.push_back(std::move(hub));
    }

    const bool bImage = m_Bkg.m_bImage;
    auto threadColour = [&](const Path& p) {
        // Mode 0 is the fixed colour and 1 a new pale random colour per thread. Mode 2 samples the
        // photo at the middle of the thread's two ends, tones it to the field there, and uses a
        // lightening weight of 0.6 over a photo background against 0.3 otherwise.
        switch (std::clamp(m_eThreadCol, 0, 2)) {
        case 0:
            return m_colThread;
        case 1:
            return PaleRandomColour();
        default: {
            const gdi::CPointF& a = p.front();
            const gdi::CPointF& b = p.back();
            const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
            float bgr[3];
            SampleBilinear(src, mx - 0.5, my - 0.5, bgr);
            // bgr holds blue, green, red, so the channels are reversed into RGB.
            const COLORREF c = RGB(Clamp8(bgr[2]), Clamp8(bgr[1]), Clamp8(bgr[0]));
            return ToneColour(c, field(mx, my), bImage ? 0.6 : 0.3);
        }
        }
    };
    if (m_bThreadsVisible) {
        Path scaled;
        for (const Path& p : vThreads) {
            const COLORREF col = threadColour(p);
            scaled.clear();
            for (const gdi::CPointF& q : p)
                scaled.push_back({q.x * aa, q.y * aa});
            PaintPolyline(dst, scaled.data(), int(scaled.size()), aa, col, nullptr, 190);
        }
    }
    if (ctx.AbortRequested()) return false;

    // Dew strung along every thread, hanging a little below it, large where
    // the photo is light.
    SetPercent(ctx.progress, 70, 100, 0, "Without sound...");
    // d is a drop diameter in source pixels, taken as a percentage of the source diagonal.
    const double d = PercentOfDiagonal(std::clamp(m_DewDiam, 0.1, 1.0), src.Size());
    const int eDew = std::clamp(m_eDewCol, 0, 2);
    // Without threads the dew alone must draw the web: closer and fuller
    // strings of drops, or the web reads as scattered confetti.
    const double dSpacing = m_bThreadsVisible ? 2.4 * d : 1.9 * d;
    const int iOccupancy = m_bThreadsVisible ? 55 : 85;
    std::vector<CDrop> vDrops;
    for (const Path& p : vThreads) {
        std::vector<CRealPoint> pts;
        for (const gdi::CPointF& q : p)
            pts.push_back({q.x, q.y});
        WalkPolyline(
            pts.data(), int(pts.size()), dSpacing, dSpacing / 2, [&](CRealPoint q, CRealPoint) {
                // Each walked point keeps a drop with a chance of iOccupancy out of 100.
                if (RandomInt(0, 99) >= iOccupancy) return;
                // At least a pixel across, so a web of dew alone shows on a thumbnail.
                const double r = std::max(0.6, 0.5 * d * (0.6 + 0.8 * field(q.x, q.y) / 255.0) *
                                                   RandomReal(0.7, 1.2));
                // In mode 2 this colour goes unused; the body is taken from the photo while
                // shading.
                const COLORREF col = eDew == 1 ? PaleRandomColour() : m_colDew;
                // The drop's centre hangs 0.3 d below its point on the thread.
                vDrops.push_back({float(q.x), float(q.y + 0.3 * d), float(r), col});
            });
    }
    const int nDrops = int(vDrops.size());
    for (int i = 0; i < nDrops; ++i) {
        const CDrop& dr = vDrops[std::size_t(i)];
        const double X0 = dr.x * aa, Y0 = dr.y * aa, r = dr.r * aa;
        // Output-pixel box around the disc, one pixel wider on each side for the soft edge.
        const RECT rc{std::int32_t(std::floor(X0 - r - 1)), std::int32_t(std::floor(Y0 - r - 1)),
                      std::int32_t(std::ceil(X0 + r + 1)), std::int32_t(std::ceil(Y0 + r + 1))};
        ShadeBox(dst, rc, [&](int X, int Y) -> std::optional<CShade> {
            const double px = X + 0.5 - X0, py = Y + 0.5 - Y0;
            const double dist = std::hypot(px, py);
            // Coverage ramps over one pixel across the rim: a pixel centre exactly at r gets 0.5,
            // and one half a pixel further in gets full coverage.
            const double cover = std::clamp(r - dist + 0.5, 0.0, 1.0);
            if (cover <= 0) return std::nullopt;
            const double t = std::min(1.0, dist / r);
            COLORREF body = dr.col;
            if (eDew == 2) {
                // A drop is a tiny lens: the scene around it, upside down.
                const double sx = (X0 - 3 * px) / aa, sy = (Y0 - 3 * py) / aa;
                float bgr[3];
                SampleBilinear(src, sx - 0.5, sy - 0.5, bgr);
                body = ToneColour(RGB(Clamp8(bgr[2]), Clamp8(bgr[1]), Clamp8(bgr[0])),
                                  field(sx, sy), 0.2);
            }
            // Darker towards the rim, lighter where light gathers below the
            // middle, and a white glint at the upper left.
            double k = 1 - 0.45 * SmoothStep(0.55, 1.0, t);
            COLORREF c = ScaleColour(body, k);
            // Inner light: a spot of radius 0.4 r, centred right of and below the middle, up to 35
            // percent white at its centre.
            const double bx = px / r - 0.25, by = py / r - 0.35;
            const double b2 = bx * bx + by * by;
            if (b2 < 0.16) c = MixColours(0.35 * (1 - b2 / 0.16), RGB(255, 255, 255), c);
            // Glint: centred up and left at (-0.35, -0.38) of r with a radius of about 0.22 r,
            // fully white at its middle and fading out from g2 = 0.3.
            const double gx = px / r + 0.35, gy = py / r + 0.38;
            const double g2 = (gx * gx + gy * gy) / 0.05;
            if (g2 < 1) c = MixColours(1 - SmoothStep(0.3, 1.0, g2), RGB(255, 255, 255), c);
            return CShade{c, int(240 * cover + 0.5)};
        });
        // Abort and progress are checked once every 256 drops.
        if ((i & 255) == 255) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 70, 100, i * 100 / nDrops);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
