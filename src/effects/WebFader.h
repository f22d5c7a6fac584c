// The Web Fader effect, type 107.
#pragma once

#include "engine/Filter.h"

class CWebFader : public CFilterOf<CWebFader, 107> {
public:
    CWebFader();
    const char* GetName() const override { return "Web Fader"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // The page colour Apply fades into, read back as blue, green and red bytes; Describe gives it
    // a default of white.
    COLORREF m_colFade = 0;
};
