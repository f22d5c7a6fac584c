// The Op Art effect, type 60.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Registers as filter type 60 through CFilterOf. GetName and IsAvailable are answered inline, and
// the remaining overrides are defined out of line.
class COpArt : public CFilterOf<COpArt, 60> {
public:
    COpArt();
    const char* GetName() const override { return "Op Art"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    bool m_bOutline = false;
    COLORREF m_colFore = 0;
    int m_eGeom = 0;
    unsigned m_iNxsqrs = 0;
};
