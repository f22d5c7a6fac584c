// The Ivy effect, type 42.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// A filter registered through CFilterOf with the number 42. Its parameters are public fields that
// Describe and AutoChoose fill and Apply reads.
class CIvy : public CFilterOf<CIvy, 42> {
public:
    CIvy();
    const char* GetName() const override { return "Ivy"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Drawn only when m_bBkgIsWall is true; m_Bkg is used otherwise.
    CWall m_Wall;
    CBkg m_Bkg;
    bool m_bBkgIsWall = false;
    COLORREF m_colLeafFill = 0;
    COLORREF m_colLeafLine = 0;
    unsigned m_iAreaPcent = 0;
    // Read by Apply as the number of shoots to seed.
    unsigned m_iNumNodes = 0;
    double m_LeafSizePcent = 0.0;
};
