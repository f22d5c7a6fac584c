// The Peeling Plaster effect, type 66.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// A filter registered under type 66; its wall, area, thickness and colour parameters are set by
// Describe or AutoChoose and read by Apply.
class CPeelingPlaster : public CFilterOf<CPeelingPlaster, 66> {
public:
    CPeelingPlaster();
    const char* GetName() const override { return "Peeling Plaster"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Brick wall settings, described first and drawn by DrawBrickWall before any plaster.
    CWall m_Wall;
    // Percentage of pixels kept plastered; Apply clamps it to 100.
    unsigned m_iAreaPcent = 0;
    // Thickness as a percentage of 1% of the diagonal; it sets the rim, undercoat and shadow
    // widths.
    unsigned m_iThickPcent = 0;
    COLORREF m_Color = 0;
};
