#include "Edges.h"

namespace {

const char* const STATUS_TEXTS[] = {"Edges...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

constexpr COLORREF DEFAULT_EDGECOLS[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

const CFilterInfo INFO = {280, "Edges Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CEdges::CEdges() {
    SetTableDefaults();
}

const CFilterInfo& CEdges::Info() const {
    return INFO;
}

void CEdges::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iThresh", m_iThresh, 50).Caption("Thresh").UiRange(0, 100);
    t.Colours("m_Edgecols", m_Edgecols, 3, DEFAULT_EDGECOLS).Caption("Edgecols");
}
