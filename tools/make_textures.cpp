// Makes the texture images shipped in ReadOnlyData/Textures: a charcoal paper
// grain ("Charcoal-Type-I") and a woven canvas ("Texture-1"). Both are drawn
// from seeded noise, so every run writes the same pictures, and both tile
// without seams, since effects repeat them over the whole picture.
//
// Usage: make_textures FOLDER
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int SIDE = 256; // every period below divides it

// A small generator of our own, so the pictures do not depend on the library.
class CNoiseRandom {
public:
    explicit CNoiseRandom(std::uint32_t uSeed) : m_uState(uSeed * 2654435761u + 1) {}
    double Next() { // 0..1
        m_uState ^= m_uState << 13;
        m_uState ^= m_uState >> 17;
        m_uState ^= m_uState << 5;
        return (m_uState & 0xFFFFFF) / double(0x1000000);
    }

private:
    std::uint32_t m_uState;
};

struct CField {
    std::vector<double> v = std::vector<double>(SIDE * SIDE, 0.0);
    double& At(int x, int y) { return v[((y + SIDE) % SIDE) * SIDE + (x + SIDE) % SIDE]; }
};

double Smooth(double t) {
    return t * t * (3 - 2 * t);
}

// Value noise with a lattice of n x n cells over the tile, wrapping round.
void AddValueNoise(CField& f, int n, double dAmp, CNoiseRandom& rnd) {
    std::vector<double> lattice(n * n);
    for (double& d : lattice)
        d = rnd.Next() * 2 - 1;
    const double dCell = double(SIDE) / n;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const double gx = x / dCell, gy = y / dCell;
            const int ix = int(gx), iy = int(gy);
            const double tx = Smooth(gx - ix), ty = Smooth(gy - iy);
            auto L = [&](int i, int j) { return lattice[(j % n) * n + (i % n)]; };
            const double a = L(ix, iy) + (L(ix + 1, iy) - L(ix, iy)) * tx;
            const double b = L(ix, iy + 1) + (L(ix + 1, iy + 1) - L(ix, iy + 1)) * tx;
            f.At(x, y) += dAmp * (a + (b - a) * ty);
        }
}

// Cellular noise: distance to the nearest of one jittered point per cell of
// n x n cells, wrapping round; 0 at a point, about 1 between points.
void AddCells(CField& f, int n, double dAmp, CNoiseRandom& rnd) {
    const double dCell = double(SIDE) / n;
    std::vector<double> px(n * n), py(n * n);
    for (int i = 0; i < n * n; ++i) {
        px[i] = (i % n + 0.15 + 0.7 * rnd.Next()) * dCell;
        py[i] = (i / n + 0.15 + 0.7 * rnd.Next()) * dCell;
    }
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const int cx = int(x / dCell), cy = int(y / dCell);
            double dBest = 1e9;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const int ci = cx + i, cj = cy + j;
                    const int k = ((cj + n) % n) * n + (ci + n) % n;
                    // The neighbour's point, moved by whole tiles to lie next to us.
                    const double qx = px[k] + (ci < 0 ? -SIDE : ci >= n ? SIDE : 0);
                    const double qy = py[k] + (cj < 0 ? -SIDE : cj >= n ? SIDE : 0);
                    dBest = std::min(dBest, std::hypot(qx - x, qy - y));
                }
            f.At(x, y) += dAmp * std::min(1.0, dBest / (dCell * 0.75));
        }
}

// Light from the top left over a height field: 1 flat, more facing the light.
double Shade(CField& h, int x, int y, double dStrength) {
    const double dx = h.At(x + 1, y) - h.At(x - 1, y);
    const double dy = h.At(x, y + 1) - h.At(x, y - 1);
    return 1.0 - dStrength * (dx + dy);
}

int Byte(double d) {
    return std::clamp(int(std::lround(d)), 0, 255);
}

void Put(CDADC& img, int x, int y, double r, double g, double b) {
    std::uint8_t* p = img.Row(y) + 3 * x;
    p[0] = static_cast<std::uint8_t>(Byte(b));
    p[1] = static_cast<std::uint8_t>(Byte(g));
    p[2] = static_cast<std::uint8_t>(Byte(r));
}

