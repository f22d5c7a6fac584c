#include "ColoredContours.h"

#include "Palettes.h"

namespace {

const char* const STATUS_TEXTS[] = {"Getting crayons...", "tongue between teeth...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 269,
                          .pszDialogCaption = "Colored Contours Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iSmoothing = 2};

} // namespace

CColoredContours::CColoredContours() {
    SetTableDefaults();
}

const CFilterInfo& CColoredContours::Info() const {
    return INFO;
}

void CColoredContours::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colours("m_Colors", m_Colors, 8, HuePalette8()).Caption("Colors");
    t.Int("m_iNumContours", m_iNumContours, 4).Caption("Number of Contours").UiRange(1, 10);
    t.Real("m_EdgeWidthPcen", m_EdgeWidthPcen, 1.2625)
        .Limits(0.025, 2.5)
        .Caption("Edge Width Pcen");
}
