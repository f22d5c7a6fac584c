// The Fur effect, type 34.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Registered as effect type 34, and IsAvailable always reports true.
class CFur : public CFilterOf<CFur, 34> {
public:
    CFur();
    const char* GetName() const override { return "Fur"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    COLORREF m_colMain1 = 0;
    COLORREF m_colSpot1 = 0;
    COLORREF m_colMain2 = 0;
    COLORREF m_colSpot2 = 0;
    // The number of hair tufts; Apply uses at least one.
    int m_iFurriness = 0;
    // Spot cells across the picture; Apply clamps this to 1..200.
    int m_iNumXTiles = 0;
    // Hair length as a percent of the source diagonal.
    double m_Length = 0.0;
    // Root width as a percent of the output diagonal.
    double m_Thickness = 0.0;
};
