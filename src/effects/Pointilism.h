// The Pointilism effect, type 68.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CPointilism : public CFilterOf<CPointilism, 68> {
public:
    CPointilism();
    const char* GetName() const override { return "Pointilism"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    CBkg m_Bkg;
    int m_iFillDotDen = 0;
    int m_iLineDotDen = 0;
    double m_ColorVar = 0.0;
    double m_LineDotRad = 0.0;
    COLORREF m_Palette[25] = {};
    double m_FillDotRad = 0.0;
};
