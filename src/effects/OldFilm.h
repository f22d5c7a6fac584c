// The Old Film effect, type 59.
#pragma once

#include "engine/Filter.h"

// Settings Apply reads: m_colTint scales every tone and mark, m_iDirt gives four dirt marks per
// unit, m_iVertScratches counts scratches, m_DarkBright shifts levels by a hundredth each, and the
// two flags add strips or a random tone selection.
class COldFilm : public CFilterOf<COldFilm, 59> {
public:
    COldFilm();
    const char* GetName() const override { return "Old Film"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    bool m_bProcErrs = false;
    bool m_bSprockets = false;
    COLORREF m_colTint = 0;
    unsigned m_iDirt = 0;
    double m_DarkBright = 0.0;
    unsigned m_iVertScratches = 0;
};
