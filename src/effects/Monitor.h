// The Monitor effect, type 52.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Instantiates CFilterOf with itself and 52; IsAvailable returns true unconditionally, and the
// four settings are public fields starting at zero or default construction.
class CMonitor : public CFilterOf<CMonitor, 52> {
public:
    CMonitor();
    const char* GetName() const override { return "Monitor"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colLine = 0;
    CBkg m_Bkg;
    int m_iNumLines = 0;
    double m_LineHeight = 0.0;
};
