// The Emboss effect, type 25.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CEmboss : public CFilterOf<CEmboss, 25> {
public:
    CEmboss();
    const char* GetName() const override { return "Emboss"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    COLORREF m_colEmboss1 = 0;
    COLORREF m_colEmboss2 = 0;
    int m_eLightDir1 = 0;
    int m_eLightDir2 = 0;
    int m_iEmbossWidth1 = 0;
    int m_iEmbossWidth2 = 0;
    CBkg m_Bkg; // not part of presets
};
