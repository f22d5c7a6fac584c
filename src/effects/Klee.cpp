#include "Klee.h"

namespace {

const char* const STATUS_TEXTS[] = {"Taking a line for a walk...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {198, "Klee Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CKlee::CKlee() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CKlee::Info() const {
    return INFO;
}

void CKlee::Describe(CParamTable& t) {
    t.Real("m_ColFreedom", m_ColFreedom, 0.25).Limits(0, 0.5).Caption("Color Freedom");
    t.UInt("m_iNumStrokes", m_iNumStrokes, 55).Limits(10, 100).Caption("Number of Strokes");
}
