#include "OpArt.h"

namespace {

const char* const OP_GEOMETRY_LABELS[] = {"Squares", "Circles", "Diamonds", "Checkerboard",
                                          nullptr};

const char* const STATUS_TEXTS[] = {"Off we go...", nullptr};
const char* const STAGE_TEXTS[] = {"Squint and squeeze...", "Optical creation...", nullptr};

const CFilterInfo INFO = {165, "Op Art Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

COpArt::COpArt() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& COpArt::Info() const {
    return INFO;
}

void COpArt::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bOutline", m_bOutline, false).Caption("Outline");
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Fore Color");
    t.Enum("m_eGeom", m_eGeom, 0).Caption("Shape").Labels(OP_GEOMETRY_LABELS);
    t.UInt("m_iNxsqrs", m_iNxsqrs, 33).Caption("Nxsqrs").UiRange(0, 100);
}
