// The Spiralize effect, type 88.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CSpiralize : public CFilterOf<CSpiralize, 88> {
public:
    CSpiralize();
    const char* GetName() const override { return "Spiralize"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    CBkg m_Bkg;
    bool m_bOutlines = false;
    COLORREF m_ColOutline = 0;
    int m_eShape = 0;
    int m_iNumArms = 0;
    int m_iNumShapesPerArm = 0;
    double m_RadialSpeed = 0.0;
    double m_ShapeDiam = 0.0;
};
