// The Primitive Art effect, type 72.
#pragma once

#include "engine/Filter.h"

// Primitive Art filter, type 72 through CFilterOf, always available, holding a background colour,
// a line colour, an area percentage, a node count, a node shape code and a node width percentage,
// all zero until set.
class CPrimitiveArt : public CFilterOf<CPrimitiveArt, 72> {
public:
    CPrimitiveArt();
    const char* GetName() const override { return "Primitive Art"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colBkg = 0;
    COLORREF m_colLine = 0;
    unsigned m_iAreaPcent = 0;
    unsigned m_iNumNodes = 0;
    int m_eNodeShape = 0;
    double m_NodeWidthPcent = 0.0;
};
