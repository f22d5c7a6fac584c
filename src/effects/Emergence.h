// The Emergence effect, type 27.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// m_Bkg is the ground the picture comes out of; m_Pcent is the share of the picture, in percent,
// that has come out.
class CEmergence : public CFilterOf<CEmergence, 27> {
public:
    CEmergence();
    const char* GetName() const override { return "Emergence"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    double m_Pcent = 0.0;
};
