#include "WarpPrint.h"

#include "EffectHelpers.h"
#include "Palettes.h"
#include "Paper.h"
#include "base/ZrfMath.h"
#include "engine/HsvSelection.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Print...", "Warp...", "Weft...", nullptr};

const CFilterInfo INFO = {247, "Warp Print Settings", STATUS_TEXTS, STAGE_TEXTS};

// The undyed weft showing between and across the warp threads.
constexpr COLORREF WEFT = RGB(228, 218, 196);

// The dye of each source pixel, as an index into the palette. The photo's
// tones are first spread over the whole range (a dark photo prints like a
// normal one, not in black); the nearest dye is then found with colour
// weighted over brightness, so greys go to the neutral dyes.
std::vector<std::uint8_t> PrintMap(const CDADC& src, const COLORREF* pPalette, int n) {
    const int w = src.Width(), h = src.Height();
    std::vector<std::uint8_t> vLuma(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int x = 0; x < w; ++x, p += 3)
            vLuma[std::size_t(y) * w + x] = Clamp8(0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0]);
    }
    std::uint8_t aTone[256];
    ToneStretchTable(vLuma.data(), vLuma.size(), aTone);
    struct CDye {
        double y, u, v;
    };
    auto weighted = [](double r, double g, double b) {
        const double Y = 0.299 * r + 0.587 * g + 0.114 * b;
        return CDye{Y, 2 * (r - Y), 2 * (b - Y)};
    };
    std::array<CDye, 16> aDyes{};
    for (int i = 0; i < n; ++i)
        aDyes[std::size_t(i)] =
            weighted(GetRValue(pPalette[i]), GetGValue(pPalette[i]), GetBValue(pPalette[i]));
    std::vector<std::uint8_t> vOut(vLuma.size());
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const std::size_t k = std::size_t(y) * w + x;
            const double s = (aTone[vLuma[k]] + 1.0) / (vLuma[k] + 1.0);
            const CDye c = weighted(std::min(255.0, p[2] * s), std::min(255.0, p[1] * s),
                                    std::min(255.0, p[0] * s));
            int iBest = 0;
            double dBest = 1e300;
            for (int i = 0; i < n; ++i) {
                const CDye& d = aDyes[std::size_t(i)];
                const double e = (c.y - d.y) * (c.y - d.y) + (c.u - d.u) * (c.u - d.u) +
                                 (c.v - d.v) * (c.v - d.v);
                if (e < dBest) dBest = e, iBest = i;
            }
            vOut[k] = static_cast<std::uint8_t>(iBest);
        }
    }
    return vOut;
}

} // namespace

CWarpPrint::CWarpPrint() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CWarpPrint::Info() const {
    return INFO;
}

void CWarpPrint::Describe(CParamTable& t) {
    t.Int("m_iNumWarpLines", m_iNumWarpLines, 10500)
        .Caption("Number of Warp Lines")
        .UiRange(1, 25000);
    t.Real("m_Error", m_Error, 2.6).Limits(0.2, 5).Caption("Error");
    t.Colours("m_Palette", m_Palette, 16, STANDARD_PALETTE).Caption("Palette");
}

void CWarpPrint::AutoChoose(CHsvSelection&, SIZE) {
    m_iNumWarpLines = RandomInt(6000, 20000);
    m_Error = RandomReal(0.3, 4);
    switch (RandomInt(0, 2)) {
    case 0:
        std::copy(STANDARD_PALETTE, STANDARD_PALETTE + 16, m_Palette);
        break;
    case 1: {
        // Indigo, madder, ochre, black and cream, and shades of them.
        const COLORREF aIkat[6] = {RGB(30, 40, 90),   RGB(60, 80, 150), RGB(160, 40, 30),
                                   RGB(200, 150, 50), RGB(0, 0, 0),     RGB(240, 230, 205)};
        for (int i = 0; i < 16; ++i)
            m_Palette[i] = i < 6 ? aIkat[i] : WobbleColor(aIkat[RandomInt(0, 5)], 0.15);
        break;
    }
    default: {
        // One family of hues, with black and white.
        const double dHue = RandomReal(0, 360);
        m_Palette[0] = RGB(0, 0, 0);
        m_Palette[1] = RGB(255, 255, 255);
        for (int i = 2; i < 16; ++i) {
            const double h = std::fmod(dHue + RandomReal(-40, 40) + 360, 360);
            m_Palette[i] = CHsvSelection(h, RandomReal(0.3, 0.9), RandomReal(0.15, 0.95)).Colour();
        }
        break;
    }
    }
}

