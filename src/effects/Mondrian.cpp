#include "Mondrian.h"

namespace {

const char* const STATUS_TEXTS[] = {"Reading <De Stijl>...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

constexpr COLORREF DEFAULT_COLORS[5] = {RGB(80, 80, 80), RGB(255, 255, 255), RGB(255, 0, 0),
                                        RGB(255, 255, 0), RGB(0, 0, 255)};

const CFilterInfo INFO = {.iDialogId = 234,
                          .pszDialogCaption = "Mondrian settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .eMixRule = EMixRule::NoneOrGradient};

} // namespace

CMondrian::CMondrian() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CMondrian::Info() const {
    return INFO;
}

void CMondrian::Describe(CParamTable& t) {
    t.Bool("m_bOutline", m_bOutline, true).Caption("Outline");
    t.Colours("m_Colors", m_Colors, 5, DEFAULT_COLORS).Flags(PARAM_NOT_COMPARED).Caption("Colors");
    t.Colour("m_colOutline", m_colOutline, RGB(0, 0, 0))
        .Caption("Outline Color")
        .EnabledWhen("m_bOutline", EEnableOp::NotEqual, 0);
    t.Int("m_iNuMXTiles", m_iNuMXTiles, 54).Limits(8, 100).Caption("Nu MXTiles");
}
