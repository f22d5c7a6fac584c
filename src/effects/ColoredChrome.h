// The Colored Chrome effect, type 11.
#pragma once

#include "engine/Filter.h"

class CColoredChrome : public CFilterOf<CColoredChrome, 11> {
public:
    CColoredChrome();
    const char* GetName() const override { return "Colored Chrome"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // One band's period in grey levels; Apply keeps it within 8 to 255.
    int m_iRippleFreq = 0;
    // Strength from 0 to 2; above 1 it sharpens the band profile.
    double m_ChromeEffect = 0.0;
    double m_SatBoost = 0.0;
    double m_ValBoost = 0.0;
    // The colour blended in near band crests.
    COLORREF m_colChrome = 0;
};
