// The Lightning effect, type 44.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Filter of type 44 that always reports itself available. Its settings are the public fields
// below, each starting at zero.
class CLightning : public CFilterOf<CLightning, 44> {
public:
    CLightning();
    const char* GetName() const override { return "Lightning"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CEffectSource m_EffSrc;
    int m_iNumSources = 0;
    COLORREF m_Color = 0;
    double m_LengthPcent = 0.0;
    double m_WidthPcent = 0.0;
};
