#include "Braque.h"

namespace {

const char* const STATUS_TEXTS[] = {"Fetching the guitar...", "Cutting the planes...",
                                    "Shading the facets...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {321, "George Braque Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CBraque::CBraque() {
    SetTableDefaults();
}

const CFilterInfo& CBraque::Info() const {
    return INFO;
}

void CBraque::Describe(CParamTable& t) {
    t.Real("m_QuadSizePcent", m_QuadSizePcent, 15.0).Limits(5, 25);
    t.Real("m_LineWidthPcent", m_LineWidthPcent, 0.5).Limits(0, 1);
    t.Real("m_QuadWobblePcent", m_QuadWobblePcent, 2.5).Limits(0, 5);
    t.Real("m_ColorWobblePcent", m_ColorWobblePcent, 25.0).Limits(0, 50);
    t.Real("m_ShadePcent", m_ShadePcent, 7.5).Limits(0, 15);
    t.Real("m_ShadeStrength", m_ShadeStrength, 0.5).Limits(0, 1);
    t.Colour("m_BaseColor", m_BaseColor, RGB(121, 79, 47));
    m_Bkg.Describe(t);
}
