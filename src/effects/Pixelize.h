// The Pixelize effect, type 65.
#pragma once

#include "engine/Filter.h"

class CPixelize : public CFilterOf<CPixelize, 65> {
public:
    CPixelize();
    const char* GetName() const override { return "Pixelize"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    int m_iNumXTiles = 0;
};
