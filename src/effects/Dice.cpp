#include "Dice.h"

namespace {

const char* const STATUS_TEXTS[] = {"Juggle...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {254, "Dice Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CDice::CDice() {
    SetTableDefaults();
}

const CFilterInfo& CDice::Info() const {
    return INFO;
}

void CDice::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Colour("m_colDice", m_colDice, RGB(255, 255, 255)).Caption("Dice Color");
    t.Colour("m_colDots", m_colDots, RGB(0, 0, 0)).Caption("Dots Color");
    t.Int("m_iAreaPcent", m_iAreaPcent, 52).Caption("Area %").UiRange(0, 200);
    t.Int("m_iNumXDice", m_iNumXDice, 52).Caption("Number of XDice").UiRange(1, 200);
}
