#include "Sepia.h"

#include "EnumLabels.h"

namespace {

const char* const STATUS_TEXTS[] = {"reminisce...", nullptr};
const char* const STAGE_TEXTS[] = {"Framing",          "Rectangling....", "Ellipsing....",
                                   "Octagonaling....", "Transing....",    nullptr};

constexpr COLORREF DEFAULT_COLORS[5] = {RGB(30, 12, 0), RGB(123, 91, 43), RGB(146, 123, 75),
                                        RGB(190, 175, 142), RGB(250, 235, 205)};

const CFilterInfo INFO = {272, "Sepia Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CSepia::CSepia() {
    SetTableDefaults();
}

const CFilterInfo& CSepia::Info() const {
    return INFO;
}

void CSepia::Describe(CParamTable& t) {
    t.Colour("m_colFrame", m_colFrame, RGB(253, 240, 210));
    t.Colours("m_Colors", m_Colors, 5, DEFAULT_COLORS);
    t.Enum("m_eFrameType", m_eFrameType, 3).Labels(FRAME_TYPE_LABELS);
    t.Real("m_FrameWidthPcent", m_FrameWidthPcent, 10.0).Limits(0, 30);
}
