// The Warhol effect, type 108.
#pragma once

#include "engine/Filter.h"

class CWarhol : public CFilterOf<CWarhol, 108> {
public:
    CWarhol();
    const char* GetName() const override { return "Warhol"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    unsigned m_iHandStr = 0;
    unsigned m_inColors = 0;
    unsigned m_iSplodge = 0;
    unsigned m_ixTiles = 0;
    unsigned m_iyTiles = 0;
};
