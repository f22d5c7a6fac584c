// The Image Chaos effect, type 39.
#pragma once

#include "engine/Filter.h"

// Registers as filter type 39. Apply clamps the subtype to 0..4 and each tile count to 2..10.
class CImageChaos : public CFilterOf<CImageChaos, 39> {
public:
    CImageChaos();
    const char* GetName() const override { return "Image Chaos"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // 0 draws a cut type per tile; 1 to 4 give every tile the same cut.
    int m_eSubType = 0;
    int m_iNumXTiles = 0;
    int m_iNumYTiles = 0;
};
