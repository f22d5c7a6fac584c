// The Miss Registration effect, type 49.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Derives from CFilterOf with the class itself and the number 49.
class CMissRegistration : public CFilterOf<CMissRegistration, 49> {
public:
    CMissRegistration();
    const char* GetName() const override { return "Miss Registration"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Paper under the plates; Apply also averages its brightness to choose overprint or opaque
    // ink.
    CBkg m_Bkg;
    COLORREF m_Color = 0;
    // Share of the picture, in percent, that the colour plate covers; Apply clamps it to 1..99.
    int m_iThresholdPcent = 0;
    // Slip in fifths of a percent of the diagonal; Apply clamps it to 0.5..25.
    double m_WidthPcent = 0.0;
};
