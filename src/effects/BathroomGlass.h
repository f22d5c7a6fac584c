// The Bathroom Glass effect, type 3.
#pragma once

#include "engine/Filter.h"

class CBathroomGlass : public CFilterOf<CBathroomGlass, 3> {
public:
    CBathroomGlass();
    const char* GetName() const override { return "Bathroom Glass"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    double m_FeatureSizePcent = 0.0;
    int m_eGlassType = 0;
};
