// The Crazy Paving effect, type 15.
#pragma once

#include "engine/Filter.h"

// Declares the Crazy Paving filter, registered as type 15 through CFilterOf. It reports itself as
// always available. It keeps its settings as public fields: three colours, three reals and two
// ints, which Describe, AutoChoose and Apply are declared to work on.
class CCrazyPaving : public CFilterOf<CCrazyPaving, 15> {
public:
    CCrazyPaving();
    const char* GetName() const override { return "Crazy Paving"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colBorder = 0;
    COLORREF m_colGrass = 0;
    COLORREF m_colTile = 0;
    double m_Crazyness = 0.0;
    double m_Grass = 0.0;
    int m_iMerge = 0;
    double m_TileSize = 0.0;
    int m_eBorderMode = 0;
};
