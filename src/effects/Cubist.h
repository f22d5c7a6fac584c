// The Cubist effect, type 17.
#pragma once

#include "engine/Filter.h"

// Declares the Cubist filter, type 17. Its one setting is a percentage of the diagonal, clamped to
// 1..10 by Apply, that sets the size of the facets the picture is cut into.
class CCubist : public CFilterOf<CCubist, 17> {
public:
    CCubist();
    const char* GetName() const override { return "Cubist"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_FeatureSize = 0.0;
};
