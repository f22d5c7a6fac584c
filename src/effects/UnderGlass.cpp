#include "UnderGlass.h"

namespace {

const char* const STATUS_TEXTS[] = {"...under glass...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {309, "Under Glass", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CUnderGlass::CUnderGlass() {
    SetTableDefaults();
}

const CFilterInfo& CUnderGlass::Info() const {
    return INFO;
}

void CUnderGlass::Describe(CParamTable& t) {
    t.Colour("m_colGlass", m_colGlass, RGB(0, 0, 255));
    t.Colour("m_colFrame", m_colFrame, RGB(0, 0, 0));
    t.Colour("m_colHilite", m_colHilite, RGB(215, 215, 255));
    t.Real("m_GlassFracPcent", m_GlassFracPcent, 20.0);
    t.Real("m_FrameSizePcent", m_FrameSizePcent, 1.0);
    t.Real("m_HiliteSizePcent", m_HiliteSizePcent, 1.0);
    t.Real("m_DistortionPcent", m_DistortionPcent, 60.0);
    t.Real("m_DiamPcent", m_DiamPcent, 80.0);
    t.Real("m_Posx", m_Posx, 0.0);
    t.Real("m_Posy", m_Posy, 0.0);
    m_Bkg.Describe(t);
}
