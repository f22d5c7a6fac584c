#include "ColorTV.h"

namespace {

const char* const STATUS_TEXTS[] = {"Tuning in...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 231,
                          .pszDialogCaption = "Color Television",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CColorTV::CColorTV() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CColorTV::Info() const {
    return INFO;
}

void CColorTV::Describe(CParamTable& t) {
    t.UInt("m_iTileWidth", m_iTileWidth, 19).Caption("Tile Width").UiRange(0, 50);
}
