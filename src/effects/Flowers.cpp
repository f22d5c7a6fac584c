#include "Flowers.h"

namespace {

const char* const STATUS_TEXTS[] = {"Planting...", nullptr};
const char* const STAGE_TEXTS[] = {"Growing...", "Blossoming...", nullptr};

const CFilterInfo INFO = {208, "Flowers Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CFlowers::CFlowers() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFlowers::Info() const {
    return INFO;
}

void CFlowers::Describe(CParamTable& t) {
    t.Bool("m_bFlowerColFromImage", m_bFlowerColFromImage, false);
    t.Colour("m_colLeaves", m_colLeaves, RGB(5, 100, 5));
    t.Colour("m_colPetals", m_colPetals, RGB(100, 150, 0));
    t.Colour("m_colCenter", m_colCenter, RGB(255, 100, 20));
    t.Real("m_CenDiam", m_CenDiam, 2.15).Limits(0.25, 4.05);
    t.Real("m_LeafLength", m_LeafLength, 3.5).Limits(1, 6);
    t.Real("m_LeafWidth", m_LeafWidth, 27.5).Limits(5, 50);
    t.Real("m_PetalLength", m_PetalLength, 3.5).Limits(1, 6);
    t.Real("m_PetalWidth", m_PetalWidth, 27.5).Limits(5, 50);
    t.UInt("m_iNumFlowers", m_iNumFlowers, 1250);
    t.UInt("m_iNumPetals", m_iNumPetals, 9);
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50);
    t.Real("m_Variability", m_Variability, 0.375).Limits(0, 0.75);
}
