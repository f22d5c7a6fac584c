// The Klee effect, type 43.
#pragma once

#include "engine/Filter.h"

// A filter registered through CFilterOf with the number 43, drawing patchwork regions under
// wandering ink lines.
class CKlee : public CFilterOf<CKlee, 43> {
public:
    CKlee();
    const char* GetName() const override { return "Klee"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Apply clamps it to 0..1 and scales it by 0.6.
    double m_ColFreedom = 0.0;
    // Apply clamps it to 1..1000 walks.
    unsigned m_iNumStrokes = 0;
};
