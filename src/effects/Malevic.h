// The Malevic effect, type 48.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Derives from CFilterOf with the class itself and the number 48; the header declares only
// overrides and the settings fields below.
class CMalevic : public CFilterOf<CMalevic, 48> {
public:
    CMalevic();
    const char* GetName() const override { return "Malevic"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    int m_iNumBoxes = 0;
    double m_RadiusPcent = 0.0;
    double m_RadiusVar = 0.0;
    // Sixty-four colour values, zero-initialised here.
    COLORREF m_Palette[64] = {};
    // Declared after the preset fields and, as its comment says, outside presets.
    CBkg m_Bkg; // not part of presets
};
