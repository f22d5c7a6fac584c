#include "PixelDistintegration.h"

namespace {

const char* const STATUS_TEXTS[] = {"Dis In Ter Grat Ion......", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {311, "Pixel Disintegration", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CPixelDistintegration::CPixelDistintegration() {
    SetTableDefaults();
}

const CFilterInfo& CPixelDistintegration::Info() const {
    return INFO;
}

void CPixelDistintegration::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Int("m_iNumXPixels", m_iNumXPixels, 20).Caption("Number of XPixels").UiRange(1, 50);
    t.Real("m_Posx", m_Posx, 0.0).Caption("Posx").UiRange(-1, 1);
    t.Real("m_Posy", m_Posy, 0.0).Caption("Posy").UiRange(-1, 1);
    t.Real("m_RadiusPcent", m_RadiusPcent, 20.0).Caption("Radius %").UiRange(0, 50);
    t.Real("m_ForcePcent", m_ForcePcent, 20.0).Caption("Force %").UiRange(0, 50);
    t.Real("m_WobblePcent", m_WobblePcent, 0.0).Caption("Wobble %").UiRange(0, 1);
}
