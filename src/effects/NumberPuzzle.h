// The Number Puzzle effect, type 58.
#pragma once

#include "engine/Filter.h"

// Apply's settings: m_iNumXTiles is the column count (clamped to 4..15; rows follow the aspect
// ratio), m_ScramblePower the percentage that scales the slide count, m_colTiles the plate and
// tray base colour, and m_colNumbers the digit ink.
class CNumberPuzzle : public CFilterOf<CNumberPuzzle, 58> {
public:
    CNumberPuzzle();
    const char* GetName() const override { return "Number Puzzle"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    bool m_bBevelled = false;
    bool m_bNumbered = false;
    COLORREF m_colNumbers = 0;
    COLORREF m_colTiles = 0;
    int m_iNumXTiles = 0;
    double m_ScramblePower = 0.0;
};
