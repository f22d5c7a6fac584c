// The Tekno Fragmentation effect, type 96.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// A filter registered through CFilterOf with 96 as its type number. Its settings are public
// fields, and each starts at zero or false in its in-class initialiser.
class CTeknoFragmentation : public CFilterOf<CTeknoFragmentation, 96> {
public:
    CTeknoFragmentation();
    const char* GetName() const override { return "Tekno Fragmentation"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    // Reports the effect as available every time, with no check of anything.
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    bool m_bBluntIsCol = false;
    bool m_bSharpIsCol = false;
    COLORREF m_colBlunt = 0;
    COLORREF m_colSharp = 0;
    unsigned m_iNumTrigs = 0;
    double m_TrigSizePcent = 0.0;
};
