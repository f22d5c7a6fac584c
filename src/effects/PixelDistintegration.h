// The Pixel Distintegration effect, type 64.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// A filter registered under type 64 through CFilterOf. Describe, AutoChoose and Apply share the
// public fields below, and m_Bkg gives the background painted before any block.
class CPixelDistintegration : public CFilterOf<CPixelDistintegration, 64> {
public:
    CPixelDistintegration();
    const char* GetName() const override { return "Pixel Distintegration"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    // Blocks across the picture; Apply clamps it to 2 to 400.
    int m_iNumXPixels = 0;
    double m_Posx = 0.0;
    double m_Posy = 0.0;
    double m_RadiusPcent = 0.0;
    double m_ForcePcent = 0.0;
    double m_WobblePcent = 0.0;
};
