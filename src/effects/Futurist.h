// The Futurist effect, type 35.
#pragma once

#include "engine/Filter.h"

class CFuturist : public CFilterOf<CFuturist, 35> {
public:
    CFuturist();
    const char* GetName() const override { return "Futurist"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_ColFreedom = 0.0;
    double m_FeatureSize = 0.0;
    double m_Triangles = 0.0;
};

// A shard's colour before its wobble: saturation lifted by 1.3 (at most 1),
// value lifted along a quarter sine.
COLORREF FuturistColour(COLORREF c);
