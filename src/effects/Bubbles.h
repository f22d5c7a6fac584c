// The Bubbles effect, type 6.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// m_BubbleDiam is a percentage of the output diagonal, held to 0.5–10 in Apply. An m_eDir of 0
// draws no highlight, and m_Bkg also feeds the vector background.
class CBubbles : public CFilterOf<CBubbles, 6> {
public:
    CBubbles();
    const char* GetName() const override { return "Bubbles"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    double m_BubbleDiam = 0.0;
    COLORREF m_colFore = 0;
    COLORREF m_colHilite = 0;
    int m_eDir = 0;
};
