// The Net effect, type 55.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// CFilterOf takes the class itself and its type number as template arguments, so each effect names
// itself as the first argument.
class CNet : public CFilterOf<CNet, 55> {
public:
    CNet();
    const char* GetName() const override { return "Net"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    bool m_bEnergyBlur = false;
    int m_eNetGeom = 0;
    unsigned m_iNumVLines = 0;
};
