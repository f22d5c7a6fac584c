// The Color TV effect, type 14.
#pragma once

#include "engine/Filter.h"

// Passes 14 as the CFilterOf type number; IsAvailable always returns true, and GetName returns the
// same text for every instance.
class CColorTV : public CFilterOf<CColorTV, 14> {
public:
    CColorTV();
    const char* GetName() const override { return "Color TV"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    unsigned m_iTileWidth = 0;
};
