// The Segmented Image effect, type 83.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Declares the filter with type number 83 through CFilterOf, named "Segmented Image" and always
// available. Its settings are a background and m_iThreshold, which Apply scales into the merge
// tolerance and AutoChoose draws at random.
class CSegmentedImage : public CFilterOf<CSegmentedImage, 83> {
public:
    CSegmentedImage();
    const char* GetName() const override { return "Segmented Image"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    int m_iThreshold = 0;
};
