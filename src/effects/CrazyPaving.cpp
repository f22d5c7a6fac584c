#include "CrazyPaving.h"

#include "base/ZrfMath.h"

namespace {

const char* const BORDER_MODE_LABELS[] = {"No borders", "Horizontal borders", "Vertical borders",
                                          nullptr};

const char* const STATUS_TEXTS[] = {"These stones are heavy...", "Shove 'em into position...",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

// Red, green and blue drawn in that order, each within its own range.
COLORREF RandomColourWithin(int iRedLo, int iRedHi, int iGreenLo, int iGreenHi, int iBlueLo,
                            int iBlueHi) {
    const int r = RandomInt(iRedLo, iRedHi);
    const int g = RandomInt(iGreenLo, iGreenHi);
    const int b = RandomInt(iBlueLo, iBlueHi);
    return RGB(r, g, b);
}

const CFilterInfo INFO = {.iDialogId = 241,
                          .pszDialogCaption = "Crazy Paving Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4};

} // namespace

CCrazyPaving::CCrazyPaving() {
    SetTableDefaults();
    // Earth, grass and tile differ from paving to paving.
    m_colBorder = RandomColourWithin(50, 100, 0, 80, 0, 80);
    m_colGrass = RandomColourWithin(0, 10, 100, 250, 0, 50);
    m_colTile = RandomColourWithin(100, 150, 100, 150, 100, 150);
}

const CFilterInfo& CCrazyPaving::Info() const {
    return INFO;
}

void CCrazyPaving::Describe(CParamTable& t) {
    t.Colour("m_colBorder", m_colBorder, RGB(0, 0, 0)).Caption("Border Color");
    t.Colour("m_colGrass", m_colGrass, RGB(0, 0, 0)).Caption("Grass Color");
    t.Colour("m_colTile", m_colTile, RGB(0, 0, 0)).Caption("Tile Color");
    t.Real("m_Crazyness", m_Crazyness, 0.5).Limits(0, 1).Caption("Crazyness");
    t.Real("m_Grass", m_Grass, 0.5).Limits(0, 1).Caption("Grass");
    t.Int("m_iMerge", m_iMerge, 50).Limits(0, 100).Caption("Merge");
    t.Real("m_TileSize", m_TileSize, 6.0).Limits(2, 10).Caption("Tile Size");
    // Which outer stones become grass strips: compared, but not part of presets.
    t.Enum("m_eBorderMode", m_eBorderMode, 2).Flags(PARAM_NOT_WRITTEN).Labels(BORDER_MODE_LABELS);
}
