#include "Parnassum.h"

namespace {

const char* const STATUS_TEXTS[] = {"off to Parnassum...", "Climbing the mountain...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 262,
                          .pszDialogCaption = "Parnassus Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CParnassum::CParnassum() {
    SetTableDefaults();
}

const CFilterInfo& CParnassum::Info() const {
    return INFO;
}

void CParnassum::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumPolys", m_iNumPolys, 6).Caption("Number of Polys").UiRange(1, 20);
    t.Real("m_LineWidthPcent", m_LineWidthPcent, 1.05).Limits(0.1, 2).Caption("Line Width %");
    t.Int("m_iNumXTiles", m_iNumXTiles, 40).Caption("Number of XTiles").UiRange(1, 100);
}
