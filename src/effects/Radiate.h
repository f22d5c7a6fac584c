// The Radiate effect, type 76.
#pragma once

#include "engine/Filter.h"

// Radiate filter, type 76, with three settings: m_ArcLength, m_InnerRadiusPcent and m_iNumArcs,
// each zero until its table default is set.
class CRadiate : public CFilterOf<CRadiate, 76> {
public:
    CRadiate();
    const char* GetName() const override { return "Radiate"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_ArcLength = 0.0;
    double m_InnerRadiusPcent = 0.0;
    int m_iNumArcs = 0;
};
