// The Charcoal Sketch effect, type 8.
#pragma once

#include "engine/Filter.h"

class CCharcoalSketch : public CFilterOf<CCharcoalSketch, 8> {
public:
    CCharcoalSketch();
    const char* GetName() const override { return "Charcoal Sketch"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Describe limits this to 0..50 and the black threshold to 50..100; Apply clamps both again.
    int m_iWhiteThreshPcent = 0;
    int m_iBlackThreshPcent = 0;
    int m_iBkgForcePcent = 0;
    // Charcoal texture name; AutoChoose fills it from the texture list.
    char m_szTexture[264] = {};
};
