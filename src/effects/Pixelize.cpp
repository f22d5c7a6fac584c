#include "Pixelize.h"

namespace {

const char* const STATUS_TEXTS[] = {"Pixelizing...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {300, "Pixelize Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPixelize::CPixelize() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CPixelize::Info() const {
    return INFO;
}

void CPixelize::Describe(CParamTable& t) {
    t.Int("m_iNumXTiles", m_iNumXTiles, 50);
}
