// The Digital Cubist effect, type 20.
#pragma once

#include "engine/Filter.h"

// The second template argument, 20, is the type number the header comment gives; the three
// parameter fields below stay zero until something assigns them.
class CDigitalCubist : public CFilterOf<CDigitalCubist, 20> {
public:
    CDigitalCubist();
    const char* GetName() const override { return "Digital Cubist"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    int m_iNumRectangles = 0;
    double m_RectSizePcent = 0.0;
    double m_RectSizeVar = 0.0;
};
