// The Web Fader effect, type 107.
#pragma once

#include "engine/Filter.h"

class CWebFader : public CFilterOf<CWebFader, 107> {
public:
    CWebFader();
    const char* GetName() const override { return "Web Fader"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;

    COLORREF m_colFade = 0;
};
