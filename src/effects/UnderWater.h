// The Under Water effect, type 103.
#pragma once

#include "engine/Filter.h"

class CUnderWater : public CFilterOf<CUnderWater, 103> {
public:
    CUnderWater();
    const char* GetName() const override { return "Under Water"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_RippleFreq = 0.0;
    double m_RippleHeight = 0.0;
    double m_WaterFrac = 0.0;
    COLORREF m_colWater = 0;
    double m_CenterX = 0.0;
    double m_CenterY = 0.0;
};

// What every pixel's sample point is computed from: the source size, its
// diagonal, the largest shift and the ripple centre in source pixels.
struct CUnderWaterGeometry {
    CUnderWaterGeometry(const CUnderWater& fx, SIZE szSource);
    int w, h;
    double D, A, cx, cy, dFreq;
};
// The source pixel that destination pixel (x, y) shows, kept inside the image.
POINT UnderWaterSample(int x, int y, const CUnderWaterGeometry& g);
