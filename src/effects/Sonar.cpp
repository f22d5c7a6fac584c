/*
 * Paints the picture as a sonar screen: a polar grid of echo bins around the centre, each lit by
 * how far its mean force field value rises above the area level. Speckle, trailing echoes, a
 * rotating beam with afterglow, and range rings and bearing lines are added on top. The field is
 * read once into a summed-area table and then released. Echoes are computed per bin in source
 * pixels, so every anti-alias level shows the same echoes. The destination loop only looks up the
 * bin, the lag behind the sweep and three tables, then blends between the echo and screen colours.
 */
#include "Sonar.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Instrument warm up...", "ping..........", "beeeep.......",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 263,
                          .pszDialogCaption = "Sonar Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CSonar::CSonar() {
    SetTableDefaults();
}

const CFilterInfo& CSonar::Info() const {
    return INFO;
}

void CSonar::Describe(CParamTable& t) {
    t.Colour("m_Col1", m_Col1, RGB(124, 236, 255)).Caption("Echo Color");
    t.Colour("m_Col2", m_Col2, RGB(17, 8, 73)).Caption("Screen Color");
    t.Int("m_iAreaPcent", m_iAreaPcent, 50)
        .Limits(0, 100)
        .Caption("Echoing Area %")
        .UiRange(5, 100);
    t.Real("m_Noise", m_Noise, 0.5).Limits(0, 1).Caption("Speckle");
}

namespace {

// Table sizes: the arctangent over slopes 0..1, and the afterglow and beam over a lag of 0..2π.
constexpr int ATAN_STEPS = 4096;
constexpr int LAG_STEPS = 4096;

// The level L at which the pixels with values >= L first reach pcent % of
// all pixels.
int LevelFromTop(const std::uint8_t* pFF, std::size_t n, double pcent) {
    std::size_t hist[256] = {};
    for (std::size_t i = 0; i < n; ++i)
        ++hist[pFF[i]];
    const double want = n * std::clamp(pcent, 0.0, 100.0) / 100.0;
    std::size_t count = 0;
    for (int level = 255; level > 0; --level) {
        count += hist[level];
        if (count >= want) return level;
    }
    return 0;
}

} // namespace

void CSonar::AutoChoose(CHsvSelection& hsv, SIZE) {
    const int pick = RandomInt(1, 100);
    // Three fixed colour pairs with 30, 30 and 20% chance; otherwise an echo of random hue at half
    // saturation and full value, over a random colour scaled to a quarter.
    if (pick <= 30) {
        m_Col1 = RGB(124, 236, 255), m_Col2 = RGB(17, 8, 73);
    } else if (pick <= 60) {
        m_Col1 = RGB(80, 255, 120), m_Col2 = RGB(0, 25, 10);
    } else if (pick <= 80) {
        m_Col1 = RGB(255, 180, 60), m_Col2 = RGB(30, 12, 0);
    } else {
        double r, g, b;
        HsvToRgb(RandomReal(0.0, 359.9), 0.5, 1.0, r, g, b);
        m_Col1 = RGB(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5));
        m_Col2 = ScaleColour(RandomColour(), 0.25);
    }
    m_iAreaPcent = RandomInt(25, 65);
    m_Noise = RandomReal(0.2, 0.8);
    // On a quarter of picks, also sets the invert flag of the selection the force field is built
    // from.
    hsv.SetInvert(RandomInt(1, 100) <= 25);
}

