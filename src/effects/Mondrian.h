// The Mondrian effect, type 51.
#pragma once

#include "engine/Filter.h"

class CMondrian : public CFilterOf<CMondrian, 51> {
public:
    CMondrian();
    const char* GetName() const override { return "Mondrian"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    bool m_bOutline = false;
    COLORREF m_Colors[5] = {};
    COLORREF m_colOutline = 0;
    int m_iNuMXTiles = 0;
};

// The colour slot (0 dark, 1 light, 2 warm, 3 middle, 4 cool hues) a pixel
// falls in: by value first, then by hue; saturation plays no part.
int MondrianColourClass(COLORREF col);
