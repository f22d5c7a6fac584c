/*
 * Cuts the image into a grid of tiles and refills each tile from a transformed view of a source
 * tile. Each tile is split into two or four pieces along a diagonal, the centre lines or an
 * ellipse. Each piece gets its own flip or rotation and an optional zoom. Apply builds the whole
 * tile table first, then for each output pixel finds its tile, its local coordinates in [-1, 1],
 * and its piece. It transforms those coordinates and samples the matching spot of the source tile.
 * About 15% of tiles show another tile's content instead of their own.
 */
#include "ImageChaos.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Label index equals the subtype value, matching the enum order MIXED through ELLIPSE below.
const char* const SUB_BLOCK_TYPE_LABELS[] = {"Mixed",      "Rising Triangles", "Falling Triangles",
                                             "Rectangles", "Ellipses",         nullptr};

const char* const STATUS_TEXTS[] = {"I feel funny...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 248,
                          .pszDialogCaption = "Image Chaos Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CImageChaos::CImageChaos() {
    SetTableDefaults();
}

const CFilterInfo& CImageChaos::Info() const {
    return INFO;
}

void CImageChaos::Describe(CParamTable& t) {
    t.Enum("m_eSubType", m_eSubType, 0).Labels(SUB_BLOCK_TYPE_LABELS).Caption("How Tiles Are Cut");
    t.Int("m_iNumXTiles", m_iNumXTiles, 6).Limits(2, 10).Caption("Tiles Across");
    t.Int("m_iNumYTiles", m_iNumYTiles, 6).Limits(2, 10).Caption("Tiles Down");
}

void CImageChaos::AutoChoose(CHsvSelection&, SIZE szImage) {
    // 40% of the time tiles mix cut types; otherwise one of the four fixed types is used.
    m_eSubType = RandomInt(1, 100) <= 40 ? 0 : RandomInt(1, 4);
    m_iNumXTiles = RandomInt(3, 9);
    const double ratio = szImage.cx > 0 ? double(szImage.cy) / szImage.cx : 1.0;
    // Keeps tiles roughly square: 6 across on a 600 x 400 image gives 4 down, then plus or minus
    // one, clamped to 2..10.
    m_iNumYTiles = std::clamp(int(std::lround(m_iNumXTiles * ratio)) + RandomInt(-1, 1), 2, 10);
}

namespace {

enum { MIXED, RISING, FALLING, QUARTERS, ELLIPSE };

struct Piece {
    int iElement; // one of the eight symmetries of the square
    // A value of 1 or less scales local coordinates toward the tile centre, so the piece shows an
    // enlarged middle; 1 / 1.6 gives 0.625.
    double dInvZoom;
};

struct Tile {
    int iType;
    int iSource; // index of the tile whose content it shows
    // Four slots cover the quarters cut; the other cuts fill only the first two.
    Piece pieces[4];
};

int PieceCount(int iType) {
    return iType == QUARTERS ? 4 : 2;
}

// The piece of a tile that local point (u, v) in [-1, 1]^2 lies in.
int PieceAt(int iType, double u, double v) {
    switch (iType) {
    case RISING:
        return u + v > 0 ? 1 : 0; // y grows downwards
    case FALLING:
        return u - v > 0 ? 1 : 0;
    case QUARTERS:
        return (u > 0 ? 1 : 0) + (v > 0 ? 2 : 0);
    default:
        return u * u + v * v < 0.8 ? 0 : 1;
    }
}

// Case 0 is the identity, cases 1 to 3 mirror or half-turn, 4 and 5 are the two quarter turns, and
// 6 and 7 mirror across the diagonals. Every case maps the square [-1, 1]^2 onto itself, so
// samples stay inside the source tile.
void ApplyElement(int e, double& u, double& v) {
    const double a = u, b = v;
    switch (e) {
    case 1:
        u = -a;
        break;
    case 2:
        v = -b;
        break;
    case 3:
        u = -a, v = -b;
        break;
    case 4:
        u = b, v = -a;
        break;
    case 5:
        u = -b, v = a;
        break;
    case 6:
        u = b, v = a;
        break;
    case 7:
        u = -b, v = -a;
        break;
    default:
        break;
    }
}

} // namespace

bool CImageChaos::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const int W = dst.Width(), H = dst.Height();
    SetPercent(ctx.progress, 0, 100, 0, "I feel funny...");

    const int nx = std::clamp(m_iNumXTiles, 2, 10), ny = std::clamp(m_iNumYTiles, 2, 10);
    const int eSub = std::clamp(m_eSubType, 0, 4);
    std::vector<Tile> vTiles(std::size_t(nx) * ny);
    for (int t = 0; t < nx * ny; ++t) {
        Tile& tile = vTiles[t];
        tile.iType = eSub == MIXED ? RandomInt(1, 4) : eSub;
        tile.iSource = RandomInt(1, 100) <= 15 ? RandomInt(0, nx * ny - 1) : t;
        for (int k = 0; k < PieceCount(tile.iType); ++k) {
            tile.pieces[k].iElement = RandomInt(0, 7);
            // Half the pieces are unzoomed; the rest zoom by a random factor between 1 and 1.6.
            tile.pieces[k].dInvZoom = RandomInt(0, 1) ? 1.0 : 1.0 / RandomReal(1.0, 1.6);
        }
    }
    const double tw = double(W) / nx, th = double(H) / ny;
    // Per column: its tile and its local u.
    std::vector<int> vCol(W);
    std::vector<double> vU(W);
    for (int x = 0; x < W; ++x) {
        // The min keeps rounding at the right edge from naming a tile past the last one. The local
        // u runs from just above -1 to just below 1, for example -0.99 and 0.99 at the two edge
        // pixels of a 100-pixel tile.
        vCol[x] = std::min(nx - 1, int((x + 0.5) / tw));
        vU[x] = 2.0 * (x + 0.5 - vCol[x] * tw) / tw - 1.0;
    }

    float bgr[3];
    for (int y = 0; y < H; ++y) {
        const int j = std::min(ny - 1, int((y + 0.5) / th));
        const double v = 2.0 * (y + 0.5 - j * th) / th - 1.0;
        std::uint8_t* p = dst.Row(y);
        for (int x = 0; x < W; ++x, p += 3) {
            const Tile& tile = vTiles[std::size_t(j) * nx + vCol[x]];
            const int k = PieceAt(tile.iType, vU[x], v);
            const Piece& piece = tile.pieces[k];
            double u2 = vU[x] * piece.dInvZoom, v2 = v * piece.dInvZoom;
            ApplyElement(piece.iElement, u2, v2);
            // Row-major tile index, split back into column and row.
            const int si = tile.iSource % nx, sj = tile.iSource / nx;
            // Turns the transformed local point back into destination pixels inside the source
            // tile, where u2 = -1 is its left edge.
            const double dx = (si + (u2 + 1) * 0.5) * tw, dy = (sj + (v2 + 1) * 0.5) * th;
            SampleBilinear(src, dx / aa - 0.5, dy / aa - 0.5, bgr);
            // A slight shade per piece, so the cuts read.
            const float shade = 1.0f + 0.06f * float(k % 3 - 1);
            // For k = 0..3 the shade factors are 0.94, 1.0, 1.06 and 0.94, and the clamp keeps the
            // brightened piece within a byte.
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(std::clamp(bgr[c] * shade + 0.5f, 0.0f, 255.0f));
        }
        if (ctx.AbortRequested()) return false;
        SetPercent(ctx.progress, 0, 100, y * 100 / H);
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
