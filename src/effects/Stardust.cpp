/*
 * Renders a starfield over a nebula drawn from the photo. Describe binds the eight settings to
 * named table entries with defaults, and AutoChoose replaces them all with random values. Apply
 * runs three stages, each announced with its stage text. First, the source's stretched and blurred
 * force field becomes a glow that tints the background colour. Next, stars are placed more often
 * where the field is bright, each with an additive core and an optional halo. Last, diffraction
 * spikes are drawn for a random share of those stars. The source field is w by h; the destination
 * is indexed in pixels divided by the anti-alias level aa.
 */
#include "Stardust.h"

#include "EffectHelpers.h"
#include "Paper.h"
#include "Shapes.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Null-terminated list; Apply shows its one entry when it starts.
const char* const STATUS_TEXTS[] = {"big banging...", nullptr};
// One entry per stage, in the order Apply passes them to SetStatusText.
const char* const STAGE_TEXTS[] = {"Background energy...", "Astronomy Dominee...", "Gravitas...",
                                   nullptr};

// Positional fields, in the order Striations.cpp names them: dialog id, dialog caption, status
// texts and stage texts.
const CFilterInfo INFO = {153, "Stardust Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CStardust::CStardust() {
    SetTableDefaults();
}

const CFilterInfo& CStardust::Info() const {
    return INFO;
}

void CStardust::Describe(CParamTable& t) {
    t.Bool("m_bHalos", m_bHalos, true).Caption("Halos");
    t.Colour("m_colBkg", m_colBkg, RGB(0, 0, 200)).Caption("Background Color");
    t.Colour("m_colStar", m_colStar, RGB(250, 250, 255)).Caption("Star Color");
    t.Colour("m_colHalo", m_colHalo, RGB(250, 250, 255)).Caption("Halo Color");
    // The UI ranges here only bound the dialog; Apply still clamps the energy to 100, the star
    // count to 50000 and the spiked share to 100.
    t.UInt("m_iBkgEner", m_iBkgEner, 50).Caption("Background Ener").UiRange(0, 100);
    t.UInt("m_iNumStars", m_iNumStars, 1000).Caption("Number of Stars").UiRange(1, 10000);
    t.UInt("m_iSpikedPcent", m_iSpikedPcent, 10).Caption("Spiked %").UiRange(0, 20);
    t.Real("m_SpikeDiam", m_SpikeDiam, 5.125).Limits(0.25, 10).Caption("Spike Diameter");
}

void CStardust::AutoChoose(CHsvSelection&, SIZE) {
    // About 70 % of choices turn halos on.
    m_bHalos = RandomInt(1, 100) <= 70;
    // About 65 % of choices give a dark blue sky: red and green 0 to 40, blue 60 to 200. The rest
    // take a random colour scaled by 0.6.
    if (RandomInt(1, 100) <= 65) {
        // The draws go into named locals because argument evaluation order is unspecified, so
        // writing them inside RGB would leave the channel each draw lands in undefined.
        const int r = RandomInt(0, 40), g = RandomInt(0, 40);
        m_colBkg = RGB(r, g, RandomInt(60, 200));
    } else {
        m_colBkg = ScaleColour(RandomColour(), 0.6);
    }
    // Stars are near white: each channel is 225 to 255, drawn in a fixed order as above.
    const int r = RandomInt(225, 255), g = RandomInt(225, 255);
    m_colStar = RGB(r, g, RandomInt(225, 255));
    double hr, hg, hb;
    // A fully saturated random hue, converted to bytes with rounding and mixed half and half with
    // the star colour, gives a tinted halo.
    HsvToRgb(RandomReal(0, 359.9), 1.0, 1.0, hr, hg, hb);
    m_colHalo = MixColours(0.5, m_colStar,
                           RGB(int(hr * 255 + 0.5), int(hg * 255 + 0.5), int(hb * 255 + 0.5)));
    m_iBkgEner = unsigned(RandomInt(20, 90));
    m_iNumStars = unsigned(RandomInt(600, 6000));
    m_iSpikedPcent = unsigned(RandomInt(2, 15));
    m_SpikeDiam = RandomReal(1, 7);
}

namespace {

struct CStar {
    double x, y, b;
};

} // namespace

