#include "ColoredContours.h"

#include "Palettes.h"

namespace {

const char* const STATUS_TEXTS[] = {"Getting crayons...", "tongue between teeth...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {269, "Colored Contours Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CColoredContours::CColoredContours() {
    SetTableDefaults();
}

const CFilterInfo& CColoredContours::Info() const {
    return INFO;
}

void CColoredContours::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colours("m_Colors", m_Colors, 8, HuePalette8());
    t.Int("m_iNumContours", m_iNumContours, 4);
    t.Real("m_EdgeWidthPcen", m_EdgeWidthPcen, 1.2625).Limits(0.025, 2.5);
}
