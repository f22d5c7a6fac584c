#include "PencilSketch.h"

#include "base/ZrfMath.h"
#include "engine/ForceField.h"
#include "imaging/DADC.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char* const STATUS_TEXTS[] = {"Pencil Sketch...", "2B", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {322, "Pencil Sketch Settings", STATUS_TEXTS, STAGE_TEXTS};

// The largest sum of edge values over a (2r + 1)-square (clipped) anywhere in
// the map: running column sums, then a running sum along each row.
long long MaxBoxSum(const std::uint8_t* pFF, SIZE sz, int r) {
    const int w = sz.cx, h = sz.cy;
    std::vector<long long> col(static_cast<std::size_t>(w), 0);
    for (int y = 0; y < std::min(r, h); ++y)
        for (int x = 0; x < w; ++x)
            col[std::size_t(x)] += pFF[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    long long llMax = 0;
    for (int y = 0; y < h; ++y) {
        if (y + r < h)
            for (int x = 0; x < w; ++x)
                col[std::size_t(x)] += pFF[std::size_t(y + r) * std::size_t(w) + std::size_t(x)];
        if (y - r - 1 >= 0)
            for (int x = 0; x < w; ++x)
                col[std::size_t(x)] -=
                    pFF[std::size_t(y - r - 1) * std::size_t(w) + std::size_t(x)];
        long long llSum = 0;
        for (int x = 0; x < std::min(r, w); ++x)
            llSum += col[std::size_t(x)];
        for (int x = 0; x < w; ++x) {
            if (x + r < w) llSum += col[std::size_t(x + r)];
            if (x - r - 1 >= 0) llSum -= col[std::size_t(x - r - 1)];
            llMax = std::max(llMax, llSum);
        }
    }
    return llMax;
}

} // namespace

CPencilSketch::CPencilSketch() {
    SetTableDefaults();
}

const CFilterInfo& CPencilSketch::Info() const {
    return INFO;
}

void CPencilSketch::Describe(CParamTable& t) {
    t.Real("m_FillPcent", m_FillPcent, 50.0).Limits(0, 100).Caption("Background Shading");
    // Below 255 the line band keeps a width; near it hardly an edge reaches the
    // band. At 0 the band takes in the edgeless paper too and paints it white.
    t.Int("m_iThresh", m_iThresh, 127).Caption("Lightness").UiRange(1, 230);
    t.Int("m_iLimit", m_iLimit, 10000).Caption("Despeckle Strength").UiRange(0, 10000);
    t.Int("m_iSize", m_iSize, 4).Caption("Despeckle Detail").UiRange(1, 10);
}

void CPencilSketch::AutoChoose(CHsvSelection&, SIZE) {
    const int k = RandomInt(0, 2);
    if (k == 1) { // lines with shading
        m_iThresh = RandomInt(60, 75);
        m_iLimit = RandomInt(500, 1000);
        m_iSize = RandomInt(3, 5);
        m_FillPcent = RandomReal(10, 90);
    } else if (k == 2) { // clean lines
        m_iThresh = RandomInt(60, 75);
        m_iLimit = RandomInt(3000, 5000);
        m_iSize = RandomInt(3, 5);
        m_FillPcent = 0;
    } else { // many lines
        m_iThresh = RandomInt(10, 20);
        m_FillPcent = RandomReal(40, 60);
        m_iSize = RandomInt(3, 5);
        m_iLimit = RandomInt(1000, 2000);
    }
}

bool CPencilSketch::Apply(FilterContext& ctx) {
    const CDADC& src = *ctx.pdcIn;
    CDADC& dst = *ctx.pdcFil;
    const int aa = ctx.GetAALevel();
    const SIZE sz = src.Size();
    const int w = sz.cx, h = sz.cy;
    SetPercent(ctx.progress, 0, 100, 0, "Pencil Sketch...");
    dst.GetDC()->FillSolidRect(0, 0, dst.Width(), dst.Height(), RGB(255, 255, 255));
    if (ctx.AbortRequested()) return false;
    // Brightness always, whatever the specification selects.
    const CHsvSelection neutral;
    std::uint8_t* pShade = CreateForceField(&src, neutral, ctx.progress);
    if (!pShade) return false;
    SetPercent(ctx.progress, 0, 100, 10);
    std::uint8_t* pEdge = CreateForceField(&src, neutral, ctx.progress);
    if (!pEdge) {
        ReleaseForceFieldRam(pShade);
        return false;
    }
    EdgeForceField(pEdge, sz, ctx.progress);
    SetPercent(ctx.progress, 0, 100, 20);
    if (pEdge) {
        // A limit beyond half of what the picture's densest edges reach would
        // leave a soft or small picture without a single line (a blank page
        // when it has no shading): the densest edges always stay.
        const int r = std::clamp(m_iSize, 0, std::max(w, h));
        const long long llLimit = std::min<long long>(m_iLimit, MaxBoxSum(pEdge, sz, r) / 2);
        KeepDenseForceField(pEdge, sz, llLimit, r, ctx.progress);
    }
    SetPercent(ctx.progress, 0, 100, 30);
    if (!pEdge) { // aborted while it was worked on
        ReleaseForceFieldRam(pShade);
        return false;
    }

    // The line band: white at lo darkening to black at mid, white again at hi.
    const int a = 255 - m_iThresh;
    const double third = a / 3.0;
    int lo = 0, mid = 0, hi = m_iThresh;
    if (a > 0) {
        lo = m_iThresh;
        mid = m_iThresh + a / 3;
        hi = m_iThresh + 2 * (a / 3);
    }
    const double s = m_FillPcent / 400;
    // One colour per edge value inside the band, one per grey outside it.
    std::uint8_t line[256], shade[256];
    bool bLine[256];
    for (int e = 0; e < 256; ++e) {
        COLORREF c = 0;
        bLine[e] = true;
        if (lo <= e && e <= mid)
            c = MixColours(1 - (e - lo) / third, RGB(255, 255, 255), RGB(0, 0, 0));
        else if (mid <= e && e <= hi)
            c = MixColours(1 - (e - mid) / third, RGB(0, 0, 0), RGB(255, 255, 255));
        else
            bLine[e] = false;
        line[e] = GetRValue(c);
        shade[e] = GetRValue(MixColours(s, RGB(e, e, e), RGB(255, 255, 255)));
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* pE = pEdge + std::size_t(y) * std::size_t(w);
        const std::uint8_t* pB = pShade + std::size_t(y) * std::size_t(w);
        for (int j = 0; j < aa; ++j) {
            std::uint8_t* p = dst.Row(y * aa + j);
            for (int x = 0; x < w; ++x) {
                const std::uint8_t g = bLine[pE[x]] ? line[pE[x]] : shade[pB[x]];
                for (int i = 0; i < aa; ++i, p += 3)
                    p[0] = p[1] = p[2] = g;
            }
        }
        SetPercent(ctx.progress, 30, 100, y * 100 / h, y == 0 ? "2B" : nullptr);
        if (ctx.AbortRequested()) break;
    }
    ReleaseForceFieldRam(pEdge);
    ReleaseForceFieldRam(pShade);
    return !ctx.AbortRequested();
}
