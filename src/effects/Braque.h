// The Braque effect, type 5.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Braque settings. The percentages are of the diagonal unit and are clamped in Apply to the limits
// Describe gives. m_Bkg is the background drawn first, which shows through the ground when it is
// an image.
class CBraque : public CFilterOf<CBraque, 5> {
public:
    CBraque();
    const char* GetName() const override { return "Braque"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_QuadSizePcent = 0.0;
    double m_LineWidthPcent = 0.0;
    double m_QuadWobblePcent = 0.0;
    double m_ColorWobblePcent = 0.0;
    double m_ShadePcent = 0.0;
    double m_ShadeStrength = 0.0;
    COLORREF m_BaseColor = 0;
    CBkg m_Bkg;
};
