// The Vorticist effect, type 104.
#pragma once

#include "engine/Filter.h"

// A filter registered as type 104 whose name is reported as "Vorticist".
class CVorticist : public CFilterOf<CVorticist, 104> {
public:
    CVorticist();
    const char* GetName() const override { return "Vorticist"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    // It is always reported as available; no condition is checked.
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Both colours default to zero, which is black as a COLORREF, and the count and mix also start
    // at zero.
    COLORREF m_colDark = 0;
    COLORREF m_colLight = 0;
    int m_iNumTrigs = 0;
    double m_Mix = 0.0;
};
