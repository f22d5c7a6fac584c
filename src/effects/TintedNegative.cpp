#include "TintedNegative.h"

#include <cstring>

namespace {

const char* const STATUS_TEXTS[] = {"I can see something!.......", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 299,
                          .pszDialogCaption = "Tinted Negative Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CTintedNegative::CTintedNegative() {
    SetTableDefaults();
    // The effect's own selection starts at cyan, half saturated.
    m_Hsv.SetHsv(180.0, 0.5, 1.0);
}

const CFilterInfo& CTintedNegative::Info() const {
    return INFO;
}

void CTintedNegative::Describe(CParamTable& t) {
    t.Colour("m_colTint", m_colTint, RGB(255, 255, 255)).Caption("Tint Color");
    m_Hsv.Describe(t);
    // The table's defaults match the selection the constructor sets.
    for (CParamRow& r : t.Rows()) {
        if (std::strcmp(r.pszKey, "HSV_Hue") == 0) r.dDefault = 180.0;
        if (std::strcmp(r.pszKey, "HSV_Sat") == 0) r.dDefault = 0.5;
    }
}
