#include "Warhol.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Mary Mary...", "Creating...", "Splodging...", nullptr};

const CFilterInfo INFO = {159, "Warhol Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CWarhol::CWarhol() {
    SetTableDefaults();
}

const CFilterInfo& CWarhol::Info() const {
    return INFO;
}

void CWarhol::Describe(CParamTable& t) {
    t.UInt("m_iHandStr", m_iHandStr, 12);
    t.UInt("m_inColors", m_inColors, 4);
    t.UInt("m_iSplodge", m_iSplodge, 6);
    t.UInt("m_ixTiles", m_ixTiles, 12);
    t.UInt("m_iyTiles", m_iyTiles, 12);
}
