#include "Clouds.h"

namespace {

const char* const STATUS_TEXTS[] = {"Breeze...", "Wind...", nullptr};
const char* const STAGE_TEXTS[] = {"clouds and sky and wind and ", nullptr};

const CFilterInfo INFO = {179, "Cloud Formation Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CClouds::CClouds() {
    SetTableDefaults();
}

const CFilterInfo& CClouds::Info() const {
    return INFO;
}

void CClouds::Describe(CParamTable& t) {
    t.Real("m_Horiz", m_Horiz, 0.5);
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Limits(5, 95);
    t.UInt("m_iNumSines", m_iNumSines, 4).Limits(2, 7);
    t.Colour("m_colSkyTop", m_colSkyTop, RGB(50, 50, 255));
    t.Colour("m_colSkyBot", m_colSkyBot, RGB(150, 150, 255));
    t.Colour("m_colBack", m_colBack, RGB(250, 100, 100));
    t.Colour("m_colCldLit", m_colCldLit, RGB(255, 255, 255));
    t.Colour("m_colCldDrk", m_colCldDrk, RGB(55, 55, 55));
}
