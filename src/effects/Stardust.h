// The Stardust effect, type 92.
#pragma once

#include "engine/Filter.h"

// Settings that Describe binds to table entries and AutoChoose randomises. Apply clamps the counts
// and spike size again, so out-of-range stored values stay bounded.
class CStardust : public CFilterOf<CStardust, 92> {
public:
    CStardust();
    const char* GetName() const override { return "Stardust"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    bool m_bHalos = false;
    COLORREF m_colBkg = 0;
    COLORREF m_colStar = 0;
    COLORREF m_colHalo = 0;
    unsigned m_iBkgEner = 0;
    unsigned m_iNumStars = 0;
    unsigned m_iSpikedPcent = 0;
    double m_SpikeDiam = 0.0;
};
