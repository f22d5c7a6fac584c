#include "LiquidEnergy.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Splashing around...", nullptr};

const CFilterInfo INFO = {184, "Liquid Energy Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CLiquidEnergy::CLiquidEnergy() {
    SetTableDefaults();
}

const CFilterInfo& CLiquidEnergy::Info() const {
    return INFO;
}

void CLiquidEnergy::Describe(CParamTable& t) {
    t.Colour("m_colBack", m_colBack, RGB(0, 0, 255));
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255));
    t.UInt("m_iModNum", m_iModNum, 64);
}
