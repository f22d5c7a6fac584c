// The Wood effect, type 109.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CWood : public CFilterOf<CWood, 109> {
public:
    CWood();
    const char* GetName() const override { return "Wood"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    CFleck m_Fleck;
    unsigned m_iColScheme = 0;
    unsigned m_iModNum = 0;
    unsigned m_iNumFlex = 0;
};
