// The Graded Dots effect, type 36.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// The effect registered as type 36 through CFilterOf.
class CGradedDots : public CFilterOf<CGradedDots, 36> {
public:
    CGradedDots();
    const char* GetName() const override { return "Graded Dots"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // When this background holds an image, Apply grades the dots against mid grey.
    CBkg m_Bkg;
    COLORREF m_colEdge = 0;
    COLORREF m_colDot = 0;
    // A percentage of the dst diagonal, 0.05 to 5.
    double m_DotDiamPcen = 0.0;
    double m_EdgeWidthPcen = 0.0;
    // The contour level, 0 to 255 in the table; Apply clamps it to 1 to 255.
    int m_iEdge = 0;
};
