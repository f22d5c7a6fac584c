// The Tinted Negative effect, type 99.
#pragma once

#include "engine/Filter.h"

class CTintedNegative : public CFilterOf<CTintedNegative, 99> {
public:
    CTintedNegative();
    const char* GetName() const override { return "Tinted Negative"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colTint = 0;
    // The effect's own selection, which Apply passes to the force field instead of the context's.
    // The constructor starts it at hue 180 and saturation 0.5.
    CHsvSelection m_Hsv;
};
