#include "BlueChina.h"

namespace {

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

const CFilterInfo INFO = {238, "Blue China Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CBlueChina::CBlueChina() {
    SetTableDefaults();
}

const CFilterInfo& CBlueChina::Info() const {
    return INFO;
}

void CBlueChina::Describe(CParamTable& t) {
    t.Real("m_FrameWidthPcent", m_FrameWidthPcent, 0.25);
    t.Real("m_CenterLevel", m_CenterLevel, 0.5).Limits(0.2, 0.8);
    t.Enum("m_eFrameGeom", m_eFrameGeom, 0);
    t.Enum("m_eHatchGeom", m_eHatchGeom, 0);
    t.Colour("m_colWhite", m_colWhite, RGB(240, 240, 255));
    t.Colour("m_colBlue", m_colBlue, RGB(100, 100, 255));
}
