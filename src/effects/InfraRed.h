// The Infra-Red effect, type 41.
#pragma once

#include "engine/Filter.h"

// A filter that names itself Infra-Red and is always available, registered through CFilterOf with
// the number 41.
class CInfraRed : public CFilterOf<CInfraRed, 41> {
public:
    CInfraRed();
    const char* GetName() const override { return "Infra-Red"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    // Both colours start at 0, which as a COLORREF is black.
    COLORREF m_colBlueSky = 0;
    COLORREF m_colGreenLeaves = 0;
};
