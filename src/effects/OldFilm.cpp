#include "OldFilm.h"

namespace {

const char* const STATUS_TEXTS[] = {"Filming...", nullptr};
const char* const STAGE_TEXTS[] = {"Developing...", nullptr};

const CFilterInfo INFO = {205, "Old Film Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

COldFilm::COldFilm() {
    SetTableDefaults();
}

const CFilterInfo& COldFilm::Info() const {
    return INFO;
}

void COldFilm::Describe(CParamTable& t) {
    t.Bool("m_bProcErrs", m_bProcErrs, true);
    t.Bool("m_bSprockets", m_bSprockets, false);
    t.Colour("m_colTint", m_colTint, RGB(255, 255, 255));
    t.UInt("m_iDirt", m_iDirt, 75);
    t.Real("m_DarkBright", m_DarkBright, 0.5);
    t.UInt("m_iVertScratches", m_iVertScratches, 20);
}
