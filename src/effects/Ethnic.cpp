#include "Ethnic.h"

#include "EnumLabels.h"
#include "Palettes.h"

namespace {

const char* const STATUS_TEXTS[] = {"dream...",  "time...", "the...", ".the...dream...time..",
                                    "wakeup...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {250, "Ethnic Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CEthnic::CEthnic() {
    SetTableDefaults();
}

const CFilterInfo& CEthnic::Info() const {
    return INFO;
}

void CEthnic::Describe(CParamTable& t) {
    t.Enum("m_ePattern", m_ePattern, 0).Labels(ETHNIC_PATTERN_LABELS);
    t.Int("m_iNumXRepeats", m_iNumXRepeats, 5).Limits(1, 10);
    t.Int("m_iNumYRepeats", m_iNumYRepeats, 5).Limits(1, 10);
    t.Int("m_iEthnicPcent", m_iEthnicPcent, 2);
    t.Colours("m_Palette", m_Palette, 25, STANDARD_PALETTE);
}
