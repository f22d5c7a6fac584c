// The Dalmation effect, type 18.
#pragma once

#include "engine/Filter.h"

// Declares the Dalmation filter, type 18. Apply fills m_colBkg, then scatters m_colBlot blots: the
// A set crowds below an automatic mid threshold of the smoothed field, and the sparser, smaller B
// set lies above it.
class CDalmation : public CFilterOf<CDalmation, 18> {
public:
    CDalmation();
    const char* GetName() const override { return "Dalmation"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_ABlotSize = 0.0;
    double m_BBlotSize = 0.0;
    int m_iNumABlots = 0;
    int m_iNumBBlots = 0;
    COLORREF m_colBlot = 0;
    COLORREF m_colBkg = 0;
};
