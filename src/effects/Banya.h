// The Banya effect, type 2.
#pragma once

#include "engine/Filter.h"

// Registers the class with CFilterOf under type number 2; Banya.cpp gives each override.
class CBanya : public CFilterOf<CBanya, 2> {
public:
    CBanya();
    const char* GetName() const override { return "Banya"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Zero until the constructor's SetTableDefaults runs. Apply clamps m_ixGrids to 4 to 60,
    // m_eShape to 0 to 4 and m_ShapeSize to 0.1 to 1.
    COLORREF m_colBkg1 = 0;
    COLORREF m_colBkg2 = 0;
    COLORREF m_colEven = 0;
    COLORREF m_colOdd = 0;
    COLORREF m_colShape = 0;
    unsigned m_ixGrids = 0;
    int m_eShape = 0;
    double m_ShapeSize = 0.0;
};
