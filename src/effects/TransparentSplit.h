// The Transparent Split effect, type 101.
#pragma once

#include "engine/Filter.h"

// This is filter type 101, passed to CFilterOf together with the class itself. Both fields start
// at zero and are set through the parameter table or by AutoChoose.
class CTransparentSplit : public CFilterOf<CTransparentSplit, 101> {
public:
    CTransparentSplit();
    const char* GetName() const override { return "Transparent Split"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_RadiusPcent = 0.0;
    int m_iNumSplits = 0;
};
