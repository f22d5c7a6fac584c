#include "Sliced.h"

#include "engine/Enumerations.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 271,
                          .pszDialogCaption = "Sliced Image Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CSliced::CSliced() {
    SetTableDefaults();
}

const CFilterInfo& CSliced::Info() const {
    return INFO;
}

void CSliced::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_Amplitude", m_Amplitude, 0.25).Caption("Amplitude").UiRange(0, 1);
    t.Enum("m_eWaveType", m_eWaveType, 2).Labels(WAVE_TYPE_LABELS).Caption("Wave Type");
    t.Real("m_Freq", m_Freq, 2.525).Limits(0.05, 5).Caption("Freq");
    t.Int("m_iNumSlices", m_iNumSlices, 201).Limits(2, 400).Caption("Number of Slices");
}
