// The Sonar effect, type 91.
#pragma once

#include "engine/Filter.h"

class CSonar : public CFilterOf<CSonar, 91> {
public:
    CSonar();
    const char* GetName() const override { return "Sonar"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    // Always reports the effect as available, whatever the image or settings.
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Each of the four settings starts at zero until something assigns it.
    COLORREF m_Col1 = 0;
    COLORREF m_Col2 = 0;
    int m_iAreaPcent = 0;
    double m_Noise = 0.0;
};
