// The Cross-stitch effect, type 16.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Declares the Cross-stitch filter, type 16. Apply paints cloth with holes at the grid corners,
// then one two-stroke cross per grid square in the nearest of the 25 palette colours, to both
// raster and vector output.
class CCrossStitch : public CFilterOf<CCrossStitch, 16> {
public:
    CCrossStitch();
    const char* GetName() const override { return "Cross-stitch"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    int m_iNumXTiles = 0;
    double m_kThreadWidth = 0.0;
    COLORREF m_Palette[25] = {};
};
