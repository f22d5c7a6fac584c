// The Under Glass effect, type 102.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// This is filter type 102. Apply unpacks the COLORREF fields with GetBValue and its companions,
// converts the percent fields to destination pixels, and takes the diameter against the shorter
// side.
class CUnderGlass : public CFilterOf<CUnderGlass, 102> {
public:
    CUnderGlass();
    const char* GetName() const override { return "Under Glass"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colGlass = 0;
    COLORREF m_colFrame = 0;
    COLORREF m_colHilite = 0;
    double m_GlassFracPcent = 0.0;
    double m_FrameSizePcent = 0.0;
    double m_HiliteSizePcent = 0.0;
    double m_DistortionPcent = 0.0;
    double m_DiamPcent = 0.0;
    double m_Posx = 0.0;
    double m_Posy = 0.0;
    CBkg m_Bkg;
};
