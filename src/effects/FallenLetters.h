// The Fallen Letters effect, type 32.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Registered as effect type 32 through the template argument, and IsAvailable always reports true.
// Every field starts at zero, false or an empty string from its in-class initialiser.
class CFallenLetters : public CFilterOf<CFallenLetters, 32> {
public:
    CFallenLetters();
    const char* GetName() const override { return "Fallen Letters"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    bool m_bIntensity = false;
    bool m_bSize = false;
    COLORREF m_colFore = 0;
    unsigned m_iLetCol = 0;
    unsigned m_iNumLetters = 0;
    double m_AvgSizePcent = 0.0;
    // Holds at most 26 characters before the terminating null.
    char m_szLetters[27] = {};
    // Holds at most 256 characters before the terminating null.
    char m_szFontname[257] = {};
    unsigned m_iCharSet = 0;
};