bool CWarpPrint::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int w = src.Width(), h = src.Height(), W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 5, 0);
    SetStatusText(ctx.progress, "Print...");
    const std::vector<std::uint8_t> vPrint = PrintMap(src, m_Palette, 16);
    auto dyeAt = [&](double X, double Y) {
        const int x = std::clamp(int(std::floor(X / aa)), 0, w - 1);
        const int y = std::clamp(int(std::floor(Y / aa)), 0, h - 1);
        return m_Palette[vPrint[std::size_t(y) * w + x]];
    };
    if (ctx.AbortRequested()) return false;

    // Threads at least two pixels of the original apart, so the weave shows at
    // every level; each thread is shifted along its length, neighbours
    // together (the stepped flames of ikat), with a little of its own.
    const double p = std::max(2.0 * aa, PercentOfDiagonal(0.35, dst.Size()));
    const int n = std::max(1, int(std::ceil(W / p)));
    const double E = PercentOfDiagonal(std::clamp(m_Error, 0.2, 5.0), dst.Size());
    std::vector<double> vShift(static_cast<std::size_t>(n));
    for (double& r : vShift)
        r = RandomReal(-1, 1);
    const CValueNoise noise(std::max(1, n / 6), 1, 1);
    for (int i = 0; i < n; ++i) {
        const double N = 2 * noise.At((i + 0.5) / n, 0) - 1;
        vShift[std::size_t(i)] = std::clamp(E * (1.25 * N + 0.25 * vShift[std::size_t(i)]), -E, E);
    }
    // A thread covers four fifths of its pitch; the weft shows in the rest.
    // Band edges and the weft's crossings blend by the share of a pixel they
    // cover, so every level weaves the same cloth.
    const double dBand = 0.8 * p;
    auto blendBand = [&](int Y, double xL, double xR, COLORREF col, double dStrength) {
        xL = std::max(0.0, xL), xR = std::min(double(W), xR);
        if (xR <= xL || dStrength <= 0) return;
        const std::uint8_t b = GetBValue(col), g = GetGValue(col), r = GetRValue(col);
        const int x1 = int(std::ceil(xR));
        std::uint8_t* q = dst.Row(Y) + std::size_t(xL) * 3;
        for (int X = int(xL); X < x1; ++X, q += 3) {
            const double c = dStrength * (std::min(xR, X + 1.0) - std::max(xL, double(X)));
            if (c >= 1) {
                q[0] = b, q[1] = g, q[2] = r;
                continue;
            }
            const int a = int(c * 256);
            q[0] = std::uint8_t(q[0] + ((b - q[0]) * a >> 8));
            q[1] = std::uint8_t(q[1] + ((g - q[1]) * a >> 8));
            q[2] = std::uint8_t(q[2] + ((r - q[2]) * a >> 8));
        }
    };

    // The weft ground, alternate picks a little lighter and darker.
    for (int Y = 0; Y < H; ++Y) {
        const COLORREF col = ScaleColour(WEFT, int((Y + 0.5) / p) % 2 ? 0.95 : 1.05);
        std::uint8_t* q = dst.Row(Y);
        for (int X = 0; X < W; ++X, q += 3)
            q[0] = GetBValue(col), q[1] = GetGValue(col), q[2] = GetRValue(col);
    }
    ctx.psOp.FillRect(POINT{0, 0}, POINT{W, H}, WEFT);
    ctx.psOp.SetLineWidth(dBand);
    // Every thread dyed down its whole length first, so no weft shows through
    // where the dashes happen to miss; the vector file gets one line per run
    // of one dye.
    for (int i = 0; i < n; ++i) {
        const double e = vShift[std::size_t(i)], xc = (i + 0.5) * p;
        int yRun = 0;
        COLORREF colRun = dyeAt(xc, -e);
        for (int Y = 0; Y <= H; ++Y) {
            const COLORREF col = Y < H ? dyeAt(xc, Y + 0.5 - e) : ~colRun;
            if (col != colRun) {
                ctx.psOp.SetRGBColor(colRun);
                ctx.psOp.WriteLine(xc, yRun, xc, Y);
                yRun = Y, colRun = col;
            }
            if (Y < H) blendBand(Y, xc - dBand / 2, xc + dBand / 2, col, 1);
        }
        if (i % 64 == 63 && ctx.AbortRequested()) return false;
    }
    SetPercent(ctx.progress, 0, 5, 100);

    // Dyed dashes, each sampled where it belongs and drawn where its shifted
    // thread carries it, its ends tapering to half width over one pitch: the
    // feathered flames.
    SetStatusText(ctx.progress, "Warp...");
    const int nDashes = std::clamp(m_iNumWarpLines, 100, 200000);
    for (int k = 0; k < nDashes; ++k) {
        const int i = RandomInt(0, n - 1);
        const double yTop = RandomReal(-E, H + E);
        const double dLen = RandomReal(3, 12) * p;
        const double e = vShift[std::size_t(i)], xc = (i + 0.5) * p;
        const COLORREF col = dyeAt(xc, yTop + dLen / 2 - e + RandomReal(-E / 5, E / 5));
        const double yEnd = yTop + dLen;
        const int y0 = std::max(0, int(std::floor(yTop))), y1 = std::min(H, int(std::ceil(yEnd)));
        for (int Y = y0; Y < y1; ++Y) {
            const double dEnd = std::min(Y + 0.5 - yTop, yEnd - (Y + 0.5));
            const double dHalf = dBand / 2 * (0.5 + 0.5 * std::clamp(dEnd / p, 0.0, 1.0));
            const double dRow = std::min(yEnd, Y + 1.0) - std::max(yTop, double(Y));
            blendBand(Y, xc - dHalf, xc + dHalf, col, dRow);
        }
        if (y0 < y1) {
            // Cut to the cloth, as the raster is.
            ctx.psOp.SetRGBColor(col);
            ctx.psOp.WriteLine(xc, std::max(0.0, yTop), xc, std::min(double(H), yEnd));
        }
        if (k % 256 == 255) {
            if (ctx.AbortRequested()) return false;
            SetPercent(ctx.progress, 5, 85, (k + 1) * 100 / nDashes);
        }
    }

    // Plain weave: in the first third of each pick the weft passes over
    // every other thread, alternating from pick to pick.
    SetStatusText(ctx.progress, "Weft...");
    for (int Y = 0; Y < H; ++Y) {
        // How much of this row each pick's crossing covers.
        const int k0 = int(Y / p);
        for (int k = k0; k <= k0 + 1; ++k) {
            const double dOver = std::min(Y + 1.0, k * p + p / 3) - std::max(double(Y), k * p);
            if (dOver <= 0) continue;
            for (int i = (k % 2) ? 0 : 1; i < n; i += 2)
                blendBand(Y, i * p, (i + 1) * p, WEFT, 0.45 * dOver);
        }
        if (Y % 64 == 63 && ctx.AbortRequested()) return false;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
