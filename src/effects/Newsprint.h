// The Newsprint effect, type 56.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Settings that Apply reads. m_Bkg defaults to white paper. m_iHorizDots is clamped to between 1
// and a sixth of the source width. m_DotSizePcent scales every dot's radius, and m_colPrint inks
// both the raster and the vector dots.
class CNewsprint : public CFilterOf<CNewsprint, 56> {
public:
    CNewsprint();
    const char* GetName() const override { return "Newsprint"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    COLORREF m_colPrint = 0;
    int m_iHorizDots = 0;
    double m_DotSizePcent = 0.0;
};
