#include "NumberPuzzle.h"

namespace {

const char* const STATUS_TEXTS[] = {"Scrambling tiles...", "Scrambled tiles...",
                                    "Preparing letters...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {245, "Number Puzzle Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CNumberPuzzle::CNumberPuzzle() {
    SetTableDefaults();
}

const CFilterInfo& CNumberPuzzle::Info() const {
    return INFO;
}

void CNumberPuzzle::Describe(CParamTable& t) {
    t.Bool("m_bBevelled", m_bBevelled, true).Caption("Bevelled");
    t.Bool("m_bNumbered", m_bNumbered, true).Caption("Numbered");
    t.Colour("m_colNumbers", m_colNumbers, RGB(0, 0, 0)).Caption("Numbers Color");
    t.Colour("m_colTiles", m_colTiles, RGB(200, 200, 200)).Caption("Tiles Color");
    t.Int("m_iNumXTiles", m_iNumXTiles, 9).Limits(4, 15).Caption("Number of XTiles");
    t.Real("m_ScramblePower", m_ScramblePower, 50.0).Limits(0, 100).Caption("Scramble Power");
}
