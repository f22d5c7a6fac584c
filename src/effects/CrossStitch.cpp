#include "CrossStitch.h"

#include "Palettes.h"

namespace {

const char* const STATUS_TEXTS[] = {"Cross stitching...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {252, "Cross Stitch Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CCrossStitch::CCrossStitch() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CCrossStitch::Info() const {
    return INFO;
}

void CCrossStitch::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumXTiles", m_iNumXTiles, 85).Limits(20, 150).Caption("Number of XTiles");
    t.Real("m_kThreadWidth", m_kThreadWidth, 0.01).Caption("Thread Width").UiRange(0, 1);
    t.Colours("m_Palette", m_Palette, 25, STANDARD_PALETTE).Caption("Palette");
}
