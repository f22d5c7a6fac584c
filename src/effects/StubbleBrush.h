// The Stubble Brush effect, type 94.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CDADC;

class CStubbleBrush : public CFilterOf<CStubbleBrush, 94> {
public:
    CStubbleBrush();
    const char* GetName() const override { return "Stubble Brush"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    COLORREF m_Colors[36] = {};
    int m_eBrushType = 0;
    int m_eColSrc = 0;
    int m_iNumStrokes = 0;
    int m_iSolidity = 0;
    double m_WidthPcent = 0.0;

private:
    // One dab of diameter d0..d0 * 4 / 3 source pixels at (x, y), in a colour
    // from the source colour c.
    void Dab(CDADC& dst, int aa, int x, int y, COLORREF c, int d0) const;
};
