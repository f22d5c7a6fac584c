/*
 * Implements region storage and set operations on the band list of Region.h. Every region is built
 * through AppendBand, which appends bands in ascending y, drops empty ones and extends the
 * previous band when the new one touches it with identical spans. That keeps one representation
 * per pixel set, so == compares sets. Combine cuts the y axis at every band boundary of both
 * inputs and combines each slice's spans with an edge walk. RowSpans answers row queries by binary
 * search over the bands.
 */
#include "Region.h"

#include <algorithm>
#include <climits>

namespace gdi {

void NormaliseSpans(std::vector<CSpan>& v) {
    // Empty and inverted spans are dropped before sorting.
    std::erase_if(v, [](const CSpan& s) { return s.x1 <= s.x0; });
    std::sort(v.begin(), v.end(), [](const CSpan& a, const CSpan& b) { return a.x0 < b.x0; });
    std::size_t n = 0;
    for (const CSpan& s : v) {
        // Touching spans merge too (s.x0 equal to the previous x1). Example: {5,8}, {1,3}, {3,4}
        // become {1,4}, {5,8}.
        if (n > 0 && s.x0 <= v[n - 1].x1)
            v[n - 1].x1 = std::max(v[n - 1].x1, s.x1);
        else
            v[n++] = s;
    }
    v.resize(n);
}

// Callers must append bands in rising y, each starting at or after the last band's y1; only an
// exactly touching band with equal spans is merged into it.
void CRgn::AppendBand(std::int32_t y0, std::int32_t y1, std::vector<CSpan> vSpans) {
    if (y1 <= y0 || vSpans.empty()) return;
    if (!m_vBands.empty() && m_vBands.back().y1 == y0 && m_vBands.back().vSpans == vSpans) {
        m_vBands.back().y1 = y1;
        return;
    }
    m_vBands.push_back({y0, y1, std::move(vSpans)});
}

CRgn CRgn::FromRect(int iLeft, int iTop, int iRight, int iBottom) {
    CRgn r;
    if (iRight < iLeft) std::swap(iLeft, iRight);
    if (iBottom < iTop) std::swap(iTop, iBottom);
    r.AppendBand(iTop, iBottom, {{iLeft, iRight}});
    // AppendBand keeps a zero-width span, since its list is not empty, so a zero-width rectangle
    // is cleared here to stay an empty region.
    if (iLeft == iRight) r.m_vBands.clear();
    return r;
}

CRgn CRgn::FromSpans(std::vector<CRowSpan> vSpans) {
    std::sort(vSpans.begin(), vSpans.end(), [](const CRowSpan& a, const CRowSpan& b) {
        return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
    });
    CRgn r;
    std::vector<CSpan> vRow;
    // Each row becomes a one-row band; AppendBand folds consecutive identical rows into one band
    // and drops rows left empty by NormaliseSpans.
    for (std::size_t i = 0; i < vSpans.size();) {
        const std::int32_t y = vSpans[i].y;
        vRow.clear();
        for (; i < vSpans.size() && vSpans[i].y == y; ++i)
            vRow.push_back({vSpans[i].x0, vSpans[i].x1});
        NormaliseSpans(vRow);
        r.AppendBand(y, y + 1, vRow);
    }
    return r;
}

RECT CRgn::GetRgnBox() const {
    // An empty region's box is all zeros.
    if (m_vBands.empty()) return {};
    RECT rc{INT_MAX, m_vBands.front().y0, INT_MIN, m_vBands.back().y1};
    for (const CBand& b : m_vBands) {
        // Every stored band has at least one span and its spans are sorted, so the front and back
        // spans bound it.
        rc.left = std::min(rc.left, b.vSpans.front().x0);
        rc.right = std::max(rc.right, b.vSpans.back().x1);
    }
    return rc;
}

const std::vector<CSpan>* CRgn::RowSpans(int y) const {
    // This finds the first band with y1 > y, the only band that could hold row y. Example: with
    // bands [0,2) and [5,7), y = 3 finds [5,7), and 3 < 5 means the row lies in a gap.
    auto it = std::upper_bound(m_vBands.begin(), m_vBands.end(), y,
                               [](int yy, const CBand& b) { return yy < b.y1; });
    if (it == m_vBands.end() || y < it->y0) return nullptr;
    return &it->vSpans;
}

bool CRgn::PtInRegion(int x, int y) const {
    const std::vector<CSpan>* p = RowSpans(y);
    if (!p) return false;
    for (const CSpan& s : *p)
        if (x >= s.x0 && x < s.x1) return true;
    return false;
}

int CRgn::Kind() const {
    if (m_vBands.empty()) return NULLREGION;
    // One band with one span is a rectangle.
    return m_vBands.size() == 1 && m_vBands[0].vSpans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void CRgn::Offset(int dx, int dy) {
    for (CBand& b : m_vBands) {
        b.y0 += dy, b.y1 += dy;
        for (CSpan& s : b.vSpans)
            s.x0 += dx, s.x1 += dx;
    }
}

namespace {

// Combines two sorted, disjoint span lists by walking their edges: a pixel is
// in the result when the operation holds for its membership in a and b.
std::vector<CSpan> CombineSpans(const std::vector<CSpan>& a, const std::vector<CSpan>& b,
                                int iMode) {
    std::vector<CSpan> vOut;
    std::vector<std::int32_t> vEdges;
    // Between consecutive distinct edges, membership in a and in b cannot change, so each interval
    // is decided once.
    for (const CSpan& s : a)
        vEdges.push_back(s.x0), vEdges.push_back(s.x1);
    for (const CSpan& s : b)
        vEdges.push_back(s.x0), vEdges.push_back(s.x1);
    std::sort(vEdges.begin(), vEdges.end());
    vEdges.erase(std::unique(vEdges.begin(), vEdges.end()), vEdges.end());
    std::size_t ia = 0, ib = 0;
    for (std::size_t k = 0; k + 1 < vEdges.size(); ++k) {
        const std::int32_t x = vEdges[k];
        // Spans ending at or before x are passed; both inputs are sorted and disjoint, so the
        // indices only move forward.
        while (ia < a.size() && a[ia].x1 <= x)
            ++ia;
        while (ib < b.size() && b[ib].x1 <= x)
            ++ib;
        const bool bA = ia < a.size() && a[ia].x0 <= x;
        const bool bB = ib < b.size() && b[ib].x0 <= x;
        bool bIn = false;
        switch (iMode) {
        case RGN_AND:
            bIn = bA && bB;
            break;
        case RGN_OR:
            bIn = bA || bB;
            break;
        case RGN_XOR:
            bIn = bA != bB;
            break;
        case RGN_DIFF:
            bIn = bA && !bB;
            break;
        default:
            bIn = bA;
            break;
        }
        if (!bIn) continue;
        // Adjacent intervals that are both in are joined, so the output stays sorted, disjoint and
        // merged. Example: a = {0,4}, b = {2,6} under XOR gives {0,2}, {4,6}.
        if (!vOut.empty() && vOut.back().x1 == x)
            vOut.back().x1 = vEdges[k + 1];
        else
            vOut.push_back({x, vEdges[k + 1]});
    }
    return vOut;
}

} // namespace

int CRgn::Combine(CRgn& dst, const CRgn& a, const CRgn& b, int iMode) {
    if (iMode == RGN_COPY) {
        dst = a;
        return dst.Kind();
    }
    // An unknown mode returns RGN_ERROR and leaves dst as it was.
    if (iMode < RGN_AND || iMode > RGN_DIFF) return RGN_ERROR;
    // Every y where a band of either region starts or ends splits the result.
    std::vector<std::int32_t> vYs;
    for (const CBand& band : a.m_vBands)
        vYs.push_back(band.y0), vYs.push_back(band.y1);
    for (const CBand& band : b.m_vBands)
        vYs.push_back(band.y0), vYs.push_back(band.y1);
    std::sort(vYs.begin(), vYs.end());
    vYs.erase(std::unique(vYs.begin(), vYs.end()), vYs.end());
    CRgn out;
    static const std::vector<CSpan> EMPTY;
    // Each slice lies inside at most one band of each input, so the spans of its top row stand for
    // all its rows. Slices where both results are empty are dropped by AppendBand.
    for (std::size_t k = 0; k + 1 < vYs.size(); ++k) {
        const std::vector<CSpan>* pA = a.RowSpans(vYs[k]);
        const std::vector<CSpan>* pB = b.RowSpans(vYs[k]);
        out.AppendBand(vYs[k], vYs[k + 1], CombineSpans(pA ? *pA : EMPTY, pB ? *pB : EMPTY, iMode));
    }
    // The result is built apart from dst, so dst may be the same object as a or b.
    dst = std::move(out);
    return dst.Kind();
}

} // namespace gdi
