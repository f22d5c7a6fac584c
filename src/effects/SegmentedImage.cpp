/*
 * Cuts the picture into pieces of similar colour and paints each piece as a flat sheet over a
 * background, with thin cuts between pieces. Apply copies the source into floats and blurs it. It
 * builds every eight-neighbour edge, sorts them by colour distance with a counting sort, and
 * merges pieces in ascending weight through CPieces. Specks are then absorbed and pieces
 * relabelled densely. Finally it averages the unblurred colours per label and draws at the
 * destination's resolution, deciding cut or fill by comparing labels a few pixels apart.
 */
#include "SegmentedImage.h"

#include "EffectHelpers.h"
#include "base/ZrfMath.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Both lists end in nullptr; Apply passes the same two status strings to SetPercent as it changes
// phase.
const char* const STATUS_TEXTS[] = {"Scissors...", "Snip Snip.......", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 298,
                          .pszDialogCaption = "Segmented Image Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iSmoothing = 2};

// Disjoint pieces with, per root, the size and the largest edge weight inside.
struct CPieces {
    // vParent links each pixel toward its root; vSize and vInt are meaningful only at roots, where
    // vInt is the largest edge weight used to join that piece.
    std::vector<int> vParent, vSize;
    std::vector<float> vInt;
    explicit CPieces(int n)
        : vParent(std::size_t(n)), vSize(std::size_t(n), 1), vInt(std::size_t(n), 0) {
        for (int i = 0; i < n; ++i)
            vParent[std::size_t(i)] = i;
    }
    // Path halving: every step points a node at its grandparent, so chains shorten for later calls
    // without recursion.
    int Find(int a) {
        while (vParent[std::size_t(a)] != a) {
            vParent[std::size_t(a)] = vParent[std::size_t(vParent[std::size_t(a)])];
            a = vParent[std::size_t(a)];
        }
        return a;
    }
    // Callers pass two distinct roots from Find. The smaller piece hangs under the larger, keeping
    // trees shallow; the new root's inner weight is the largest of both pieces and the joining
    // edge.
    void Join(int a, int b, float w) {
        if (vSize[std::size_t(a)] < vSize[std::size_t(b)]) std::swap(a, b);
        vParent[std::size_t(b)] = a;
        vSize[std::size_t(a)] += vSize[std::size_t(b)];
        vInt[std::size_t(a)] = std::max({vInt[std::size_t(a)], vInt[std::size_t(b)], w});
    }
};

} // namespace

CSegmentedImage::CSegmentedImage() {
    SetTableDefaults();
}

const CFilterInfo& CSegmentedImage::Info() const {
    return INFO;
}

void CSegmentedImage::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iThreshold", m_iThreshold, 180).Caption("Piece size").UiRange(10, 800);
}

void CSegmentedImage::AutoChoose(CHsvSelection&, SIZE) {
    // exp of a value from 0 to 2 scales 80 by 1 to about 7.39, so the setting lands between 80 and
    // roughly 591, inside the 10 to 800 UI range.
    m_iThreshold = int(std::lround(80 * std::exp(RandomReal(0, 2))));
    // Across the hundred values of k: 40 give a light paper colour, 30 black, 20 a random colour,
    // and 10 use the image as background.
    const int k = RandomInt(1, 100);
    m_Bkg.m_iGeom = 0;
    m_Bkg.m_bImage = false;
    if (k <= 40) {
        m_Bkg.m_col1 = RandomBool() ? RGB(250, 244, 228) : RGB(255, 255, 255);
    } else if (k <= 70) {
        m_Bkg.m_col1 = RGB(0, 0, 0);
    } else if (k <= 90) {
        m_Bkg.m_col1 = RandomColour();
    } else {
        m_Bkg.m_bImage = true;
    }
    // Both background colours are set equal.
    m_Bkg.m_col2 = m_Bkg.m_col1;
}

