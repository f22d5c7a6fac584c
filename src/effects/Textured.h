// The Textured effect, type 98.
#pragma once

#include "engine/Filter.h"

class CTextured : public CFilterOf<CTextured, 98> {
public:
    CTextured();
    const char* GetName() const override { return "Textured"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // The white threshold percent. Describe limits it to 0 to 50 and Apply clamps it again.
    int m_iWhiteThreshPcent = 0;
    char m_szTexture[264] = {};
    // AutoChoose and the nearest-colour search both use all 25 slots.
    COLORREF m_Palette[25] = {};
};
