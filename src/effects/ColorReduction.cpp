#include "ColorReduction.h"

#include "Palettes.h"

namespace {

const char* const STATUS_TEXTS[] = {"reduction...",     " detection of edges ",
                                    " edge detection ", " regeneration ",
                                    " edging ",         nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {312, "Color Reduction Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CColorReduction::CColorReduction() {
    SetTableDefaults();
}

const CFilterInfo& CColorReduction::Info() const {
    return INFO;
}

void CColorReduction::Describe(CParamTable& t) {
    t.Colours("m_Colors", m_Colors, 36, REDUCTION_PALETTE);
    t.Int("m_iNumColors", m_iNumColors, 36);
    t.Real("m_EdgeWidthPcent", m_EdgeWidthPcent, 0.125).Limits(0, 0.25);
    t.Colour("m_colEdge", m_colEdge, RGB(0, 0, 0));
}
