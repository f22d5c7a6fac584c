// The Embroidery effect, type 26.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Passes itself and the type number 26 to CFilterOf; IsAvailable always reports true.
class CEmbroidery : public CFilterOf<CEmbroidery, 26> {
public:
    CEmbroidery();
    const char* GetName() const override { return "Embroidery"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // The in-class initialisers leave the counts at zero, the border off and the foreground colour
    // black until other code sets them.
    CBkg m_Bkg;
    bool m_bBordered = false;
    unsigned m_iNumXTiles = 0;
    unsigned m_iAreaPcent = 0;
    unsigned m_iAge = 0;
    COLORREF m_colFore = 0;
};
