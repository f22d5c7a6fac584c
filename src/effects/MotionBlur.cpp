#include "MotionBlur.h"

#include "EnumLabels.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Vrrrrrrrooom", nullptr};

const CFilterInfo INFO = {301, "Motion Blur Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CMotionBlur::CMotionBlur() {
    SetTableDefaults();
}

const CFilterInfo& CMotionBlur::Info() const {
    return INFO;
}

void CMotionBlur::Describe(CParamTable& t) {
    t.Real("m_Speed", m_Speed, 10.0);
    t.Enum("m_eDir", m_eDir, 1).Labels(DIRECTION_LABELS);
}
