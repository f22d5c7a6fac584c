#include "TextPrint.h"

namespace {

const char* const STATUS_TEXTS[] = {"Composing...", "Looking for some ink...", nullptr};
const char* const STAGE_TEXTS[] = {"Compositing...", nullptr};

const CFilterInfo INFO = {221, "Text Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CTextPrint::CTextPrint() {
    SetTableDefaults();
}

const CFilterInfo& CTextPrint::Info() const {
    return INFO;
}

void CTextPrint::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255));
    t.Enum("m_eReact", m_eReact, 0);
    t.UInt("m_iNumXTiles", m_iNumXTiles, 105);
    t.Text("m_FaceName", m_FaceName, 260, "Arial");
    t.Text("m_szPhrase", m_szPhrase, 256, "Double click to change this phrase.");
    t.UInt("m_iCharSet", m_iCharSet, 0);
}
