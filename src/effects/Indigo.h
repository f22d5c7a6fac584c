// The Indigo effect, type 40.
#pragma once

#include "engine/Filter.h"

// Registers as filter type 40. Apply clamps the level to 0..254, the line count to 1..10, the
// tiles to 10..50, the radius to 0.1..2 and the decoration to 0..3.
class CIndigo : public CFilterOf<CIndigo, 40> {
public:
    CIndigo();
    const char* GetName() const override { return "Indigo"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colBkg = 0;
    COLORREF m_colDecor = 0;
    double m_ColorVar = 0.0;
    int m_iBkgLevel = 0;
    int m_iNumBkgTiles = 0;
    // The number of dip bands above the background level; it also divides the remaining field
    // range into the contour interval.
    int m_iLineDen = 0;
    double m_DotRadius = 0.0;
    int m_eDecoration = 0;
};
