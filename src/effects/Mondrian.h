// The Mondrian effect, type 51.
#pragma once

#include "engine/Filter.h"

class CMondrian : public CFilterOf<CMondrian, 51> {
public:
    CMondrian();
    const char* GetName() const override { return "Mondrian"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    bool m_bOutline = false;
    COLORREF m_Colors[5] = {};
    COLORREF m_colOutline = 0;
    int m_iNuMXTiles = 0;
};
