#include "Haaisi.h"

namespace {

const char* const STATUS_TEXTS[] = {"How alien...", nullptr};
const char* const STAGE_TEXTS[] = {"Light years from here...", nullptr};

const CFilterInfo INFO = {203, "Haaisi Parameters", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CHaaisi::CHaaisi() {
    SetTableDefaults();
}

const CFilterInfo& CHaaisi::Info() const {
    return INFO;
}

void CHaaisi::Describe(CParamTable& t) {
    t.Colour("m_colBkgInner", m_colBkgInner, RGB(52, 125, 255));
    t.Colour("m_colBkgOuter", m_colBkgOuter, RGB(255, 125, 64));
    t.Colour("m_colFore1", m_colFore1, RGB(255, 105, 164));
    t.Colour("m_colFore2", m_colFore2, RGB(48, 135, 255));
    t.Enum("m_eLens", m_eLens, 0);
    t.Int("m_iNumDonuts", m_iNumDonuts, 27);
}
