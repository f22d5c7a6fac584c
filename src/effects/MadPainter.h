// The Mad Painter effect, type 47.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Filter of type 47. Apply reads every field below, clamping the numeric ones.
class CMadPainter : public CFilterOf<CMadPainter, 47> {
public:
    CMadPainter();
    const char* GetName() const override { return "Mad Painter"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    CFleck m_Fleck;
    // Split 60/40 between the underpainting and detail passes.
    unsigned m_iNumStrokes = 0;
    double m_Madness = 0.0;
    double m_StrokeLength = 0.0;
    double m_AvgWidth = 0.0;
};
