// The Pearls effect, type 62.
#pragma once

#include "engine/Filter.h"

// A filter registered through CFilterOf under type 62; its public fields are the parameters that
// Describe and AutoChoose set and Apply reads.
class CPearls : public CFilterOf<CPearls, 62> {
public:
    CPearls();
    const char* GetName() const override { return "Pearls"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    unsigned m_iAreaPcent = 0;
    unsigned m_iColScheme0 = 0;
    unsigned m_iColScheme1 = 0;
    unsigned m_iNumPearls = 0;
    // The only fractional parameter here; the other four are unsigned.
    double m_PearlSizePcent = 0.0;
};
