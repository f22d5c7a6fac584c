#include "Engraved.h"

namespace {

const char* const STATUS_TEXTS[] = {"Engrave...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 324,
                          .pszDialogCaption = "Engraved Effect",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 0};

} // namespace

CEngraved::CEngraved() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CEngraved::Info() const {
    return INFO;
}

void CEngraved::Describe(CParamTable& t) {
    t.Real("m_SpacingPcent", m_SpacingPcent, 2.125).Limits(0.25, 4).Caption("Spacing %");
    t.Real("m_WidthPcent", m_WidthPcent, 0.55).Limits(0.1, 1).Caption("Width %");
    t.Real("m_AmpPcent", m_AmpPcent, 2.5).Limits(0, 5).Caption("Amp %");
    t.Real("m_ExtraPcent", m_ExtraPcent, 0.0).Limits(-5, 5).Caption("Extra %");
    t.Real("m_ThreshPcent", m_ThreshPcent, 52.5).Limits(5, 100).Caption("Thresh %");
    t.Real("m_Freq", m_Freq, 25.0).Limits(0, 50).Caption("Freq");
    t.Colour("m_colPaper", m_colPaper, RGB(255, 255, 255)).Caption("Paper Color");
    t.Colour("m_colPen", m_colPen, RGB(0, 0, 0)).Caption("Pen Color");
}
