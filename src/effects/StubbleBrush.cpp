#include "StubbleBrush.h"

#include "Palettes.h"
#include "engine/Enumerations.h"

namespace {

const char* const STATUS_TEXTS[] = {"Getting turpentine ...", "Stubbling...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 288,
                          .pszDialogCaption = "Stubble Brush Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::None};

} // namespace

CStubbleBrush::CStubbleBrush() {
    SetTableDefaults();
}

const CFilterInfo& CStubbleBrush::Info() const {
    return INFO;
}

void CStubbleBrush::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colours("m_Colors", m_Colors, 36, HuePalette36()).Caption("Colors");
    t.Enum("m_eBrushType", m_eBrushType, 0).Labels(BRUSH_TYPE_LABELS).Caption("Brush Type");
    t.Enum("m_eColSrc", m_eColSrc, 0).Labels(COLOUR_SOURCE_LABELS).Caption("Color Src");
    t.Int("m_iNumStrokes", m_iNumStrokes, 10050).Limits(100, 20000).Caption("Number of Strokes");
    t.Int("m_iSolidity", m_iSolidity, 47).Limits(5, 90).Caption("Solidity");
    t.Real("m_WidthPcent", m_WidthPcent, 2.6).Limits(0.2, 5).Caption("Width %");
}
