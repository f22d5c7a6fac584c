#include "BlueChina.h"
#include "engine/Enumerations.h"

namespace {

const char* const HATCH_LABELS[] = {"Diagonal", "Cross-hatch", "Horizontal", "Contour", nullptr};

const char* const STATUS_TEXTS[] = {"Digging the clay...",
                                    "Forming the plate....",
                                    "Delicately drawing....",
                                    "Delicacy....",
                                    "Framing....",
                                    "Framed....",
                                    "Fromed....",
                                    nullptr};
const char* const STAGE_TEXTS[] = {"Diagonaling....",  "Rectangoling....", "Ellipsing....",
                                   "Octagonaling....", "Transing....",     nullptr};

const CFilterInfo INFO = {.iDialogId = 238,
                          .pszDialogCaption = "Blue China Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iSmoothing = 1,
                          .iInitialUseCount = 0};

} // namespace

CBlueChina::CBlueChina() {
    SetTableDefaults();
}

const CFilterInfo& CBlueChina::Info() const {
    return INFO;
}

void CBlueChina::Describe(CParamTable& t) {
    t.Real("m_FrameWidthPcent", m_FrameWidthPcent, 0.25).Caption("Frame Width %").UiRange(0, 1);
    t.Real("m_CenterLevel", m_CenterLevel, 0.5).Limits(0.2, 0.8).Caption("Center Level");
    t.Enum("m_eFrameGeom", m_eFrameGeom, 0).Caption("Frame Shape").Labels(FRAME_TYPE_LABELS);
    t.Enum("m_eHatchGeom", m_eHatchGeom, 0).Caption("Hatch Shape").Labels(HATCH_LABELS);
    t.Colour("m_colWhite", m_colWhite, RGB(240, 240, 255)).Caption("White Color");
    t.Colour("m_colBlue", m_colBlue, RGB(100, 100, 255)).Caption("Blue Color");
}
