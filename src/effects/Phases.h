// The Phases effect, type 67.
#pragma once

#include "engine/Filter.h"

// A filter registered under type 67 through CFilterOf. Its settings are the public fields below,
// which start at false or zero until something sets them.
class CPhases : public CFilterOf<CPhases, 67> {
public:
    CPhases();
    const char* GetName() const override { return "Phases"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    bool m_bTextured = false;
    COLORREF m_colBack = 0;
    COLORREF m_colDetail = 0;
    COLORREF m_colSolid = 0;
    unsigned m_iNumXTiles = 0;
    unsigned m_iPlanetOccuPcent = 0;
};
