// The Dice effect, type 19.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Declares the Dice filter, type 19. Apply draws one die per grid square over a background. Its
// face comes from error-diffused cell tone and its size from that tone, in m_colDice with
// m_colDots pips.
class CDice : public CFilterOf<CDice, 19> {
public:
    CDice();
    const char* GetName() const override { return "Dice"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    COLORREF m_colDice = 0;
    COLORREF m_colDots = 0;
    int m_iAreaPcent = 0;
    int m_iNumXDice = 0;
};
