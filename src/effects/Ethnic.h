// The Ethnic effect, type 28.
#pragma once

#include "engine/Filter.h"

// Declares the effect registered through CFilterOf as type 28, named "Ethnic" and always
// available, whose state is four integer settings and a 25-entry COLORREF palette, all zero until
// set.
class CEthnic : public CFilterOf<CEthnic, 28> {
public:
    CEthnic();
    const char* GetName() const override { return "Ethnic"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    int m_ePattern = 0;
    int m_iNumXRepeats = 0;
    int m_iNumYRepeats = 0;
    int m_iEthnicPcent = 0;
    COLORREF m_Palette[25] = {};
};
