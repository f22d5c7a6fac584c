// The Colored Balls effect, type 10.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Passes 10 as the CFilterOf type number; IsAvailable always returns true.
class CColoredBalls : public CFilterOf<CColoredBalls, 10> {
public:
    CColoredBalls();
    const char* GetName() const override { return "Colored Balls"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    COLORREF m_colHilite = 0;
    // Percent of the output diagonal; Apply clamps it to 0.5 to 5.
    double m_DiamBall = 0.0;
    // Fraction by which each diameter may randomly shrink; Apply clamps it to 0 to 1.
    double m_DiamVar = 0.0;
    int m_eHiliteDir = 0;
    int m_iNumBalls = 0;
};
