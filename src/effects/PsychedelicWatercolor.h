// The Psychedelic Watercolor effect, type 106.
#pragma once

#include "engine/Filter.h"

// Psychedelic Watercolor filter, type 106: m_SatBoost scales the saturation push and grey wash,
// m_ValBoostLimit caps the lift of dark values, and m_ValLimit is the luminance above which the
// paper shows white.
class CPsychedelicWatercolor : public CFilterOf<CPsychedelicWatercolor, 106> {
public:
    CPsychedelicWatercolor();
    const char* GetName() const override { return "Psychedelic Watercolor"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_SatBoost = 0.0;
    double m_ValBoostLimit = 0.0;
    double m_ValLimit = 0.0;
};
