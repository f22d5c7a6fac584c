#include "Newsprint.h"

namespace {

const char* const STATUS_TEXTS[] = {"Reporting...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {264, "Newsprint Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CNewsprint::CNewsprint() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CNewsprint::Info() const {
    return INFO;
}

void CNewsprint::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colPrint", m_colPrint, RGB(0, 0, 0));
    t.Int("m_iHorizDots", m_iHorizDots, 60);
    t.Real("m_DotSizePcent", m_DotSizePcent, 80.0);
}
