// The Blue China effect, type 4.
#pragma once

#include "engine/Filter.h"

// Declares the Blue China filter. Only its name and availability are defined here, and it reports
// itself available in every case.
class CBlueChina : public CFilterOf<CBlueChina, 4> {
public:
    CBlueChina();
    const char* GetName() const override { return "Blue China"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Every setting starts at zero in the declaration.
    double m_FrameWidthPcent = 0.0;
    double m_CenterLevel = 0.0;
    int m_eFrameGeom = 0;
    int m_eHatchGeom = 0;
    COLORREF m_colWhite = 0;
    COLORREF m_colBlue = 0;
};