bool CStardust::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy, W = dst.Width(), H = dst.Height();

    SetPercent(ctx.progress, 0, 10, 0, "big banging...");
    std::vector<std::uint8_t> vField;
    // Apply stops with false if the force field cannot be copied.
    if (!CopyForceField(src, ctx.hsv, ctx.progress, vField)) return false;
    // Levels spread over the whole range, so a night scene still sketches
    // its shapes.
    StretchField(vField);
    // The blur radius is 0.8 % of the source diagonal and at least 1; a 1000 by 750 source
    // (diagonal 1250) gets radius 10.
    const std::vector<float> vGas =
        BlurredField(vField, sz, std::max(1, int(0.008 * Diagonal(sz))), 2);
    // Twelve noise cells across, with rows scaled by the aspect ratio so cells stay roughly
    // square; 800 by 600 gives 9 rows.
    const int nCellsY = std::max(1, int(std::lround(12.0 * h / w)));
    const CValueNoise noise(12, nCellsY, 4);

    // The nebula: the photo's light parts glow as gas over deep space.
    SetStatusText(ctx.progress, "Background energy...");
    // The energy is clamped to 100 and becomes a factor from 0 to 1.
    const double E = std::min(100u, m_iBkgEner) / 100.0;
    std::vector<float> vGlow(vGas.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            // The 1.5 power holds mid-tones back: gas at 128 gives about 0.35 before the energy
            // and noise factors. Noise is sampled at pixel centres in 0-to-1 coordinates.
            vGlow[i] = float(E * std::pow(vGas[i] / 255.0, 1.5) *
                             (0.5 + 0.5 * noise.At((x + 0.5) / w, (y + 0.5) / h)));
        }
    // A fresh seed each run, so the grain pattern differs between runs.
    const std::uint32_t uGrain = std::uint32_t(RandomInt(0, 32767));
    // Channels are in blue, green, red order to match byte order in a destination row, where p[0]
    // receives bk[0].
    const double bk[3] = {double(GetBValue(m_colBkg)), double(GetGValue(m_colBkg)),
                          double(GetRValue(m_colBkg))};
    const double hl[3] = {double(GetBValue(m_colHalo)), double(GetGValue(m_colHalo)),
                          double(GetRValue(m_colHalo))};
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* p = dst.Row(Y);
        // Maps a destination pixel centre to source coordinates; with aa 2, row 0 samples at
        // -0.25.
        const double sy = (Y + 0.5) / aa - 0.5;
        for (int X = 0; X < W; ++X, p += 3) {
            const double g = MapBilinear(vGlow.data(), sz, 1, 0, (X + 0.5) / aa - 0.5, sy);
            // Grain is an integer from -2 to 2. It is hashed on source-pixel coordinates, so it is
            // constant over each aa by aa block.
            const int grain = int(HashNoise(uGrain, X / aa, Y / aa) % 5) - 2;
            for (int j = 0; j < 3; ++j)
                p[j] = std::uint8_t(std::clamp(
                    bk[j] * (0.25 + 0.75 * g) + hl[j] * 0.45 * g * g + grain, 0.0, 255.0));
        }
        // Abort is checked once per row; this stage fills progress from 10 to 40.
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 10, 40, Y * 100 / H);
    }

    // Stars crowd where the picture is bright.
    SetStatusText(ctx.progress, "Astronomy Dominee...");
    const int nStars = int(std::min(m_iNumStars, 50000u));
    // The spike diameter, clamped to Describe's limits, is used later as a percentage of the
    // destination diagonal.
    const double dSpikePcent = std::clamp(m_SpikeDiam, 0.25, 10.0);
    const int iSpiked = int(std::min(m_iSpikedPcent, 100u));
    std::vector<CStar> vSpiked;
    const std::uint8_t hb = GetBValue(m_colHalo), hg = GetGValue(m_colHalo),
                       hr = GetRValue(m_colHalo);
    for (int i = 0; i < nStars; ++i) {
        double X = 0, Y = 0;
        int v = 0;
        // Rejection sampling: a try is kept with chance about (40 + 0.85 v) / 256, about 16 % on
        // black and certain at v 255. If all 16 tries fail, the last position is kept, so dark
        // areas still get some stars.
        for (int t = 0; t < 16; ++t) {
            X = RandomReal(0, 1) * W, Y = RandomReal(0, 1) * H;
            // Destination coordinates are divided by aa and clamped to the last row and column to
            // index the field.
            v = vField[std::size_t(std::min(h - 1, int(Y / aa))) * w +
                       std::min(w - 1, int(X / aa))];
            if (RandomInt(0, 255) < 40 + 0.85 * v) break;
        }
        const double b = (0.35 + 0.65 * v / 255.0) * RandomReal(0.4, 1);
        // Half the stars lean warm and half cool. The tint is mixed with the star colour at a
        // random weight of up to 0.3.
        const COLORREF colTint = RandomBool() ? RGB(255, 210, 170) : RGB(180, 200, 255);
        const COLORREF col = MixColours(RandomReal(0, 0.3), colTint, m_colStar);
        // Core radius grows with b squared: b 1 gives 2.5 aa, and the dimmest star about 0.54 aa.
        const double rc = aa * (0.5 + 2 * b * b);
        if (m_bHalos) {
            // The halo is six times the core radius. Its additive level peaks at 0.3 times b times
            // 255 and falls off with the cube of 1 - d. The box is padded by a pixel on each side
            // so truncating the bounds cannot clip the disc.
            const double rh = 6 * rc, k = 0.3 * b * 255;
            ShadeBox(dst, RECT{int(X - rh - 1), int(Y - rh - 1), int(X + rh + 2), int(Y + rh + 2)},
                     [&](int x, int y) -> std::optional<CShade> {
                         const double dx = x + 0.5 - X, dy = y + 0.5 - Y;
                         const double d = std::sqrt(dx * dx + dy * dy) / rh;
                         if (d >= 1) return std::nullopt;
                         return CShade{RGB(hr, hg, hb), int(k * (1 - d) * (1 - d) * (1 - d) + 0.5),
                                       EBlend::Add};
                     });
        }
        // The core keeps a pixel's worth of light however small it is.
        const double rCore = std::max(rc, 0.75 * aa);
        ShadeBox(
            dst,
            RECT{int(X - rCore - 1), int(Y - rCore - 1), int(X + rCore + 2), int(Y + rCore + 2)},
            [&](int x, int y) -> std::optional<CShade> {
                const double dx = (x + 0.5 - X) / rCore, dy = (y + 0.5 - Y) / rCore;
                const double q = dx * dx + dy * dy;
                if (q >= 1) return std::nullopt;
                // q is the squared normalised distance, so the core adds 255 at its centre and
                // falls to 0 at its rim along (1 - q) squared.
                return CShade{col, int(255 * (1 - q) * (1 - q) + 0.5), EBlend::Add};
            });
        // Each star joins the spiked list with chance iSpiked percent.
        if (RandomInt(0, 99) < iSpiked) vSpiked.push_back({X, Y, b});
        // Every 64th star checks for abort and moves progress from 40 to 80.
        if ((i & 63) == 63) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 40, 80, i * 100 / std::max(1, nStars));
        }
    }

    // Diffraction spikes, all at one angle as in one telescope.
    SetStatusText(ctx.progress, "Gravitas...");
    // The angle is 0 or 45 degrees, in radians, shared by every spike.
    const double th0 = RandomBool() ? 0.0 : 0.785398163397;
    const double dSpikeHalf = PercentOfDiagonal(dSpikePcent, dst.Size()) / 2;
    const COLORREF colSpike = m_colStar;
    // Adds one strip from the star along ang. t is the fraction of the length along the strip and
    // q the distance across it over wid. At t 0.3, floor(2.4) is 2, so the strength is 0.75 times
    // k0, falling linearly to 0 at the edges across the strip.
    auto arm = [&](double X, double Y, double ang, double len, double wid, double k0) {
        const double ux = std::cos(ang), uy = std::sin(ang);
        const double ex = X + ux * len, ey = Y + uy * len;
        const RECT rc{int(std::min(X, ex) - wid - 1), int(std::min(Y, ey) - wid - 1),
                      int(std::max(X, ex) + wid + 2), int(std::max(Y, ey) + wid + 2)};
        ShadeBox(dst, rc, [&](int x, int y) -> std::optional<CShade> {
            const double dx = x + 0.5 - X, dy = y + 0.5 - Y;
            const double t = (dx * ux + dy * uy) / len, q = std::fabs(dy * ux - dx * uy) / wid;
            if (t < 0 || t >= 1 || q >= 1) return std::nullopt;
            // Eight steps fading from the star outwards.
            const double fade = k0 * (1 - std::floor(t * 8) / 8);
            return CShade{colSpike, int(255 * fade * (1 - q) + 0.5), EBlend::Add};
        });
    };
    const int nSpiked = int(vSpiked.size());
    for (int i = 0; i < nSpiked; ++i) {
        const CStar& s = vSpiked[std::size_t(i)];
        // Four main arms, 90 degrees apart, scaled in length by brightness, aa wide, at strength
        // 0.9.
        for (int k = 0; k < 4; ++k)
            arm(s.x, s.y, th0 + k * 1.5707963268, dSpikeHalf * s.b, double(aa), 0.9);
        // Stars brighter than 0.8 get four more arms turned 45 degrees, half as long, 0.7 times as
        // wide and at 0.6 strength.
        if (s.b > 0.8)
            for (int k = 0; k < 4; ++k)
                arm(s.x, s.y, th0 + 0.785398163397 + k * 1.5707963268, dSpikeHalf * s.b / 2,
                    0.7 * aa, 0.6);
        if ((i & 63) == 63) {
            if (ctx.AbortRequested()) return false;
            // nSpiked is at least 1 inside the loop, so the division is defined.
            SetPercent(ctx.progress, 80, 100, i * 100 / nSpiked);
        }
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    // An abort during the spike stage still yields false.
    return !ctx.AbortRequested();
}
