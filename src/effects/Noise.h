// The Noise effect, type 57.
#pragma once

#include "engine/Filter.h"

// m_Pcent is the share of source pixels that get a noise point, in percent; m_Strength is the
// weight MixColours gives the random colour against the photo.
class CNoise : public CFilterOf<CNoise, 57> {
public:
    CNoise();
    const char* GetName() const override { return "Noise"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_Pcent = 0.0;
    double m_Strength = 0.0;
};
