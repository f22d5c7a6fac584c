#include "Noise.h"

namespace {

const char* const STATUS_TEXTS[] = {"Crackle...", "Noisy noise...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {329, "Noise Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CNoise::CNoise() {
    SetTableDefaults();
}

const CFilterInfo& CNoise::Info() const {
    return INFO;
}

void CNoise::Describe(CParamTable& t) {
    t.Real("m_Pcent", m_Pcent, 49.55).Limits(0.1, 99).Caption("%");
    t.Real("m_Strength", m_Strength, 0.55).Limits(0.1, 1).Caption("Strength");
}
