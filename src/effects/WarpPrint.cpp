#include "WarpPrint.h"

#include "Palettes.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {"Print...", "Warp...", "Weft...", nullptr};

const CFilterInfo INFO = {247, "Warp Print Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CWarpPrint::CWarpPrint() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CWarpPrint::Info() const {
    return INFO;
}

void CWarpPrint::Describe(CParamTable& t) {
    t.Int("m_iNumWarpLines", m_iNumWarpLines, 10500)
        .Caption("Number of Warp Lines")
        .UiRange(1, 25000);
    t.Real("m_Error", m_Error, 2.6).Limits(0.2, 5).Caption("Error");
    t.Colours("m_Palette", m_Palette, 16, STANDARD_PALETTE).Caption("Palette");
}
