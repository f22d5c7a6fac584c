#include "PencilSketch.h"

namespace {

const char* const STATUS_TEXTS[] = {"Pencil Sketch...", "2B", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {322, "Pencil Sketch Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPencilSketch::CPencilSketch() {
    SetTableDefaults();
}

const CFilterInfo& CPencilSketch::Info() const {
    return INFO;
}

void CPencilSketch::Describe(CParamTable& t) {
    t.Real("m_FillPcent", m_FillPcent, 50.0).Limits(0, 100).Caption("Fill %");
    t.Int("m_iThresh", m_iThresh, 127).Caption("Thresh").UiRange(0, 500);
    t.Int("m_iLimit", m_iLimit, 10000).Caption("Limit").UiRange(0, 20000);
    t.Int("m_iSize", m_iSize, 4).Caption("Size").UiRange(0, 10);
}
