// The Rough Sketch effect, type 82.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Declares the filter with type number 83 through CFilterOf, named "Rough Sketch" and always
// available. Its settings are a background and two parallel groups suffixed 0 and 1, each holding
// an area percentage, a colour, a direction, a stroke count and a length percentage.
class CRoughSketch : public CFilterOf<CRoughSketch, 82> {
public:
    CRoughSketch();
    const char* GetName() const override { return "Rough Sketch"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    double m_AreaPcent0 = 0.0;
    COLORREF m_col0 = 0;
    int m_iDir0 = 0;
    int m_iStrokes0 = 0;
    double m_LengthPcent0 = 0.0;
    double m_AreaPcent1 = 0.0;
    COLORREF m_col1 = 0;
    int m_iDir1 = 0;
    int m_iStrokes1 = 0;
    double m_LengthPcent1 = 0.0;
};
