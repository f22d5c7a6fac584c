// The Rainbow Circles effect, type 75.
#pragma once

#include "engine/Filter.h"

class CRainbowCircles : public CFilterOf<CRainbowCircles, 75> {
public:
    CRainbowCircles();
    const char* GetName() const override { return "Rainbow Circles"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_Frequency = 0.0;
    double m_SatBoost = 0.0;
    double m_Posx = 0.0;
    double m_Posy = 0.0;
    double m_StartRadiusPcent = 0.0;
    double m_EndRadiusPcent = 0.0;
};
