// The Wood effect, type 109.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

class CWood : public CFilterOf<CWood, 109> {
public:
    CWood();
    const char* GetName() const override { return "Wood"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CFleck m_Fleck;
    unsigned m_iColScheme = 0;
    unsigned m_iModNum = 0;
    unsigned m_iNumFlex = 0;
};

// A wood colour scheme: its name in the "Wood Type" list and its colours.
struct CWoodScheme {
    const char* pszName;
    int nColours; // at most 8
    COLORREF aColours[8];
};
constexpr int WOOD_SCHEME_COUNT = 7;
extern const CWoodScheme WOOD_SCHEMES[WOOD_SCHEME_COUNT];
