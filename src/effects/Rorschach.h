// The Rorschach effect, type 81.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Declares the Rorschach filter, type 81. It traces an ink blot from the blurred photo over one
// half of the picture and mirrors it across the fold that m_iSide picks.
class CRorschach : public CFilterOf<CRorschach, 81> {
public:
    CRorschach();
    const char* GetName() const override { return "Rorschach"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    COLORREF m_colFore = 0;
    int m_iAreaPcent = 0;
    int m_iSide = 0;
};
