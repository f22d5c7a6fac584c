#include "RoughSketch.h"

namespace {

const char* const STATUS_TEXTS[] = {"Getting the paper...", "Background drawing...",
                                    "Highlighting...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    return v.Number("m_iStrokes0") == 0 && v.Number("m_iStrokes1") == 0
               ? "You need at least some strokes!"
               : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 289,
                          .pszDialogCaption = "Rough Sketch Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .pfnOkCheck = CheckSettings};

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
    t.Real("m_AreaPcent0", m_AreaPcent0, 50.0).Limits(5, 95).Caption("Area % 0");
    t.Colour("m_col0", m_col0, RGB(0, 0, 0)).Caption("0 Color");
    t.Int("m_iDir0", m_iDir0, 89).Limits(0, 179).Caption("Dir 0");
    t.Int("m_iStrokes0", m_iStrokes0, 15000).Limits(0, 30000).Caption("Strokes 0");
    t.Real("m_LengthPcent0", m_LengthPcent0, 2.55).Limits(0.1, 5).Caption("Length % 0");
    t.Real("m_AreaPcent1", m_AreaPcent1, 50.0).Limits(5, 95).Caption("Area % 1");
    t.Colour("m_col1", m_col1, RGB(255, 255, 255)).Caption("1 Color");
    t.Int("m_iDir1", m_iDir1, 89).Limits(0, 179).Caption("Dir 1");
    t.Int("m_iStrokes1", m_iStrokes1, 15000).Limits(0, 30000).Caption("Strokes 1");
    t.Real("m_LengthPcent1", m_LengthPcent1, 2.55).Limits(0.1, 5).Caption("Length % 1");
}
