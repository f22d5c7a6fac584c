// The Mist effect, type 50.
#pragma once

#include "engine/Filter.h"

// Derives from CFilterOf with the class itself and the number 50.
class CMist : public CFilterOf<CMist, 50> {
public:
    CMist();
    const char* GetName() const override { return "Mist"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colBack = 0;
    COLORREF m_colFore = 0;
    // Bank frequency across; Apply clamps it to 0.25..10 and makes four noise cells per unit.
    double m_xFreq = 0.0;
    double m_yFreq = 0.0;
    // Fog density; Apply clamps it to 0..0.1, multiplies by 12 and caps the result at 1.
    double m_ValModifier = 0.0;
};
