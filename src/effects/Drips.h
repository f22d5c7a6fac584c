// The Drips effect, type 22.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Type number 22 goes in as the template argument; the fields are the parameters that Describe
// binds.
class CDrips : public CFilterOf<CDrips, 22> {
public:
    CDrips();
    const char* GetName() const override { return "Drips"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    // Apply clamps the count to 1..2500; AutoChoose sets the drip width from it.
    int m_iNumDrips = 0;
    double m_LineWidthPcent = 0.0;
    double m_DripWidthPcent = 0.0;
    double m_DripLengthPcent = 0.0;
};
