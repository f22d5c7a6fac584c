// The Liquid Drops effect, type 46.
#pragma once

#include "engine/Filter.h"

// Filter of type 46. The constructor fills these fields from Describe's defaults, AutoChoose may
// overwrite them, and Apply clamps each one before use.
class CLiquidDrops : public CFilterOf<CLiquidDrops, 46> {
public:
    CLiquidDrops();
    const char* GetName() const override { return "Liquid Drops"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colLiquid = 0;
    COLORREF m_colShadow = 0;
    COLORREF m_colHighlight = 0;
    // Apply places at most this many drops, because a drop that finds no room in 30 tries is
    // skipped.
    int m_iNumDrops = 0;
    double m_Transparency = 0.0;
    double m_ShadowHardness = 0.0;
    double m_ShadowOffset = 0.0;
    double m_RadiusPcent = 0.0;
    double m_Variability = 0.0;
};
