#include "ColorTV.h"

namespace {

const char* const STATUS_TEXTS[] = {"Tuning in...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {231, "Color Television", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CColorTV::CColorTV() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CColorTV::Info() const {
    return INFO;
}

void CColorTV::Describe(CParamTable& t) {
    t.UInt("m_iTileWidth", m_iTileWidth, 19);
}
