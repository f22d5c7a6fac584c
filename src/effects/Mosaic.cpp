#include "Mosaic.h"

#include "EnumLabels.h"

namespace {

const char* const STATUS_TEXTS[] = {"Preparing the floor...", "Making rectangular...", nullptr};
const char* const STAGE_TEXTS[] = {"Making mosaic...", "Making circular...", nullptr};

const CFilterInfo INFO = {142, "Mosaic settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CMosaic::CMosaic() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CMosaic::Info() const {
    return INFO;
}

void CMosaic::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Real("m_TileSide", m_TileSide, 4.5).Limits(1, 8);
    t.Real("m_BordWide", m_BordWide, 22.5).Limits(5, 40);
    t.Enum("m_eGeom", m_eGeom, 1);
    t.Colour("m_colHilite", m_colHilite, RGB(255, 255, 255));
    t.Enum("m_eDir", m_eDir, 1).Labels(DIRECTION_LABELS);
}
