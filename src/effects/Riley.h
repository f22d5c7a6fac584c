// The Riley effect, type 80.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Declares the Riley filter, type 80. It draws wavy horizontal stripes whose position and
// thickness follow the blurred photo, coloured from the top colour down to the bottom colour. Line
// count, wave count, amplitude and image force tune it.
class CRiley : public CFilterOf<CRiley, 80> {
public:
    CRiley();
    const char* GetName() const override { return "Riley"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    double m_AmpliPcent = 0.0;
    COLORREF m_colBottom = 0;
    COLORREF m_colTop = 0;
    double m_ImageForce = 0.0;
    int m_iNumLines = 0;
    double m_NumWaves = 0.0;
};
