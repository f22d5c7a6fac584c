// The Warp Print effect, type 105.
#pragma once

#include "engine/Filter.h"

class CWarpPrint : public CFilterOf<CWarpPrint, 105> {
public:
    CWarpPrint();
    const char* GetName() const override { return "Warp Print"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    int m_iNumWarpLines = 0;
    double m_Error = 0.0;
    // Sixteen colour slots. Like m_iNumWarpLines and m_Error, they are zeroed by their member
    // initializers before the constructor body runs.
    COLORREF m_Palette[16] = {};
};
