#include "FallenLetters.h"

#include <algorithm>
#include <string>

namespace {

const char* const STATUS_TEXTS[] = {"Background...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

bool OnlyBlanks(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    const std::string s = v.Text("m_szLetters");
    if (s.empty()) return "You must type at least one character\nin the \"Letters\" box";
    if (OnlyBlanks(s))
        return "You must type at least one (non space) character\nin the \"Letters\" box";
    return nullptr;
}

const CFilterInfo INFO = {.iDialogId = 182,
                          .pszDialogCaption = "Fallen Letters Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .pfnOkCheck = CheckSettings};

} // namespace

CFallenLetters::CFallenLetters() {
    SetTableDefaults();
}

const CFilterInfo& CFallenLetters::Info() const {
    return INFO;
}

void CFallenLetters::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bIntensity", m_bIntensity, true).Caption("Intensity");
    t.Bool("m_bSize", m_bSize, false).Caption("Size");
    t.Colour("m_colFore", m_colFore, RGB(255, 255, 255)).Caption("Fore Color");
    t.UInt("m_iLetCol", m_iLetCol, 0).Caption("Let Color").UiRange(0, 10);
    t.UInt("m_iNumLetters", m_iNumLetters, 1050).Caption("Number of Letters").UiRange(1, 2500);
    t.Real("m_AvgSizePcent", m_AvgSizePcent, 8.75).Limits(2.5, 15).Caption("Avg Size %");
    t.Text("m_szLetters", m_szLetters, 27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ").Caption("Letters");
    t.Text("m_szFontname", m_szFontname, 257, "Arial").Caption("Font").Show(EShowAs::FontList);
    t.UInt("m_iCharSet", m_iCharSet, 0).Show(EShowAs::Hidden);
}
