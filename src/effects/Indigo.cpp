#include "Indigo.h"

#include "EnumLabels.h"

namespace {

const char* const STATUS_TEXTS[] = {"Collecting the plant matter...", "indigofera",
                                    "dyed genuine indigo blue...", "real vegetable dye...",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {249, "Indigo Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CIndigo::CIndigo() {
    SetTableDefaults();
}

const CFilterInfo& CIndigo::Info() const {
    return INFO;
}

void CIndigo::Describe(CParamTable& t) {
    t.Colour("m_colBkg", m_colBkg, RGB(47, 72, 145));
    t.Colour("m_colDecor", m_colDecor, RGB(217, 255, 255));
    t.Real("m_ColorVar", m_ColorVar, 0.0);
    t.Int("m_iBkgLevel", m_iBkgLevel, 32);
    t.Int("m_iNumBkgTiles", m_iNumBkgTiles, 30).Limits(10, 50);
    t.Int("m_iLineDen", m_iLineDen, 5).Limits(1, 10);
    t.Real("m_DotRadius", m_DotRadius, 1.05).Limits(0.1, 2);
    t.Enum("m_eDecoration", m_eDecoration, 3).Labels(DECORATION_TYPE_LABELS);
}
