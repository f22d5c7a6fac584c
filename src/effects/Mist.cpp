#include "Mist.h"

namespace {

const char* const STATUS_TEXTS[] = {"Mystification...", "Evaporation...", nullptr};
const char* const STAGE_TEXTS[] = {"Condensation...", nullptr};

const CFilterInfo INFO = {180, "Mist Formation Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CMist::CMist() {
    SetTableDefaults();
}

const CFilterInfo& CMist::Info() const {
    return INFO;
}

void CMist::Describe(CParamTable& t) {
    t.Colour("m_colBack", m_colBack, RGB(0, 0, 0));
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255));
    t.Real("m_xFreq", m_xFreq, 1.0);
    t.Real("m_yFreq", m_yFreq, 1.0);
    t.Real("m_ValModifier", m_ValModifier, 0.055);
}
