#include "BathroomGlass.h"

#include "engine/Enumerations.h"

namespace {

const char* const STATUS_TEXTS[] = {"Windows...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 328,
                          .pszDialogCaption = "Bathroom Glass Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1,
                          .iInitialUseCount = 0,
                          .eMixRule = EMixRule::None};

} // namespace

CBathroomGlass::CBathroomGlass() {
    SetTableDefaults();
}

const CFilterInfo& CBathroomGlass::Info() const {
    return INFO;
}

void CBathroomGlass::Describe(CParamTable& t) {
    t.Real("m_FeatureSizePcent", m_FeatureSizePcent, 10.5).Limits(1, 20).Caption("Feature Size %");
    t.Enum("m_eGlassType", m_eGlassType, 2).Labels(GLASS_TYPE_LABELS).Caption("Glass Type");
}
