// The Abstract effect, type 0.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CAbstract : public CFilterOf<CAbstract, 0> {
public:
    CAbstract();
    const char* GetName() const override { return "Abstract"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    CBkg m_Bkg;
    COLORREF m_colFrame = 0;
    int m_eColSource = 0;
    int m_iFramePcent = 0;
    int m_iNumDisks = 0;
    int m_iNumPolys = 0;
};
