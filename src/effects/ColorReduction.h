// The Color Reduction effect, type 13.
#pragma once

#include "engine/Filter.h"

class CColorReduction : public CFilterOf<CColorReduction, 13> {
public:
    CColorReduction();
    const char* GetName() const override { return "Color Reduction"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    COLORREF m_Colors[36] = {};
    int m_iNumColors = 0;
    double m_EdgeWidthPcent = 0.0;
    COLORREF m_colEdge = 0;
};
