#include "Explosion.h"

namespace {

const char* const STATUS_TEXTS[] = {"Background...", nullptr};
const char* const STAGE_TEXTS[] = {"Stand well back...", nullptr};

const CFilterInfo INFO = {207, "Explode Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CExplosion::CExplosion() {
    SetTableDefaults();
}

const CFilterInfo& CExplosion::Info() const {
    return INFO;
}

void CExplosion::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bStartIsImage", m_bStartIsImage, true).Caption("Start Is Image");
    t.Bool("m_bEndIsImage", m_bEndIsImage, true).Caption("End Is Image");
    t.UInt("m_iNumTracers", m_iNumTracers, 1300).Limits(100, 2500).Caption("Number of Tracers");
    t.UInt("m_iGrav", m_iGrav, 50).Caption("Grav").UiRange(0, 100);
    t.Real("m_TracerSize", m_TracerSize, 8.25).Limits(1.5, 15).Caption("Tracer Size");
    t.Real("m_TracerWide", m_TracerWide, 2.25).Limits(0.5, 4).Caption("Tracer Wide");
    t.Colour("m_colStart", m_colStart, RGB(255, 0, 0)).Caption("Start Color");
    t.Colour("m_colEnd", m_colEnd, RGB(255, 128, 255)).Caption("End Color");
}
