// The Bathroom Glass effect, type 3.
#pragma once

#include "engine/Filter.h"

class CBathroomGlass : public CFilterOf<CBathroomGlass, 3> {
public:
    CBathroomGlass();
    const char* GetName() const override { return "Bathroom Glass"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_FeatureSizePcent = 0.0;
    int m_eGlassType = 0;
};

// The rib size in source pixels for a feature size on a source of the size:
// the period of the ribs and their largest shift.
int BathroomGlassRibSize(double dFeatureSizePcent, SIZE szSource);
// How far a pixel at position v moves for ribs of size c (c >= 2).
int BathroomGlassShift(int v, int c);
