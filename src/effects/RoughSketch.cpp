#include "RoughSketch.h"

namespace {

const char* const STATUS_TEXTS[] = {"Getting the paper...", "Background drawing...",
                                    "Highlighting...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {289, "Rough Sketch Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CRoughSketch::CRoughSketch() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CRoughSketch::Info() const {
    return INFO;
}

void CRoughSketch::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_AreaPcent0", m_AreaPcent0, 50.0).Limits(5, 95);
    t.Colour("m_col0", m_col0, RGB(0, 0, 0));
    t.Int("m_iDir0", m_iDir0, 89).Limits(0, 179);
    t.Int("m_iStrokes0", m_iStrokes0, 15000).Limits(0, 30000);
    t.Real("m_LengthPcent0", m_LengthPcent0, 2.55).Limits(0.1, 5);
    t.Real("m_AreaPcent1", m_AreaPcent1, 50.0).Limits(5, 95);
    t.Colour("m_col1", m_col1, RGB(255, 255, 255));
    t.Int("m_iDir1", m_iDir1, 89).Limits(0, 179);
    t.Int("m_iStrokes1", m_iStrokes1, 15000).Limits(0, 30000);
    t.Real("m_LengthPcent1", m_LengthPcent1, 2.55).Limits(0.1, 5);
}
