// The Polka dots effect, type 69.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"

// Holds settings only: the background group, two dot colours and two stripe colours, a dot
// diameter and a stripe width in percent, and a stripe direction code. All of them start at zero
// here.
class CPolkaDots : public CFilterOf<CPolkaDots, 69> {
public:
    CPolkaDots();
    const char* GetName() const override { return "Polka dots"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    COLORREF m_colDot1 = 0;
    COLORREF m_colDot2 = 0;
    COLORREF m_colStripe1 = 0;
    COLORREF m_colStripe2 = 0;
    double m_DotDiamPcent = 0.0;
    int m_eStripeDir = 0;
    double m_StripeWidthPcent = 0.0;
};
