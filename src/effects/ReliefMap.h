// The Relief Map effect, type 77.
#pragma once

#include "engine/Filter.h"

// Filter type 77. Four unsigned height thresholds on the 0..255 field scale, in the order sea,
// hills, barren, snow, pick each pixel's class, the five colours paint the classes, and the two
// flags switch contour lines and their height labels.
class CReliefMap : public CFilterOf<CReliefMap, 77> {
public:
    CReliefMap();
    const char* GetName() const override { return "Relief Map"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    bool m_bContours = false;
    bool m_bNumbered = false;
    COLORREF m_colBarren = 0;
    COLORREF m_colPlain = 0;
    COLORREF m_colHill = 0;
    COLORREF m_colSnow = 0;
    COLORREF m_colWater = 0;
    unsigned m_iBarrenStart = 0;
    unsigned m_iHillStart = 0;
    unsigned m_iSeaLevel = 0;
    unsigned m_iSnowLine = 0;
};
