// The Colored Contours effect, type 12.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Passes 12 as the CFilterOf type number; IsAvailable always returns true.
class CColoredContours : public CFilterOf<CColoredContours, 12> {
public:
    CColoredContours();
    const char* GetName() const override { return "Colored Contours"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    // One colour per contour level, in level order.
    COLORREF m_Colors[8] = {};
    // Number of levels, clamped to 0 to 8 when applied.
    int m_iNumContours = 0;
    // Dot width as a percent of the diagonal; half of it becomes the dot radius.
    double m_EdgeWidthPcen = 0.0;
};
