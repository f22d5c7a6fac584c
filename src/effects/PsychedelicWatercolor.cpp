#include "PsychedelicWatercolor.h"

namespace {

const char* const STATUS_TEXTS[] = {"Setting up the easel...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {305, "Psychedelic Watercolor Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPsychedelicWatercolor::CPsychedelicWatercolor() {
    SetTableDefaults();
}

const CFilterInfo& CPsychedelicWatercolor::Info() const {
    return INFO;
}

void CPsychedelicWatercolor::Describe(CParamTable& t) {
    t.Real("m_SatBoost", m_SatBoost, 0.95).Caption("Sat Boost").UiRange(0, 2);
    t.Real("m_ValBoostLimit", m_ValBoostLimit, 0.5).Caption("Val Boost Limit").UiRange(0, 1);
    t.Real("m_ValLimit", m_ValLimit, 0.8).Caption("Val Limit").UiRange(0, 2);
}
