#include "Pollock.h"

namespace {

const char* const STATUS_TEXTS[] = {"Opening the bottle...", nullptr};
const char* const STAGE_TEXTS[] = {"Drinking smoking and dripping...", nullptr};

const CFilterInfo INFO = {235, "Jackson Pollock settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPollock::CPollock() {
    SetTableDefaults();
}

const CFilterInfo& CPollock::Info() const {
    return INFO;
}

void CPollock::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_DripLength", m_DripLength, 10.0).Limits(5, 15).Caption("Drip Length");
    t.Real("m_DripWidth", m_DripWidth, 0.505).Limits(0.01, 1).Caption("Drip Width");
    t.UInt("m_iMargin", m_iMargin, 7).Caption("Margin").UiRange(0, 20);
    t.UInt("m_iNumBezPerDrip", m_iNumBezPerDrip, 1)
        .Caption("Number of Bez Per Drip")
        .UiRange(1, 10);
    t.UInt("m_NumDrips", m_NumDrips, 2600).Caption("Number of Drips").UiRange(1, 10000);
}
