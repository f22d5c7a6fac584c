#include "Embroidery.h"

namespace {

const char* const STATUS_TEXTS[] = {"Licking the thread...", "Background...",
                                    "Needling the cloth...", nullptr};
const char* const STAGE_TEXTS[] = {"Threading the needle...", nullptr};

const CFilterInfo INFO = {230, "Embroidery settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CEmbroidery::CEmbroidery() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CEmbroidery::Info() const {
    return INFO;
}

void CEmbroidery::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bBordered", m_bBordered, false);
    t.UInt("m_iNumXTiles", m_iNumXTiles, 125);
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50);
    t.UInt("m_iAge", m_iAge, 50);
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255));
}
