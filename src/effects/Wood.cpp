#include "Wood.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Seeding...", "Growing tree...", "Sawing...", nullptr};

const CFilterInfo INFO = {175, "Wood Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CWood::CWood() {
    SetTableDefaults();
}

const CFilterInfo& CWood::Info() const {
    return INFO;
}

void CWood::Describe(CParamTable& t) {
    m_Fleck.Describe(t);
    t.UInt("m_iColScheme", m_iColScheme, 0).Caption("Color Scheme").UiRange(0, 10);
    t.UInt("m_iModNum", m_iModNum, 32).Caption("Mod Num").UiRange(1, 100);
    t.UInt("m_iNumFlex", m_iNumFlex, 750).Limits(500, 1000).Caption("Number of Flex");
}
