// The Spectral Transform effect, type 86.
#pragma once

#include "engine/Filter.h"

class CSpectralTransform : public CFilterOf<CSpectralTransform, 86> {
public:
    CSpectralTransform();
    const char* GetName() const override { return "Spectral Transform"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    bool m_bInvertBrightness = false;
    bool m_bInvertSaturation = false;
    double m_TransHue[10] = {};  // target hue of each band
    double m_SourceHue[10] = {}; // hue bands, closed by 360
};
