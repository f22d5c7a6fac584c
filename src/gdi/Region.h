// Regions: sets of pixels kept as horizontal bands, each band a run of rows
// that share the same sorted, disjoint spans [x0, x1). Every shape the layer
// fills becomes spans first, so a region, a clip and a fill all speak spans.
#pragma once

#include "base/WinTypes.h"

#include <cstdint>
#include <vector>

namespace gdi {

enum { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum { NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3, RGN_ERROR = 0 };

struct CSpan {
    std::int32_t x0;
    std::int32_t x1; // exclusive
    friend bool operator==(const CSpan&, const CSpan&) = default;
};

// One row's worth of spans: y and [x0, x1).
struct CRowSpan {
    std::int32_t y;
    std::int32_t x0;
    std::int32_t x1;
};

class CRgn {
public:
    CRgn() = default;
    static CRgn FromRect(int iLeft, int iTop, int iRight, int iBottom);
    static CRgn FromRect(const RECT& rc) { return FromRect(rc.left, rc.top, rc.right, rc.bottom); }
    // Any spans, in any order, overlapping or not.
    static CRgn FromSpans(std::vector<CRowSpan> vSpans);

    bool IsEmpty() const { return m_vBands.empty(); }
    RECT GetRgnBox() const;
    bool PtInRegion(int x, int y) const;
    // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
    int Kind() const;
    void Offset(int dx, int dy);
    // dst = a op b; returns the kind of the result.
    static int Combine(CRgn& dst, const CRgn& a, const CRgn& b, int iMode);

    // The spans of row y (sorted, disjoint), or nullptr when the row is empty.
    const std::vector<CSpan>* RowSpans(int y) const;

    template <class F> void ForEachSpan(F f) const {
        for (const CBand& b : m_vBands)
            for (int y = b.y0; y < b.y1; ++y)
                for (const CSpan& s : b.vSpans)
                    f(y, s.x0, s.x1);
    }

    friend bool operator==(const CRgn&, const CRgn&) = default;

private:
    struct CBand {
        std::int32_t y0;
        std::int32_t y1; // exclusive
        std::vector<CSpan> vSpans;
        friend bool operator==(const CBand&, const CBand&) = default;
    };
    void AppendBand(std::int32_t y0, std::int32_t y1, std::vector<CSpan> vSpans);

    std::vector<CBand> m_vBands; // sorted by y, disjoint, no empty band, equal neighbours merged
};

// Sorts and merges spans of one row in place into disjoint, sorted spans.
void NormaliseSpans(std::vector<CSpan>& v);

} // namespace gdi

namespace gdi {
// Region makers with the fill rules of the drawing verbs: a rectangle covers
// [left, right) x [top, bottom); an ellipse is inscribed in that rectangle; a
// polygon covers the pixels whose centres lie inside its vertices.
CRgn CreateRectRgn(int iLeft, int iTop, int iRight, int iBottom);
CRgn CreateEllipticRgn(int iLeft, int iTop, int iRight, int iBottom);
CRgn CreatePolygonRgn(const POINT* pts, int n, int iFillMode);
} // namespace gdi
