#include "RaggedEdges.h"

namespace {

const char* const STATUS_TEXTS[] = {"Ragged Edges...", "Ragged...", "Background...", "Rugged...",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    return v.Number("m_bJaggedEdges") == 0 && v.Number("m_bHairyEdges") == 0
               ? "Select Jagged Edges or Rough Edges or both"
               : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 314,
                          .pszDialogCaption = "Ragged Edges Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .pfnOkCheck = CheckSettings};

} // namespace

CRaggedEdges::CRaggedEdges() {
    SetTableDefaults();
}

const CFilterInfo& CRaggedEdges::Info() const {
    return INFO;
}

void CRaggedEdges::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_EdgeWidthPcent", m_EdgeWidthPcent, 10.25).Limits(0.5, 20).Caption("Edge Width %");
    t.Int("m_iJaggedness", m_iJaggedness, 105)
        .Limits(10, 200)
        .Caption("Jaggedness")
        .EnabledWhen("m_bJaggedEdges", EEnableOp::NotEqual, 0);
    t.Int("m_iHairyness", m_iHairyness, 525)
        .Limits(50, 1000)
        .Caption("Hairyness")
        .EnabledWhen("m_bHairyEdges", EEnableOp::NotEqual, 0);
    t.Bool("m_bHairyEdges", m_bHairyEdges, true).Caption("Hairy Edges");
    t.Bool("m_bJaggedEdges", m_bJaggedEdges, true).Caption("Jagged Edges");
}
