// The Psychedelic effect, type 73.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Psychedelic filter, type 73: m_Palette's 16 colours fill even tone bands and colour the beads,
// m_DotDiamPcent sets bead diameter as a diagonal percentage, and m_Bkg shows through odd bands.
class CPsychedelic : public CFilterOf<CPsychedelic, 73> {
public:
    CPsychedelic();
    const char* GetName() const override { return "Psychedelic"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    double m_DotDiamPcent = 0.0;
    COLORREF m_Palette[16] = {};
};
