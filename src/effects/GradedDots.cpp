#include "GradedDots.h"

namespace {

const char* const STATUS_TEXTS[] = {"Dotterring around...", "dottle...", "dot dee da...",
                                    "dum dem dom...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {268, "Graded Dots Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CGradedDots::CGradedDots() {
    SetTableDefaults();
}

const CFilterInfo& CGradedDots::Info() const {
    return INFO;
}

void CGradedDots::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colEdge", m_colEdge, RGB(0, 255, 0)).Caption("Edge Color");
    t.Colour("m_colDot", m_colDot, RGB(255, 0, 0)).Caption("Dot Color");
    t.Real("m_DotDiamPcen", m_DotDiamPcen, 2.525).Limits(0.05, 5).Caption("Dot Diameter Pcen");
    t.Real("m_EdgeWidthPcen", m_EdgeWidthPcen, 0.5).Limits(0, 1).Caption("Edge Width Pcen");
    t.Int("m_iEdge", m_iEdge, 127).Limits(0, 255).Caption("Edge");
}
