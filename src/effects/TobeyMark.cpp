#include "TobeyMark.h"

namespace {

const char* const STATUS_TEXTS[] = {"Abstract signs...", "Small scratches...", "Zen calligraphy...",
                                    "Frenetic rhythm...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {253, "Mark Tobey Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CTobeyMark::CTobeyMark() {
    SetTableDefaults();
}

const CFilterInfo& CTobeyMark::Info() const {
    return INFO;
}

void CTobeyMark::Describe(CParamTable& t) {
    t.Colour("m_colBkg1", m_colBkg1, RGB(200, 200, 200));
    t.Colour("m_colBkg2", m_colBkg2, RGB(255, 255, 255));
    t.Colour("m_colMarks", m_colMarks, RGB(0, 0, 0));
    t.Int("m_iAreaPcent", m_iAreaPcent, 50);
    t.Int("m_iNumMarks", m_iNumMarks, 1000);
}
