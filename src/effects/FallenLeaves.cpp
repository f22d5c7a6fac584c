#include "FallenLeaves.h"

namespace {

const char* const STATUS_TEXTS[] = {"Drifting...", nullptr};
const char* const STAGE_TEXTS[] = {"Background...", "Falling...", nullptr};

// What refuses the settings dialog's OK.
const char* CheckSettings(const IRowValues& v) {
    return v.Number("m_bPiling") == 0 && v.Number("m_bShading") == 0 && v.Number("m_bAngling") == 0
               ? "You should choose at least one of\nPiling, Shading, Angling"
               : nullptr;
}

const CFilterInfo INFO = {.iDialogId = 222,
                          .pszDialogCaption = "Fallen Leaves Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iInitialUseCount = 4,
                          .pfnOkCheck = CheckSettings};

} // namespace

CFallenLeaves::CFallenLeaves() {
    m_bHasVectorOutput = true;
    SetTableDefaults();
}

const CFilterInfo& CFallenLeaves::Info() const {
    return INFO;
}

void CFallenLeaves::Describe(CParamTable& t) {
    m_Bkg.Describe(t);
    t.Bool("m_bAngling", m_bAngling, true).Caption("Angling");
    t.Bool("m_bShading", m_bShading, true).Caption("Shading");
    t.Bool("m_bPiling", m_bPiling, true).Caption("Piling");
    t.Real("m_ColorWobble", m_ColorWobble, 0.1255).Limits(0.075, 0.176).Caption("Color Wobble");
    t.UInt("m_iAreaPcent", m_iAreaPcent, 50).Caption("Area %").UiRange(0, 100);
    t.UInt("m_iColScheme1", m_iColScheme1, 0).Caption("Color Scheme 1").UiRange(0, 10);
    t.UInt("m_iColScheme2", m_iColScheme2, 1).Caption("Color Scheme 2").UiRange(0, 10);
    t.UInt("m_iNumFleaves", m_iNumFleaves, 1050).Caption("Number of Fleaves").UiRange(1, 2500);
    t.Real("m_LeafSizePcent", m_LeafSizePcent, 6.0).Limits(2, 10).Caption("Leaf Size %");
    t.UInt("m_iLeafShapeScheme", m_iLeafShapeScheme, 2).Caption("Leaf Shape Scheme").UiRange(0, 10);
}
