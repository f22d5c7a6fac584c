// The Reyes effect, type 78.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Declares the Reyes filter, registered as type 78 through CFilterOf. It always reports itself
// available and names itself "Reyes". Its settings are a background, two counts and two
// percentages.
class CReyes : public CFilterOf<CReyes, 78> {
public:
    CReyes();
    const char* GetName() const override { return "Reyes"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    int m_iNumReyes = 0;
    int m_iNumBranches = 0;
    double m_RadiusPcent = 0.0;
    double m_WidthPcent = 0.0;
};
