#include "Abstract.h"

namespace {

const char* const STATUS_TEXTS[] = {"Background...", "frame",   "darkart",
                                    "brightart",     "extreme", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {257, "Abstract Art Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CAbstract::CAbstract() {
    SetTableDefaults();
}

const CFilterInfo& CAbstract::Info() const {
    return INFO;
}

void CAbstract::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colFrame", m_colFrame, RGB(120, 120, 120));
    t.Enum("m_eColSource", m_eColSource, 0);
    t.Int("m_iFramePcent", m_iFramePcent, 20).Limits(0, 60);
    t.Int("m_iNumDisks", m_iNumDisks, 20).Limits(0, 40);
    t.Int("m_iNumPolys", m_iNumPolys, 20).Limits(0, 40);
}
