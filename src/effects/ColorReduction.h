// The Color Reduction effect, type 13.
#pragma once

#include "engine/Filter.h"

#include <cstdint>

class CColorReduction : public CFilterOf<CColorReduction, 13> {
public:
    CColorReduction();
    const char* GetName() const override { return "Color Reduction"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_Colors[36] = {};
    int m_iNumColors = 0;
    double m_EdgeWidthPcent = 0.0;
    COLORREF m_colEdge = 0;
};

// Outlines of a map of the source size: for every position that is not 0, the
// output block of aa x aa pixels at (x * aa, y * aa) when r < 2, else the filled circle with pen
// and brush of the colour in the box (x * aa - r, y * aa - r) to (x * aa + r, y * aa + r). The
// plain way draws each circle; the fast way finds, for every output row, the nearest mark above and
// below in each column (their circles hold every other's row span) and fills the union of spans,
// the same pixels at a cost that does not grow with r. False on abort.
bool DrawEdgeDotsPlain(CDADC& dst, const std::uint8_t* pMap, SIZE szMap, int aa, int r,
                       COLORREF col, CRenderContext* pProgress);
bool DrawEdgeDots(CDADC& dst, const std::uint8_t* pMap, SIZE szMap, int aa, int r, COLORREF col,
                  CRenderContext* pProgress);
