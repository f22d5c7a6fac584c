// The Liquid Energy effect, type 45.
#pragma once

#include "engine/Filter.h"

// Filter of type 45. The constructor fills these fields from Describe's defaults: background, line
// colour, and the field step between lines.
class CLiquidEnergy : public CFilterOf<CLiquidEnergy, 45> {
public:
    CLiquidEnergy();
    const char* GetName() const override { return "Liquid Energy"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colBack = 0;
    COLORREF m_colFore = 0;
    unsigned m_iModNum = 0;
};
