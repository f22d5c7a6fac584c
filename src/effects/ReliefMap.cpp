#include "ReliefMap.h"

namespace {

const char* const STATUS_TEXTS[] = {"Water Analysis...splosh...", nullptr};
const char* const STAGE_TEXTS[] = {"Soil Analysis...", "Mountain growth...", "Snowing...", nullptr};

const CFilterInfo INFO = {176, "Aerial View Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CReliefMap::CReliefMap() {
    SetTableDefaults();
}

const CFilterInfo& CReliefMap::Info() const {
    return INFO;
}

void CReliefMap::Describe(CParamTable& t) {
    t.Bool("m_bContours", m_bContours, false);
    t.Bool("m_bNumbered", m_bNumbered, false);
    t.Colour("m_colBarren", m_colBarren, RGB(225, 193, 64));
    t.Colour("m_colPlain", m_colPlain, RGB(117, 215, 106));
    t.Colour("m_colHill", m_colHill, RGB(117, 215, 106));
    t.Colour("m_colSnow", m_colSnow, RGB(255, 255, 255));
    t.Colour("m_colWater", m_colWater, RGB(58, 207, 224));
    t.UInt("m_iBarrenStart", m_iBarrenStart, 153);
    t.UInt("m_iHillStart", m_iHillStart, 102);
    t.UInt("m_iSeaLevel", m_iSeaLevel, 51);
    t.UInt("m_iSnowLine", m_iSnowLine, 204);
}
