// The Striations effect, type 93.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Apply clamps the line count, the angle and both variations to fixed ranges before use; m_Bkg is
// passed to DrawBackground first.
class CStriations : public CFilterOf<CStriations, 93> {
public:
    CStriations();
    const char* GetName() const override { return "Striations"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    double m_LengthPcent = 0.0;
    double m_DegsAngle = 0.0;
    double m_AngleVar = 0.0;
    double m_LengthVar = 0.0;
    int m_iNumLines = 0;
};