bool CSegmentedImage::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const SIZE sz = src.Size();
    const int aa = ctx.GetAALevel();
    const int w = sz.cx, h = sz.cy;
    const int n = w * h;
    SetPercent(ctx.progress, 0, 5, 0, "Scissors...");
    // Float copy of every source row, three channels per pixel in row order, so the blur and the
    // edge weights work on one buffer.
    std::vector<float> vC(std::size_t(n) * 3);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int i = 0; i < w * 3; ++i)
            vC[std::size_t(y) * w * 3 + std::size_t(i)] = p[i];
    }
    // Three channels, radius 1, two passes, the same argument order BlurredField uses; smoothing
    // first keeps pixel grain from splitting pieces.
    BoxBlur(vC.data(), sz, 3, 1, 2);

    // Edges to the right and the three neighbours below, ordered by weight
    // through counting so the cost stays linear.
    constexpr int NW = 442;
    // Colour distance of the blurred pixels rounded to an integer, for example channel differences
    // 3, 4, 0 give 5. The largest possible distance is about 441.7, so 441 caps the last of the
    // 442 buckets.
    auto weight = [&](int a, int b) {
        const float* p = &vC[std::size_t(a) * 3];
        const float* q = &vC[std::size_t(b) * 3];
        const float d0 = p[0] - q[0], d1 = p[1] - q[1], d2 = p[2] - q[2];
        return std::min(NW - 1, int(std::sqrt(d0 * d0 + d1 * d1 + d2 * d2) + 0.5f));
    };
    // Each pixel offers its right, lower, lower-right and lower-left neighbour, so every
    // eight-neighbour pair is visited exactly once. The visiting order is the same on both passes,
    // which the counting sort relies on.
    auto forEachEdge = [&](auto fn) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int a = y * w + x;
                if (x + 1 < w) fn(a, a + 1);
                if (y + 1 < h) {
                    fn(a, a + w);
                    if (x + 1 < w) fn(a, a + w + 1);
                    if (x > 0) fn(a, a + w - 1);
                }
            }
    };
    // Counts go one slot ahead, at weight plus one, so the prefix sum below leaves vStart[wt] as
    // the first slot of weight wt. For example 5 edges of weight 0 and 2 of weight 1 give 0, 5, 7;
    // vStart[NW] is then the total.
    std::vector<std::size_t> vStart(NW + 1, 0);
    forEachEdge([&](int a, int b) { ++vStart[std::size_t(weight(a, b)) + 1]; });
    for (int i = 0; i < NW; ++i)
        vStart[std::size_t(i) + 1] += vStart[std::size_t(i)];
    const std::size_t nEdges = vStart[NW];
    std::vector<std::uint32_t> vA(nEdges), vB(nEdges);
    std::vector<std::uint16_t> vW(nEdges);
    {
        // Moving write cursors, one per weight; edges of equal weight keep raster order.
        std::vector<std::size_t> vPos(vStart.begin(), vStart.end() - 1);
        forEachEdge([&](int a, int b) {
            const int wt = weight(a, b);
            const std::size_t i = vPos[std::size_t(wt)]++;
            vA[i] = std::uint32_t(a), vB[i] = std::uint32_t(b), vW[i] = std::uint16_t(wt);
        });
    }
    if (ctx.AbortRequested()) return false;

    // Graph merging: two pieces join when the edge between them is no stronger
    // than the inner variation of either, plus a bonus that fades with size.
    const double k = std::clamp(m_iThreshold, 10, 2000) * std::sqrt(double(n) / 250000.0);
    CPieces pieces(n);
    for (std::size_t i = 0; i < nEdges; ++i) {
        // Edges arrive in ascending weight. Each side's tolerance is its inner weight plus k over
        // its size: with k = 360 two lone pixels join across any weight up to 360. A 100-pixel
        // piece with inner weight 10 only accepts edges up to 13.6.
        const int a = pieces.Find(int(vA[i])), b = pieces.Find(int(vB[i]));
        if (a != b) {
            const double ta = pieces.vInt[std::size_t(a)] + k / pieces.vSize[std::size_t(a)];
            const double tb = pieces.vInt[std::size_t(b)] + k / pieces.vSize[std::size_t(b)];
            if (vW[i] <= std::min(ta, tb)) pieces.Join(a, b, vW[i]);
        }
        // Every 65536 edges, progress moves within 5 to 60 percent and abort is polled.
        if ((i & 65535) == 65535) {
            SetPercent(ctx.progress, 5, 60, int(i * 100 / nEdges));
            if (ctx.AbortRequested()) return false;
        }
    }
    // Specks join a neighbour across their cheapest edge.
    const int iMin = std::max(1, int(n * 0.0005));
    // A second pass over the same ascending order ignores the tolerance. The first edge reaching a
    // small piece is therefore its cheapest, and a piece stops absorbing once both sides reach
    // iMin.
    for (std::size_t i = 0; i < nEdges; ++i) {
        const int a = pieces.Find(int(vA[i])), b = pieces.Find(int(vB[i]));
        if (a != b && (pieces.vSize[std::size_t(a)] < iMin || pieces.vSize[std::size_t(b)] < iMin))
            pieces.Join(a, b, vW[i]);
    }
    // Swapping with empty vectors releases the endpoint arrays before the label and sum buffers
    // are allocated.
    std::vector<std::uint32_t>().swap(vA);
    std::vector<std::uint32_t>().swap(vB);

    // Labels in raster order of each piece's first pixel, then mean colours.
    std::vector<int> vLabel(static_cast<std::size_t>(n)),
        vRootLabel(static_cast<std::size_t>(n), -1);
    int nLabels = 0;
    // Labels count up from 0 in the order each root is first met, giving dense indices into vSum
    // and vCol.
    for (int i = 0; i < n; ++i) {
        const int r = pieces.Find(i);
        if (vRootLabel[std::size_t(r)] < 0) vRootLabel[std::size_t(r)] = nLabels++;
        vLabel[std::size_t(i)] = vRootLabel[std::size_t(r)];
    }
    // Four values per label from the unblurred source: blue, green and red sums, then the pixel
    // count, which is never zero since each label owns a pixel.
    std::vector<double> vSum(std::size_t(nLabels) * 4, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = src.Row(y);
        for (int x = 0; x < w; ++x) {
            double* s = &vSum[std::size_t(vLabel[std::size_t(y * w + x)]) * 4];
            s[0] += p[3 * x], s[1] += p[3 * x + 1], s[2] += p[3 * x + 2], s[3] += 1;
        }
    }
    std::vector<COLORREF> vCol(static_cast<std::size_t>(nLabels));
    for (int l = 0; l < nLabels; ++l) {
        const double* s = &vSum[std::size_t(l) * 4];
        // RGB takes red first, so the sums are read back to front from the blue, green, red order
        // of the rows.
        const COLORREF mean =
            RGB(int(s[2] / s[3] + 0.5), int(s[1] / s[3] + 0.5), int(s[0] / s[3] + 0.5));
        vCol[std::size_t(l)] = WobbleColor(mean, 0.04); // each piece its own sheet of paper
    }

    SetPercent(ctx.progress, 60, 100, 0, "Snip Snip.......");
    // The background fills the whole destination first; cut pixels keep it.
    DrawBackground(dst, src, m_Bkg, ctx.progress);
    if (ctx.AbortRequested()) return false;
    // The destination is aa times the source size; labelAt maps back by integer division.
    const int W = dst.Width(), H = dst.Height();
    const SIZE szDest = dst.Size();
    // A cut at least one source pixel wide, so it survives the reduction.
    const int c = std::max(aa, int(std::lround(PercentOfDiagonal(0.12, szDest))));
    const int sh = std::max(1, int(std::lround(PercentOfDiagonal(0.3, szDest))));
    // Coordinates are clamped to the destination. The min calls cover destinations that are not an
    // exact multiple of the source.
    auto labelAt = [&](int X, int Y) {
        X = std::clamp(X, 0, W - 1), Y = std::clamp(Y, 0, H - 1);
        return vLabel[std::size_t(std::min(h - 1, Y / aa)) * w +
                      std::size_t(std::min(w - 1, X / aa))];
    };
    // A pixel is a cut when the label c pixels to the right or below differs. Cuts therefore form
    // a band of width c on the left and upper side of each boundary.
    auto isCut = [&](int X, int Y) {
        const int l = labelAt(X, Y);
        return labelAt(X + c, Y) != l || labelAt(X, Y + c) != l;
    };
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* pOut = dst.Row(Y);
        for (int X = 0; X < W; ++X) {
            if (!isCut(X, Y)) {
                const COLORREF col = vCol[std::size_t(labelAt(X, Y))];
                pOut[3 * X] = GetBValue(col), pOut[3 * X + 1] = GetGValue(col),
                         pOut[3 * X + 2] = GetRValue(col);
            } else if (X >= sh && Y >= sh && !isCut(X - sh, Y - sh)) {
                // The piece above and to the left casts a small shadow into the cut.
                for (int k3 = 0; k3 < 3; ++k3)
                    pOut[3 * X + k3] = std::uint8_t(pOut[3 * X + k3] * 0.6);
            }
        }
        // After an abort the loop stops and the final return reports failure.
        SetPercent(ctx.progress, 60, 100, int(std::int64_t(Y) * 100 / H));
        if (ctx.AbortRequested()) break;
    }
    SetPercent(ctx.progress, 0, 100, 101, "");
    return !ctx.AbortRequested();
}
