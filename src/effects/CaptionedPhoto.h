// The Captioned Photo effect, type 7.
#pragma once

#include "engine/Filter.h"

namespace gdi {
class CDC;
}

class CCaptionedPhoto : public CFilterOf<CCaptionedPhoto, 7> {
public:
    CCaptionedPhoto();
    const char* GetName() const override { return "Captioned Photo"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    double m_DegsRot = 0.0;
    double m_SizePcent = 0.0;
    double m_NibbleSizePcent = 0.0;
    double m_BorderSizePcent = 0.0;
    COLORREF m_colBkg = 0;
    COLORREF m_colBorder = 0;
    COLORREF m_colText = 0;
    double m_Posx = 0.0;
    double m_Posy = 0.0;
    double m_TextHeightPcent = 0.0;
    char m_szFaceName[260] = {};
    char m_szCaption[260] = {};
    unsigned m_iCharSet = 0;

private:
    // Discs of the background colour along the turned photo's edges.
    void DrawBites(gdi::CDC* pDC, int Pw, int Ph, int W, int H) const;
    // The caption, when there is one; false when no font can be made.
    bool DrawCaption(gdi::CDC* pDC, int W, int H) const;
};
