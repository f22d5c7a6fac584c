#include "Parnassum.h"

namespace {

const char* const STATUS_TEXTS[] = {"off to Parnassum...", "Climbing the mountain...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {262, "Parnassus Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CParnassum::CParnassum() {
    SetTableDefaults();
}

const CFilterInfo& CParnassum::Info() const {
    return INFO;
}

void CParnassum::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumPolys", m_iNumPolys, 6);
    t.Real("m_LineWidthPcent", m_LineWidthPcent, 1.05).Limits(0.1, 2);
    t.Int("m_iNumXTiles", m_iNumXTiles, 40);
}
