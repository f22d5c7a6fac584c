// The Spiralize effect, type 88.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

namespace gdi {
class CDC;
}

class CSpiralize : public CFilterOf<CSpiralize, 88> {
public:
    CSpiralize();
    const char* GetName() const override { return "Spiralize"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    bool m_bOutlines = false;
    COLORREF m_ColOutline = 0;
    int m_eShape = 0;
    int m_iNumArms = 0;
    int m_iNumShapesPerArm = 0;
    double m_RadialSpeed = 0.0;
    double m_ShapeDiam = 0.0;
};

// One shape centred on (x, y): 1 square, 2 circle, 3 diamond, 4 triangle,
// 5 one of those at random (one draw); filled in colFill and outlined in
// colOutline or, without outlines, in colFill, with a pen iPenWidth wide.
// Nothing for a radius below 1.
void DrawSpiralShape(gdi::CDC& dc, int x, int y, COLORREF colFill, COLORREF colOutline,
                     bool bOutlines, int iRadius, int iKind, int iPenWidth = 1);