bool CSonar::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 10, 100, "Instrument warm up...");
    std::uint8_t* pFF = CreateForceField(&src, ctx.hsv, ctx.progress);
    if (!pFF) return false;
    // L starts the echoing area; iTop is the level of the brightest 1%.
    const int L = LevelFromTop(pFF, std::size_t(w) * h, m_iAreaPcent);
    const int iTop = LevelFromTop(pFF, std::size_t(w) * h, 1.0);
    // Summed area of the map, so a bin's mean costs four look-ups.
    std::vector<double> vSum(std::size_t(w + 1) * (h + 1), 0.0);
    // Row 0 and column 0 stay zero; entry (y+1, x+1) holds the sum over rows 0..y and columns
    // 0..x.
    for (int y = 0; y < h; ++y) {
        double run = 0;
        for (int x = 0; x < w; ++x) {
            run += pFF[std::size_t(y) * w + x];
            vSum[std::size_t(y + 1) * (w + 1) + x + 1] =
                vSum[std::size_t(y) * (w + 1) + x + 1] + run;
        }
    }
    // Nothing reads the field after the table is built, so it is released before the long loops.
    ReleaseForceFieldRam(pFF);
    // Clamps the half-open box [l, r) x [t, b) to the map; an empty box gives 0.
    auto boxMean = [&](int l, int t, int r, int b) {
        l = std::clamp(l, 0, w), r = std::clamp(r, 0, w), t = std::clamp(t, 0, h),
        b = std::clamp(b, 0, h);
        if (r <= l || b <= t) return 0.0;
        const double s = vSum[std::size_t(b) * (w + 1) + r] - vSum[std::size_t(t) * (w + 1) + r] -
                         vSum[std::size_t(b) * (w + 1) + l] + vSum[std::size_t(t) * (w + 1) + l];
        return s / (double(r - l) * (b - t));
    };

    // The screen, in source pixels so that every anti-alias level shows the
    // same echoes: bins about 2.5 pixels deep and 3 pixels across.
    const double cx = w / 2.0, cy = h / 2.0;
    const double R = std::sqrt(cx * cx + cy * cy);
    // With an 800 x 600 source, R = 500: Na = lround(1047.2) = 1047 bearings (clamped to
    // 180..1440), and Nr = 200 bins of depth 2.5.
    const int Na = std::clamp(int(std::lround(TWO_PI * R / 3.0)), 180, 1440);
    const int Nr = std::max(8, int(R / 2.5));
    const double binDepth = R / Nr;
    const double noise = std::clamp(m_Noise, 0.0, 1.0);
    // Echoes run up to the strongest percent of the map rather than to 255,
    // so a dark photo still lights the screen.
    const int top = std::max(L + 1, iTop);
    // The range is at least 1, so the division never divides by zero when the top percent sits at
    // L.
    const double range = std::max(1, top - L);
    const std::uint32_t key = std::uint32_t(RandomDraw()) * 65537u + 12345u;

    // Echo strength per bin, already raised to the display gamma.
    std::vector<float> vEcho(std::size_t(Na) * Nr);
    for (int a = 0; a < Na; ++a) {
        const double th = TWO_PI * (a + 0.5) / Na;
        const double ca = std::cos(th), sa = std::sin(th);
        double prev = 0;
        for (int k = 0; k < Nr; ++k) {
            const double r = (k + 0.5) * binDepth;
            const double bx = cx + r * ca, by = cy + r * sa;
            double e = 0;
            if (bx >= 0 && bx < w && by >= 0 && by < h) {
                // The sampling box is half a bin's arc width (r·π/Na), but at least 1.25 pixels
                // near the centre, where arcs are narrow.
                const double half = std::max(1.25, r * PI / Na);
                const double m = boxMean(int(bx - half), int(by - half), int(std::ceil(bx + half)),
                                         int(std::ceil(by + half)));
                // Bins off the map keep e = 0 but still take speckle and trails.
                e = std::clamp((m - L) / range, 0.0, 1.0);
            }
            // Two hash values per bin, with the low 16 bits scaled to 0..1: h1 scales the echo by
            // 1 ± 0.7·noise, and h2^6 adds rare specks of up to 0.18·noise.
            const double h1 = (HashNoise(key, a, k) & 0xFFFF) / 65535.0;
            const double h2 = (HashNoise(key ^ 0x5bd1e995u, a, k) & 0xFFFF) / 65535.0;
            e = e * (1 - 0.7 * noise + 1.4 * noise * h1) + 0.18 * noise * std::pow(h2, 6);
            // Each echo trails off along its bearing.
            e = std::max(e, 0.55 * prev);
            prev = e;
            // Stored after gamma 0.8, which lifts weak echoes.
            vEcho[std::size_t(a) * Nr + k] = float(std::pow(std::clamp(e, 0.0, 1.0), 0.8));
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 10, 50, a * 100 / Na, a == 0 ? "ping.........." : nullptr);
    }

    // The beam bearing, uniform over the circle.
    const double sweep = RandomReal(0.0, TWO_PI);
    // Afterglow and beam by lag behind the sweep, and angles by slope, as
    // tables: no trigonometry per pixel.
    std::vector<float> vGlow(LAG_STEPS + 1);
    for (int i = 0; i <= LAG_STEPS; ++i) {
        const double lag = TWO_PI * i / LAG_STEPS;
        // Afterglow is 1 just behind the beam and decays to about 0.43 a full turn later.
        vGlow[i] = float(0.4 + 0.6 * std::exp(-lag / 2.2));
    }
    std::vector<float> vBeam(LAG_STEPS + 1);
    // The beam is 0.6 at lag 0 and about 0.03 a tenth of a radian behind.
    for (int i = 0; i <= LAG_STEPS; ++i)
        vBeam[i] = float(0.6 * std::exp(-30.0 * TWO_PI * i / LAG_STEPS));
    std::vector<float> vAtan(ATAN_STEPS + 1);
    for (int i = 0; i <= ATAN_STEPS; ++i)
        vAtan[i] = float(std::atan(double(i) / ATAN_STEPS));
    // Rebuilds the full angle 0..2π from the first-octant table. The smaller of |dx| and |dy| over
    // the larger indexes it, keeping the index within 0..4096. The signs of dx and dy then fold it
    // into its quadrant (dx, dy < 0 gives π + t); with y pointing down, angles run clockwise on
    // screen.
    auto angle = [&](double dx, double dy) {
        const double ax = std::abs(dx), ay = std::abs(dy);
        if (ax == 0 && ay == 0) return 0.0;
        double t = ay <= ax ? vAtan[int(ay / ax * ATAN_STEPS + 0.5)]
                            : HALF_PI - vAtan[int(ax / ay * ATAN_STEPS + 0.5)];
        if (dx < 0) t = PI - t;
        if (dy < 0) t = TWO_PI - t;
        return t;
    };

    const float c1[3] = {float(GetBValue(m_Col1)), float(GetGValue(m_Col1)),
                         float(GetRValue(m_Col1))};
    const float c2[3] = {float(GetBValue(m_Col2)), float(GetGValue(m_Col2)),
                         float(GetRValue(m_Col2))};
    const double ringStep = R / 6.0;
    const double spoke = PI / 6.0;
    for (int y = 0; y < H; ++y) {
        std::uint8_t* p = dst.Row(y);
        const double dy = (y + 0.5) / aa - cy;
        for (int x = 0; x < W; ++x, p += 3) {
            const double dx = (x + 0.5) / aa - cx;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double th = angle(dx, dy);
            // min keeps the angle rounding at 2π and radii beyond R in the last bin.
            const int a = std::min(Na - 1, int(th / TWO_PI * Na));
            const int k = std::min(Nr - 1, int(r / binDepth));
            // lag is how far the sweep has passed this bearing, wrapped into [0, 2π).
            double lag = sweep - th;
            if (lag < 0) lag += TWO_PI;
            const int li = std::clamp(int(lag / TWO_PI * LAG_STEPS + 0.5), 0, LAG_STEPS);
            // Range rings and bearing lines, one destination pixel wide.
            const double dRing = std::abs(r - std::round(r / ringStep) * ringStep) * aa;
            const double dSpoke = std::abs(th - std::round(th / spoke) * spoke) * r * aa;
            // Lines add up to 0.3 at their centre, fading to 0 one pixel away; spokes are left out
            // within two pixels of the centre, where they crowd together.
            const double grid = 0.3 * std::max(std::max(0.0, 1.0 - dRing),
                                               r * aa > 2 ? std::max(0.0, 1.0 - dSpoke) : 0.0);
            // Intensity 0 shows the screen colour and 1 the echo colour.
            const double i =
                std::clamp(vEcho[std::size_t(a) * Nr + k] * vGlow[li] + vBeam[li] + grid, 0.0, 1.0);
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(c1[c] * i + c2[c] * (1 - i) + 0.5);
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 50, 100, y * 100 / H, y == 0 ? "beeeep......." : nullptr);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
