// The Parnassum effect, type 61.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Registers as filter type 61. Describe sets the defaults to 6 shapes, 1.05 % line width and 40
// tiles across, and AutoChoose draws all three at random.
class CParnassum : public CFilterOf<CParnassum, 61> {
public:
    CParnassum();
    const char* GetName() const override { return "Parnassum"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    int m_iNumPolys = 0;
    double m_LineWidthPcent = 0.0;
    int m_iNumXTiles = 0;
};
