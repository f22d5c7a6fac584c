// The Pollock effect, type 70.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Apply clamps the margin to half the picture and draws 3 × m_iNumBezPerDrip + 1 points per drip.
// A drip count of zero leaves only the background.
class CPollock : public CFilterOf<CPollock, 70> {
public:
    CPollock();
    const char* GetName() const override { return "Pollock"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    double m_DripLength = 0.0;
    double m_DripWidth = 0.0;
    unsigned m_iMargin = 0;
    unsigned m_iNumBezPerDrip = 0;
    unsigned m_NumDrips = 0;
};
