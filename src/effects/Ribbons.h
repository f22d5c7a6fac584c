// The Ribbons effect, type 79.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Declares the Ribbons filter, type 79. Its settings are a background, an outline colour, two
// ribbon colours, a level count and a stroke width percentage. AutoChoose randomizes them, and
// Apply traces the ribbons and paints them.
class CRibbons : public CFilterOf<CRibbons, 79> {
public:
    CRibbons();
    const char* GetName() const override { return "Ribbons"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    COLORREF m_colOutline = 0;
    COLORREF m_colRibbon1 = 0;
    COLORREF m_colRibbon2 = 0;
    int m_iNumLevels = 0;
    double m_StrokeWidthPcent = 0.0;
};
