// The Clouds effect, type 9.
#pragma once

#include "engine/Filter.h"

class CClouds : public CFilterOf<CClouds, 9> {
public:
    CClouds();
    const char* GetName() const override { return "Clouds"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // At 0 the sine frequency is the same on every row; larger values lower it at the top relative
    // to the bottom.
    double m_Horiz = 0.0;
    unsigned m_iAreaPcent = 0;
    // Octave count; Apply uses at most MAX_SINES of them.
    unsigned m_iNumSines = 0;
    COLORREF m_colSkyTop = 0;
    COLORREF m_colSkyBot = 0;
    COLORREF m_colBack = 0;
    COLORREF m_colCldLit = 0;
    COLORREF m_colCldDrk = 0;
};
