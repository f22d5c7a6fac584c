// The Abstract effect, type 0.
#pragma once

#include "engine/Filter.h"
#include "engine/ParamGroups.h"
#include "gdi/Region.h"

#include <vector>

namespace gdi {
class CDC;
}

class CAbstract : public CFilterOf<CAbstract, 0> {
public:
    CAbstract();
    const char* GetName() const override { return "Abstract"; }
    const CFilterInfo& Info() const override;
    void Describe(CParamTable& t) override;
    bool IsAvailable() const override { return true; }
    void AutoChoose(CHsvSelection& hsv, SIZE szImage) override;
    bool Apply(FilterContext& ctx) override;

    CBkg m_Bkg;
    COLORREF m_colFrame = 0;
    int m_eColSource = 0;
    int m_iFramePcent = 0;
    int m_iNumDisks = 0;
    int m_iNumPolys = 0;
};

// The shaded disk: filled circles of radius r down to ri around (cx, cy),
// each in the blend from c2 at the rim to c1 at radius ri. The plain way
// draws every circle over the last; the shell way finds, row by row, the
// smallest circle over each pixel and fills it once: the same pixels at a cost
// that grows with the disk's area, not its area times its radius. The shell
// way keeps its row bookkeeping in the scratch vectors between calls.
void DrawShadedDiskPlain(gdi::CDC& dc, int cx, int cy, int r, int ri, COLORREF c1, COLORREF c2);
struct CDiskScratch {
    std::vector<int> vLeft, vRight;
    std::vector<gdi::CRowSpan> vSpans;
};
void DrawShadedDisk(gdi::CDC& dc, int cx, int cy, int r, int ri, COLORREF c1, COLORREF c2,
                    CDiskScratch& scratch);