// Charcoal paper: a near-white sheet whose tooth is a field of shallow
// dimples, with faint laid lines and fine fibres; the pits are darker, where
// charcoal would catch.
void MakeCharcoalPaper(CDADC& img) {
    CNoiseRandom rnd(1701);
    CField tooth, fibre;
    AddCells(tooth, 40, 1.0, rnd);
    AddValueNoise(tooth, 128, 0.25, rnd);
    AddValueNoise(fibre, 64, 0.5, rnd);
    AddValueNoise(fibre, 32, 0.5, rnd);
    AddValueNoise(fibre, 8, 0.6, rnd);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            // Laid lines across the sheet, every 8 pixels, slightly wavy.
            const double dLaid =
                0.5 + 0.5 * std::cos(2 * std::numbers::pi * (y + 1.5 * fibre.At(x, y)) / 8);
            const double dHeight = tooth.At(x, y) + 0.15 * dLaid;
            const double dShade = Shade(tooth, x, y, 0.3);
            double v = 222 + 24 * dHeight + 7 * fibre.At(x, y);
            v *= std::clamp(dShade, 0.88, 1.08);
            if (rnd.Next() < 0.004) v -= 25; // the odd dark fleck in the pulp
            Put(img, x, y, v + 2, v + 1, v - 4);
        }
}

// Canvas: a plain weave of linen-coloured threads, four pixels wide, each
// rounded across its width and uneven along its length; the thread on top
// alternates from crossing to crossing.
void MakeCanvas(CDADC& img) {
    CNoiseRandom rnd(4242);
    constexpr int T = 4; // thread width; 2 T divides the tile
    std::vector<double> warp(SIDE / T), weft(SIDE / T);
    for (double& d : warp)
        d = rnd.Next() * 2 - 1;
    for (double& d : weft)
        d = rnd.Next() * 2 - 1;
    CField slub, fuzz;
    AddValueNoise(slub, 16, 1.0, rnd);
    AddValueNoise(fuzz, 128, 0.6, rnd);
    AddValueNoise(fuzz, 64, 0.4, rnd);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const int i = x / T, j = y / T;
            const bool bWarpOnTop = (i + j) % 2 == 0;
            // Position across the thread on top (0 edge, 1 middle) and along it.
            const double dAcross = bWarpOnTop ? (x % T + 0.5) / T : (y % T + 0.5) / T;
            const double dAlong =
                bWarpOnTop ? (y % (2 * T) + 0.5) / (2 * T) : (x % (2 * T) + 0.5) / (2 * T);
            const double dRound = std::sin(std::numbers::pi * dAcross); // rounded thread
            const double dDip =
                0.75 + 0.25 * std::sin(std::numbers::pi * dAlong); // dips under its crossing
            const double dThread = bWarpOnTop ? warp[i] : weft[j];
            double v =
                135 + 70 * dRound * dDip + 16 * dThread + 12 * slub.At(x, y) + 12 * fuzz.At(x, y);
            // Warp and weft take the light slightly differently.
            if (!bWarpOnTop) v *= 0.96;
            Put(img, x, y, v * 1.00, v * 0.93, v * 0.78);
        }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make_textures FOLDER\n", stderr);
        return 2;
    }
    const std::string szFolder = argv[1];
    SetJpgQuality(92);
    CDADC paper(SIZE{SIDE, SIDE}), canvas(SIZE{SIDE, SIDE});
    if (!paper.IsValid() || !canvas.IsValid()) return 1;
    MakeCharcoalPaper(paper);
    MakeCanvas(canvas);
    const std::string szPaper = szFolder + "/Charcoal-Type-I.JPG";
    const std::string szCanvas = szFolder + "/Texture-1.JPG";
    if (!paper.WriteImageFile(szPaper.c_str()) || !canvas.WriteImageFile(szCanvas.c_str())) {
        std::fprintf(stderr, "make_textures: cannot write into %s\n", szFolder.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", szPaper.c_str(), szCanvas.c_str());
    return 0;
}
