// The Tobey (Mark) effect, type 100.
#pragma once

#include "engine/Filter.h"

class CTobeyMark : public CFilterOf<CTobeyMark, 100> {
public:
    CTobeyMark();
    const char* GetName() const override { return "Tobey (Mark)"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colBkg1 = 0;
    COLORREF m_colBkg2 = 0;
    COLORREF m_colMarks = 0;
    // The percent of pixels treated as dense when placing marks. Apply clamps it to 1 to 99.
    int m_iAreaPcent = 0;
    // The count of three-mark clusters, which Apply clamps to 50 to 20000 before sharing it among
    // the four kinds.
    int m_iNumMarks = 0;
};
