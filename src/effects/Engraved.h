// The Engraved effect, type 24.
#pragma once

#include "engine/Filter.h"

// Draws the picture as waved ink lines on paper that swell with the tone, and writes the same
// lines as polygons to the vector output.
class CEngraved : public CFilterOf<CEngraved, 24> {
public:
    CEngraved();
    const char* GetName() const override { return "Engraved"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Spacing, width, amplitude and offset are percents of the output diagonal; m_ThreshPcent
    // sets, as a share of 255, how much of the tone range carries ink; m_Freq counts waves across
    // the width.
    double m_SpacingPcent = 0.0;
    double m_WidthPcent = 0.0;
    double m_AmpPcent = 0.0;
    double m_ExtraPcent = 0.0;
    double m_ThreshPcent = 0.0;
    double m_Freq = 0.0;
    COLORREF m_colPaper = 0;
    COLORREF m_colPen = 0;
};
