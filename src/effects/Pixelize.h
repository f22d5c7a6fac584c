// The Pixelize effect, type 65.
#pragma once

#include "engine/Filter.h"

// A filter registered under type 65 with vector output. Apply fills each grid cell with the source
// colour found at that cell's centre.
class CPixelize : public CFilterOf<CPixelize, 65> {
public:
    CPixelize();
    const char* GetName() const override { return "Pixelize"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Cells across the picture; Apply uses at most max(4, source width / 2).
    int m_iNumXTiles = 0;
};
