#include "SpiderSWeb.h"
#include "engine/Enumerations.h"

namespace {

const char* const STATUS_TEXTS[] = {"The spider and I...", "Sit watching the fly...",
                                    "In a world...", "Without sound...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {251, "Spider's Web Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CSpiderSWeb::CSpiderSWeb() {
    SetTableDefaults();
}

const CFilterInfo& CSpiderSWeb::Info() const {
    return INFO;
}

void CSpiderSWeb::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bThreadsVisible", m_bThreadsVisible, true).Caption("Threads Visible");
    t.Colour("m_colDew", m_colDew, RGB(255, 255, 255)).Caption("Dew Color");
    t.Colour("m_colThread", m_colThread, RGB(255, 255, 255)).Caption("Thread Color");
    t.Real("m_DewDiam", m_DewDiam, 0.55).Limits(0.1, 1).Caption("Dew Diameter");
    t.Enum("m_eDewCol", m_eDewCol, 2).Caption("Dew Color").Labels(IMAGE_REACTION_LABELS);
    t.Enum("m_eThreadCol", m_eThreadCol, 2).Caption("Thread Color").Labels(IMAGE_REACTION_LABELS);
    t.Real("m_Gravity", m_Gravity, 0.425).Limits(0, 0.85).Caption("Gravity");
    t.Int("m_iAreaPcent", m_iAreaPcent, 50).Limits(1, 99).Caption("Area %");
    t.Int("m_iNumRadials", m_iNumRadials, 30).Caption("Number of Radials").UiRange(1, 100);
    t.Int("m_iNumRings", m_iNumRings, 36).Caption("Number of Rings").UiRange(1, 100);
    t.Real("m_Wobble", m_Wobble, 1.0).Limits(0, 2).Caption("Wobble");
}
