// The Flowers effect, type 33.
#pragma once

#include "engine/Filter.h"

// Registered as effect type 33, and IsAvailable always reports true.
class CFlowers : public CFilterOf<CFlowers, 33> {
public:
    CFlowers();
    const char* GetName() const override { return "Flowers"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    bool m_bFlowerColFromImage = false;
    COLORREF m_colLeaves = 0;
    COLORREF m_colPetals = 0;
    COLORREF m_colCenter = 0;
    // The centre diameter as a percent of the output diagonal; Apply clamps it to 0.25..4.05.
    double m_CenDiam = 0.0;
    double m_LeafLength = 0.0;
    // A percent of the leaf's own length.
    double m_LeafWidth = 0.0;
    double m_PetalLength = 0.0;
    double m_PetalWidth = 0.0;
    // Flowers tried, not drawn: Apply caps this at 20000 and drops any draw that finds no field
    // point.
    unsigned m_iNumFlowers = 0;
    unsigned m_iNumPetals = 0;
    unsigned m_iAreaPcent = 0;
    double m_Variability = 0.0;
};
