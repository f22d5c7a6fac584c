#include "Net.h"

namespace {

const char* const NET_GEOMETRY_LABELS[] = {"Square", "Diamond", "Hexagonal", nullptr};

const char* const STATUS_TEXTS[] = {"Knitting...", nullptr};
const char* const STAGE_TEXTS[] = {"Background...", "Knotting...", "Pulling...", nullptr};

const CFilterInfo INFO = {.iDialogId = 192,
                          .pszDialogCaption = "Net settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CNet::CNet() {
    SetTableDefaults();
}

const CFilterInfo& CNet::Info() const {
    return INFO;
}

void CNet::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bEnergyBlur", m_bEnergyBlur, true).Caption("Energy Blur");
    t.Enum("m_eNetGeom", m_eNetGeom, 2).Caption("Net Shape").Labels(NET_GEOMETRY_LABELS);
    t.UInt("m_iNumVLines", m_iNumVLines, 110).Caption("Number of VLines").UiRange(1, 250);
}
