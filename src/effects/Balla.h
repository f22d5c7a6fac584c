// The Balla effect, type 1.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Registers the class with CFilterOf under type number 1; the overrides give the effect's name,
// its dialog info, its parameter table, a random choice of settings and the rendering step.
class CBalla : public CFilterOf<CBalla, 1> {
public:
    CBalla();
    const char* GetName() const override { return "Balla"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    // Reports the effect as available in every case.
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    // Each setting starts at zero through its in-class initialiser until something assigns it.
    int m_iNumArcs = 0;
    double m_ArcThickness = 0.0;
    double m_ColorVar = 0.0;
    double m_DegsAngle = 0.0;
    double m_Radius = 0.0;
};
