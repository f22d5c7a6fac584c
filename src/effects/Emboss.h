// The Emboss effect, type 25.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

#include <cstdint>

class CEmboss : public CFilterOf<CEmboss, 25> {
public:
    CEmboss();
    const char* GetName() const override { return "Emboss"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colEmboss1 = 0;
    COLORREF m_colEmboss2 = 0;
    int m_eLightDir1 = 0;
    int m_eLightDir2 = 0;
    int m_iEmbossWidth1 = 0;
    int m_iEmbossWidth2 = 0;
    CBkg m_Bkg; // not part of presets
};

// The light from one direction over a force field: nullptr for direction 0
// (or any value outside 1..4) and when no map can be had; else a map from the
// pool that the caller releases. A width the filter refuses raises the abort
// request of pProgress.
std::uint8_t* CreateEmbossMap(int iDir, int iWidth, const std::uint8_t* pFF, SIZE sz,
                              CRenderContext* pProgress);
