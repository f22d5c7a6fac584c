// The Warhol effect, type 108.
#pragma once

#include "engine/Filter.h"

#include <cstdint>
#include <vector>

class CWarhol : public CFilterOf<CWarhol, 108> {
public:
    CWarhol();
    const char* GetName() const override { return "Warhol"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    unsigned m_iHandStr = 0;
    unsigned m_inColors = 0;
    unsigned m_iSplodge = 0;
    unsigned m_ixTiles = 0;
    unsigned m_iyTiles = 0;
};

// Each byte of the w x h map becomes the integer mean of the square of radius
// s around it, counting only positions inside the map. The plain way sums each
// square; the running way slides sums along rows and columns, the same bytes
// at a constant cost per pixel. The running way stops (false) on abort.
void WarholBlurPlain(const std::uint8_t* pIn, int w, int h, int s, std::uint8_t* pOut);
bool WarholBlurRunning(const std::uint8_t* pIn, int w, int h, int s, std::uint8_t* pOut,
                       const FilterContext* pCtx, int iLow = 0, int iHigh = 0);
