// The Under Water effect, type 103.
#pragma once

#include "engine/Filter.h"

class CUnderWater : public CFilterOf<CUnderWater, 103> {
public:
    CUnderWater();
    const char* GetName() const override { return "Under Water"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    double m_RippleFreq = 0.0;
    double m_RippleHeight = 0.0;
    double m_WaterFrac = 0.0;
    COLORREF m_colWater = 0;
    double m_CenterX = 0.0;
    double m_CenterY = 0.0;
};
