// The Explosion effect, type 29.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Declares the explosion effect, type 29: a background group plus tracer count, gravity, size,
// width and colour settings, which Apply clamps to the ranges Describe sets.
class CExplosion : public CFilterOf<CExplosion, 29> {
public:
    CExplosion();
    const char* GetName() const override { return "Explosion"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    bool m_bStartIsImage = false;
    bool m_bEndIsImage = false;
    unsigned m_iNumTracers = 0;
    unsigned m_iGrav = 0;
    double m_TracerSize = 0.0;
    double m_TracerWide = 0.0;
    COLORREF m_colStart = 0;
    COLORREF m_colEnd = 0;
};
