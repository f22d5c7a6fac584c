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
    t.Bool("m_bStartIsImage", m_bStartIsImage, true);
    t.Bool("m_bEndIsImage", m_bEndIsImage, true);
    t.UInt("m_iNumTracers", m_iNumTracers, 1300).Limits(100, 2500);
    t.UInt("m_iGrav", m_iGrav, 50);
    t.Real("m_TracerSize", m_TracerSize, 8.25).Limits(1.5, 15);
    t.Real("m_TracerWide", m_TracerWide, 2.25).Limits(0.5, 4);
    t.Colour("m_colStart", m_colStart, RGB(255, 0, 0));
    t.Colour("m_colEnd", m_colEnd, RGB(255, 128, 255));
}
