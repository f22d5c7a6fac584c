// The Horizon Ripples effect, type 38.
#pragma once

#include "engine/Filter.h"

// Registers as filter type 38. Apply clamps the percentage fields to horizon 5 to 95, ripple width
// 0 to 20, frequency 0 to 100 and tint 0 to 1.
class CHorizonRipples : public CFilterOf<CHorizonRipples, 38> {
public:
    CHorizonRipples();
    const char* GetName() const override { return "Horizon Ripples"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colWater = 0;
    // The number of full sine turns from the horizon to the bottom row.
    double m_RippleFreq = 0.0;
    double m_WaterFrac = 0.0;
    double m_RipplePcent = 0.0;
    double m_HorizonPcent = 0.0;
};
