#include "Engraved.h"

namespace {

const char* const STATUS_TEXTS[] = {"Engrave...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {324, "Engraved Effect", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CEngraved::CEngraved() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CEngraved::Info() const {
    return INFO;
}

void CEngraved::Describe(CParamTable& t) {
    t.Real("m_SpacingPcent", m_SpacingPcent, 2.125).Limits(0.25, 4);
    t.Real("m_WidthPcent", m_WidthPcent, 0.55).Limits(0.1, 1);
    t.Real("m_AmpPcent", m_AmpPcent, 2.5).Limits(0, 5);
    t.Real("m_ExtraPcent", m_ExtraPcent, 0.0).Limits(-5, 5);
    t.Real("m_ThreshPcent", m_ThreshPcent, 52.5).Limits(5, 100);
    t.Real("m_Freq", m_Freq, 25.0).Limits(0, 50);
    t.Colour("m_colPaper", m_colPaper, RGB(255, 255, 255));
    t.Colour("m_colPen", m_colPen, RGB(0, 0, 0));
}
