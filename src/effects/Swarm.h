// The Swarm effect, type 95.
#pragma once

#include "engine/Filter.h"

class CSwarm : public CFilterOf<CSwarm, 95> {
public:
    CSwarm();
    const char* GetName() const override { return "Swarm"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    bool m_bAngle = false;
    bool m_bColFromOrig = false;
    bool m_bIntensity = false;
    bool m_bSize = false;
    COLORREF m_colBack = 0;
    COLORREF m_colFore = 0;
    // Apply stops after drawing twice this many strokes. Only samples that pass the intensity test
    // are drawn and counted, so the loop may try many more points.
    unsigned m_iNumInsects = 0;
    double m_LenPcent = 0.0;
};
