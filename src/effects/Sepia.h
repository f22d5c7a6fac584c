// The Sepia effect, type 84.
#pragma once

#include "engine/Filter.h"

class CSepia : public CFilterOf<CSepia, 84> {
public:
    CSepia();
    const char* GetName() const override { return "Sepia"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    COLORREF m_colFrame = 0;
    COLORREF m_Colors[5] = {};
    int m_eFrameType = 0;
    double m_FrameWidthPcent = 0.0;

private:
    // Lays the frame colour over the outside of the frame shape; false when
    // the copy through the mask failed.
    bool DrawFrame(FilterContext& ctx);
};
