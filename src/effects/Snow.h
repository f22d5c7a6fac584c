// The Snow effect, type 90.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Registered as filter type 90; the public fields are the settings that Describe lists.
class CSnow : public CFilterOf<CSnow, 90> {
public:
    CSnow();
    const char* GetName() const override { return "Snow"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    int m_iNumSnowdrops = 0;
    int m_iAreaPcent = 0;
    double m_DiamPcent = 0.0;
    double m_Variability = 0.0;
    // 0 is light areas, 1 dark areas, and 2 uniform flakes (caps still on dark areas).
    int m_eDisti = 0;
    // Also tints the haze and fills the caps.
    COLORREF m_colSnow = 0;
};
