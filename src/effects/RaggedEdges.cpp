#include "RaggedEdges.h"

namespace {

const char* const STATUS_TEXTS[] = {"Ragged Edges...", "Ragged...", "Background...", "Rugged...",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {314, "Ragged Edges Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CRaggedEdges::CRaggedEdges() {
    SetTableDefaults();
}

const CFilterInfo& CRaggedEdges::Info() const {
    return INFO;
}

void CRaggedEdges::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_EdgeWidthPcent", m_EdgeWidthPcent, 10.25).Limits(0.5, 20);
    t.Int("m_iJaggedness", m_iJaggedness, 105).Limits(10, 200);
    t.Int("m_iHairyness", m_iHairyness, 525).Limits(50, 1000);
    t.Bool("m_bHairyEdges", m_bHairyEdges, true);
    t.Bool("m_bJaggedEdges", m_bJaggedEdges, true);
}
