#include "Emboss.h"

#include "EnumLabels.h"

namespace {

const char* const STATUS_TEXTS[] = {"Embossing...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {283, "Emboss Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CEmboss::CEmboss() {
    SetTableDefaults();
}

const CFilterInfo& CEmboss::Info() const {
    return INFO;
}

void CEmboss::Describe(CParamTable& t) {
    t.Colour("m_colEmboss1", m_colEmboss1, RGB(0, 0, 255));
    t.Colour("m_colEmboss2", m_colEmboss2, RGB(0, 255, 0));
    t.Enum("m_eLightDir1", m_eLightDir1, 1).Labels(LIGHT_DIR_LABELS);
    t.Enum("m_eLightDir2", m_eLightDir2, 2).Labels(LIGHT_DIR_LABELS);
    t.Int("m_iEmbossWidth1", m_iEmbossWidth1, 5);
    t.Int("m_iEmbossWidth2", m_iEmbossWidth2, 5);
}
