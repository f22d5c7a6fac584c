#include "Spiralize.h"

#include "EnumLabels.h"

namespace {

const char* const STATUS_TEXTS[] = {"Whirrrling...", "zzzzmmmzzzmm...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {265, "Spiralize Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CSpiralize::CSpiralize() {
    SetTableDefaults();
}

const CFilterInfo& CSpiralize::Info() const {
    return INFO;
}

void CSpiralize::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bOutlines", m_bOutlines, true);
    t.Colour("m_ColOutline", m_ColOutline, RGB(255, 255, 255));
    t.Enum("m_eShape", m_eShape, 1).Labels(SPIRAL_SHAPE_LABELS);
    t.Int("m_iNumArms", m_iNumArms, 12).Limits(1, 24);
    t.Int("m_iNumShapesPerArm", m_iNumShapesPerArm, 75).Limits(1, 150);
    t.Real("m_RadialSpeed", m_RadialSpeed, 10.05).Limits(0.1, 20);
    t.Real("m_ShapeDiam", m_ShapeDiam, 5.5).Limits(1, 10);
}
