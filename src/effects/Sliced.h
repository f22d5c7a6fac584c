// The Sliced effect, type 85.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Registered as filter type 85; the public fields below are the settings that Describe lists with
// defaults and limits.
class CSliced : public CFilterOf<CSliced, 85> {
public:
    CSliced();
    const char* GetName() const override { return "Sliced"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // The background drawn under the strips, shown in gutters and at slid-off ends.
    CBkg m_Bkg;
    double m_Amplitude = 0.0;
    // 0 is random slides, 1 is triangle, and any other value is sine.
    int m_eWaveType = 0;
    double m_Freq = 0.0;
    int m_iNumSlices = 0;
};
