#include "FallenLetters.h"

namespace {

const char* const STATUS_TEXTS[] = {"Background...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {182, "Fallen Letters Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CFallenLetters::CFallenLetters() {
    SetTableDefaults();
}

const CFilterInfo& CFallenLetters::Info() const {
    return INFO;
}

void CFallenLetters::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bIntensity", m_bIntensity, true);
    t.Bool("m_bSize", m_bSize, false);
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255));
    t.UInt("m_iLetCol", m_iLetCol, 0);
    t.UInt("m_iNumLetters", m_iNumLetters, 1050);
    t.Real("m_AvgSizePcent", m_AvgSizePcent, 8.75).Limits(2.5, 15);
    t.Text("m_szLetters", m_szLetters, 27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    t.Text("m_szFontname", m_szFontname, 257, "Arial");
    t.UInt("m_iCharSet", m_iCharSet, 0);
}
