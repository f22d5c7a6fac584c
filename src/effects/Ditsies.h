// The Ditsies effect, type 21.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CDitsies : public CFilterOf<CDitsies, 21> {
public:
    CDitsies();
    const char* GetName() const override { return "Ditsies"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    double m_AreaPcent = 0.0;
    // The number of sprigs wanted; Apply clamps it to 1..20000 and may draw fewer when the grid
    // runs out of cells on the printed area.
    unsigned m_iNumNodes = 0;
    double m_LeafSizePcent = 0.0;
    double m_LineWidthPcent = 0.0;
    // Sixteen inks; Apply snaps every drawn colour to the nearest of these.
    COLORREF m_Palette[16] = {};
};
