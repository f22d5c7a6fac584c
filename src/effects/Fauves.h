// The Fauves effect, type 30.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CFauves : public CFilterOf<CFauves, 30> {
public:
    CFauves();
    const char* GetName() const override { return "Fauves"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    int m_iStrokes = 0;
    double m_SizePcent = 0.0;
    double m_ColorWobble = 0.0;
};

// A dab's colour before its wobble: saturation tripled (at most 1), value
// lifted along a quarter sine.
COLORREF FauvesColour(COLORREF c);
