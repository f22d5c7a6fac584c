// The Pop Art effect, type 71.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CPopArt : public CFilterOf<CPopArt, 71> {
public:
    CPopArt();
    const char* GetName() const override { return "Pop Art"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Panel settings in Apply's order: top left, top right, bottom left, bottom right.
    CPopFeature m_Features[4];
    double m_OutlinePcent = 0.0;
    // Threshold from 0 to 1; Apply clamps it to 0.05–0.95.
    double m_CenterLevel = 0.0;
};
