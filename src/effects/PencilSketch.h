// The Pencil Sketch effect, type 63.
#pragma once

#include "engine/Filter.h"

class CPencilSketch : public CFilterOf<CPencilSketch, 63> {
public:
    CPencilSketch();
    const char* GetName() const override { return "Pencil Sketch"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Background shading: the grey is mixed with white at weight m_FillPcent / 400, so 0 leaves
    // the paper white.
    double m_FillPcent = 0.0;
    // Start of the line band: edge values from here up to about two thirds of the way to 255 draw
    // lines.
    int m_iThresh = 0;
    // Despeckle limit, capped in Apply at half the densest box sum of edges.
    int m_iLimit = 0;
    // Box radius used for the despeckle sums.
    int m_iSize = 0;
};
