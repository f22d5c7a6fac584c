// The Haaisi effect, type 37.
#pragma once

#include "engine/Filter.h"

// Registers as filter type 37 through the CFilterOf template argument. The colour and count fields
// are public members that start at zero from their default initialisers.
class CHaaisi : public CFilterOf<CHaaisi, 37> {
public:
    CHaaisi();
    const char* GetName() const override { return "Haaisi"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colBkgInner = 0;
    COLORREF m_colBkgOuter = 0;
    COLORREF m_colFore1 = 0;
    COLORREF m_colFore2 = 0;
    int m_eLens = 0;
    int m_iNumDonuts = 0;
};
