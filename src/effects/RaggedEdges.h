// The Ragged Edges effect, type 74.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CRaggedEdges : public CFilterOf<CRaggedEdges, 74> {
public:
    CRaggedEdges();
    const char* GetName() const override { return "Ragged Edges"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    double m_EdgeWidthPcent = 0.0;
    int m_iJaggedness = 0;
    int m_iHairyness = 0;
    bool m_bHairyEdges = false;
    bool m_bJaggedEdges = false;
};
