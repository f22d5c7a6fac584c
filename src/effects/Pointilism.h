// The Pointilism effect, type 68.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"
#include "gdi/Region.h"

#include <vector>

namespace gdi {
class CDC;
}

class CPointilism : public CFilterOf<CPointilism, 68> {
public:
    CPointilism();
    const char* GetName() const override { return "Pointilism"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    int m_iFillDotDen = 0;
    int m_iLineDotDen = 0;
    double m_ColorVar = 0.0;
    double m_LineDotRad = 0.0;
    COLORREF m_Palette[25] = {};
    double m_FillDotRad = 0.0;
};

// The dot of the contour drawing mode 68 and of the fill layer: the ellipse
// with bounding box (x - r, y - r) to (x + r, y + r) filled without an outline
// pen, its spans built in the caller's scratch list (no allocation once the
// list has grown).
void FillDot(gdi::CDC& dc, int x, int y, int r, COLORREF col, std::vector<gdi::CRowSpan>& vSpans);

// A dot of the line layer, in destination pixels.
struct CLineDot {
    int x;
    int y;
    COLORREF col;
};

// Paints the dots of radius r in order, each over the ones before: the same
// pixels as FillDot for each dot in turn, but every pixel is written once
// (the dots are walked from the last, and what a later dot covers is left
// out of the earlier ones), so heavy overlap costs no more than the area.
// False when the abort request came first (checked per batch of dots).
bool PaintDotsInOrder(gdi::CDC& dc, const std::vector<CLineDot>& vDots, int r,
                      CRenderContext* pProgress);

// The points of a traced line that get a dot under the step base b: one or
// two random flags per point, in order. Exposed for the tests.
bool DotLineStepHit(int i, int iStepBase);
