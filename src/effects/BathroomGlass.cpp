#include "BathroomGlass.h"

#include "EnumLabels.h"

namespace {

const char* const STATUS_TEXTS[] = {"Windows...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {328, "Bathroom Glass Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CBathroomGlass::CBathroomGlass() {
    SetTableDefaults();
}

const CFilterInfo& CBathroomGlass::Info() const {
    return INFO;
}

void CBathroomGlass::Describe(CParamTable& t) {
    t.Real("m_FeatureSizePcent", m_FeatureSizePcent, 10.5).Limits(1, 20);
    t.Enum("m_eGlassType", m_eGlassType, 2).Labels(GLASS_TYPE_LABELS);
}
