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
    t.Bool("m_bFlowerColFromImage", m_bFlowerColFromImage, false)
        .Caption("Flower Color From Image");
    t.Colour("m_colLeaves", m_colLeaves, RGB(5, 100, 5)).Caption("Leaves Color");
    t.Colour("m_colPetals", m_colPetals, RGB(100, 150, 0)).Caption("Petals Color");
    t.Colour("m_colCenter", m_colCenter, RGB(255, 100, 20)).Caption("Center Color");
    t.Real("m_CenDiam", m_CenDiam, 2.15).Limits(0.25, 4.05).Caption("Cen Diameter");
    t.Real("m_LeafLength", m_LeafLength, 3.5).Limits(1, 6).Caption("Leaf Length");
    t.Real("m_LeafWidth", m_LeafWidth, 27.5).Limits(5, 50).Caption("Leaf Width");
    t.Real("m_PetalLength", m_PetalLength, 3.5).Limits(1, 6).Caption("Petal Length");
    t.Real("m_PetalWidth", m_PetalWidth, 27.5).Limits(5, 50).Caption("Petal Width");
    t.UInt("m_iNumFlowers", m_iNumFlowers, 1250).Caption("Number of Flowers").UiRange(1, 2500);
    t.UInt("m_iNumPetals", m_iNumPetals, 9).Caption("Number of Petals").UiRange(1, 20);
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(0, 100);
    t.Real("m_Variability", m_Variability, 0.375).Limits(0, 0.75).Caption("Variability");
}
