// The Mosaic effect, type 53.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CMosaic : public CFilterOf<CMosaic, 53> {
public:
    CMosaic();
    const char* GetName() const override { return "Mosaic"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    // Percent of the source width giving the stone side.
    double m_TileSide = 0.0;
    // Percent of that stone side giving the largest corner jitter.
    double m_BordWide = 0.0;
    int m_eGeom = 0;
    COLORREF m_colHilite = 0;
    // 0 turns highlights off; 1 to 8 select the light.
    int m_eDir = 0;
};
