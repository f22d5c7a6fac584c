#include "TeknoFragmentation.h"

namespace {

const char* const STATUS_TEXTS[] = {"Constructing...", nullptr};
const char* const STAGE_TEXTS[] = {"Preparing the hammer...", "Deconstructing...", nullptr};

const CFilterInfo INFO = {224, "Tekno Fragmentation Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CTeknoFragmentation::CTeknoFragmentation() {
    SetTableDefaults();
}

const CFilterInfo& CTeknoFragmentation::Info() const {
    return INFO;
}

void CTeknoFragmentation::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bBluntIsCol", m_bBluntIsCol, false).Caption("Blunt Is Color");
    t.Bool("m_bSharpIsCol", m_bSharpIsCol, false).Caption("Sharp Is Color");
    t.Colour("m_colBlunt", m_colBlunt, RGB(0, 0, 255)).Caption("Blunt Color");
    t.Colour("m_colSharp", m_colSharp, RGB(255, 255, 0)).Caption("Sharp Color");
    t.UInt("m_iNumTrigs", m_iNumTrigs, 400).Caption("Number of Trigs").UiRange(1, 1000);
    t.Real("m_TrigSizePcent", m_TrigSizePcent, 8.0).Caption("Trig Size %").UiRange(0, 20);
}
