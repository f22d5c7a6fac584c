#include "Vorticist.h"

namespace {

const char* const STATUS_TEXTS[] = {"vortex vortax vortin vortox", "triangle biangle bisector ",
                                    "compass ruler ", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {243, "Vorticist Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CVorticist::CVorticist() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CVorticist::Info() const {
    return INFO;
}

void CVorticist::Describe(CParamTable& t) {
    t.Colour("m_colDark", m_colDark, RGB(100, 50, 0)).Caption("Dark Color");
    t.Colour("m_colLight", m_colLight, RGB(200, 200, 255)).Caption("Light Color");
    t.Int("m_iNumTrigs", m_iNumTrigs, 12).Limits(5, 20).Caption("Number of Trigs");
    t.Real("m_Mix", m_Mix, 0.5).Limits(0, 1).Caption("Mix");
}
