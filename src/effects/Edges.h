// The Edges effect, type 23.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Derives from a template given its own class and the effect number, the curiously recurring
// template pattern.
class CEdges : public CFilterOf<CEdges, 23> {
public:
    CEdges();
    const char* GetName() const override { return "Edges"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    int m_iThresh = 0;
    // Three edge colours, zero-initialised, so each is black as a COLORREF until assigned.
    COLORREF m_Edgecols[3] = {};
};
