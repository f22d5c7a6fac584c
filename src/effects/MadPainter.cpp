#include "MadPainter.h"

namespace {

const char* const STATUS_TEXTS[] = {"Drinking oh-ho...", "Drinking ah-ha...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// The painter swings about (100, 100).
CFleck MadPainterFlecks() {
    CFleck fleck;
    fleck.m_pntCenter = {100, 100};
    return fleck;
}

const CFilterInfo INFO = {178, "Mad Painter Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CMadPainter::CMadPainter() {
    SetTableDefaults();
}

const CFilterInfo& CMadPainter::Info() const {
    return INFO;
}

void CMadPainter::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    m_Fleck.Describe(t, MadPainterFlecks());
    t.UInt("m_iNumStrokes", m_iNumStrokes, 6000).Limits(3000, 9000).Caption("Number of Strokes");
    t.Real("m_Madness", m_Madness, 0.0).Caption("Madness").UiRange(0, 1);
    t.Real("m_StrokeLength", m_StrokeLength, 5.125).Limits(0.25, 10).Caption("Stroke Length");
    t.Real("m_AvgWidth", m_AvgWidth, 1.75).Limits(1, 2.5).Caption("Avg Width");
}
