#include "Indigo.h"

namespace {

const int DECORATION_ORDER[] = {0, 2, 1, 3, -1};

// By value; the dialog lists them in the order 0, 2, 1, 3.
const char* const DECORATION_TYPE_LABELS[] = {"Single dot", "2 horizontal dots", "2 vertical dots",
                                              "Diamond (4 dots)", nullptr};

const char* const STATUS_TEXTS[] = {"Collecting the plant matter...", "indigofera",
                                    "dyed genuine indigo blue...", "real vegetable dye...",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {249, "Indigo Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CIndigo::CIndigo() {
    SetTableDefaults();
}

const CFilterInfo& CIndigo::Info() const {
    return INFO;
}

void CIndigo::Describe(CParamTable& t) {
    t.Colour("m_colBkg", m_colBkg, RGB(47, 72, 145)).Caption("Background Color");
    t.Colour("m_colDecor", m_colDecor, RGB(217, 255, 255)).Caption("Decor Color");
    t.Real("m_ColorVar", m_ColorVar, 0.0).Caption("Color Variation").UiRange(0, 1);
    t.Int("m_iBkgLevel", m_iBkgLevel, 32).Caption("Background Level").UiRange(0, 100);
    t.Int("m_iNumBkgTiles", m_iNumBkgTiles, 30)
        .Limits(10, 50)
        .Caption("Number of Background Tiles");
    t.Int("m_iLineDen", m_iLineDen, 5).Limits(1, 10).Caption("Line Den");
    t.Real("m_DotRadius", m_DotRadius, 1.05).Limits(0.1, 2).Caption("Dot Radius");
    t.Enum("m_eDecoration", m_eDecoration, 3)
        .Labels(DECORATION_TYPE_LABELS)
        .Caption("Decoration")
        .Order(DECORATION_ORDER);
}
