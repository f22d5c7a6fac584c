#include "Sliced.h"

#include "EnumLabels.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {271, "Sliced Image Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CSliced::CSliced() {
    SetTableDefaults();
}

const CFilterInfo& CSliced::Info() const {
    return INFO;
}

void CSliced::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_Amplitude", m_Amplitude, 0.25);
    t.Enum("m_eWaveType", m_eWaveType, 2).Labels(WAVE_TYPE_LABELS);
    t.Real("m_Freq", m_Freq, 2.525).Limits(0.05, 5);
    t.Int("m_iNumSlices", m_iNumSlices, 201).Limits(2, 400);
}
