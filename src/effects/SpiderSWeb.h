// The Spider's Web effect, type 87.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CSpiderSWeb : public CFilterOf<CSpiderSWeb, 87> {
public:
    CSpiderSWeb();
    const char* GetName() const override { return "Spider's Web"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    bool m_bThreadsVisible = false;
    COLORREF m_colDew = 0;
    COLORREF m_colThread = 0;
    // Percentage of the source diagonal; Apply clamps it to 0.1..1.
    double m_DewDiam = 0.0;
    // After clamping to 0..2 this picks fixed m_colDew, a pale random colour per drop, or the
    // photo seen through each drop.
    int m_eDewCol = 0;
    // After clamping to 0..2 this picks fixed m_colThread, a pale random colour per thread, or the
    // photo toned to the field.
    int m_eThreadCol = 0;
    double m_Gravity = 0.0;
    int m_iAreaPcent = 0;
    int m_iNumRadials = 0;
    int m_iNumRings = 0;
    double m_Wobble = 0.0;
};
