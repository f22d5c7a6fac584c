// The Text Print effect, type 97.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CTextPrint : public CFilterOf<CTextPrint, 97> {
public:
    CTextPrint();
    const char* GetName() const override { return "Text Print"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    CBkg m_Bkg;
    COLORREF m_colFore = 0;
    int m_eReact = 0;
    unsigned m_iNumXTiles = 0;
    char m_FaceName[260] = {};
    char m_szPhrase[256] = {};
    unsigned m_iCharSet = 0;
};
