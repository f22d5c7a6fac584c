// The Color Reduction effect, type 13.
#pragma once

#include "engine/Filter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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

// Edge marks of a source-size picture, one bit per pixel: bit x % 64 of word
// x / 64 of a row. Bits past the width stay clear.
class CEdgeMarks {
public:
    explicit CEdgeMarks(SIZE sz) // throws std::bad_alloc
        : m_sz(sz), m_nRowWords((std::size_t(std::max(sz.cx, 0)) + 63) / 64),
          m_vWords(m_nRowWords * std::size_t(std::max(sz.cy, 0)), 0) {}

    SIZE Size() const { return m_sz; }
    std::size_t RowWords() const { return m_nRowWords; }
    std::uint64_t* Row(int y) { return m_vWords.data() + std::size_t(y) * m_nRowWords; }
    const std::uint64_t* Row(int y) const { return m_vWords.data() + std::size_t(y) * m_nRowWords; }
    bool Test(int x, int y) const { return Row(y)[std::size_t(x) / 64] >> (x % 64) & 1; }
    void Set(int x, int y) { Row(y)[std::size_t(x) / 64] |= std::uint64_t(1) << (x % 64); }

private:
    SIZE m_sz;
    std::size_t m_nRowWords;
    std::vector<std::uint64_t> m_vWords;
};

// Outlines of the marks: for every mark, the output block of aa x aa pixels at
// (x * aa, y * aa) when r < 2, else the filled circle with pen and brush of the
// colour in the box (x * aa - r, y * aa - r) to (x * aa + r, y * aa + r). The
// plain way draws each circle; the fast way makes every output row as the
// union of the row spans of the circles within r rows of it, the same pixels.
// False on abort.
bool DrawEdgeDotsPlain(CDADC& dst, const CEdgeMarks& marks, int aa, int r, COLORREF col,
                       CRenderContext* pProgress);
bool DrawEdgeDots(CDADC& dst, const CEdgeMarks& marks, int aa, int r, COLORREF col,
                  CRenderContext* pProgress);
