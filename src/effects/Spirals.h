// The Spirals effect, type 89.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Like CStardust and CStriations, it pairs a CFilterOf base carrying the type number, 89 here,
// with GetName, Info, Describe, AutoChoose and Apply; IsAvailable always returns true.
class CSpirals : public CFilterOf<CSpirals, 89> {
public:
    CSpirals();
    const char* GetName() const override { return "Spirals"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // m_Bkg is the only member of class type; every scalar setting starts at zero in the class.
    CBkg m_Bkg;
    COLORREF m_Color = 0;
    double m_DegsStartAngle = 0.0;
    int m_eAngleReact = 0;
    int m_eColorsReact = 0;
    int m_eDiamReact = 0;
    int m_eLenReact = 0;
    int m_iNumSpirals = 0;
    double m_Len = 0.0;
    double m_LineWidthPcen = 0.0;
};
