#include "ImageChaos.h"

namespace {

const char* const SUB_BLOCK_TYPE_LABELS[] = {"Mixed",      "Rising Triangles", "Falling Triangles",
                                             "Rectangles", "Ellipses",         nullptr};

const char* const STATUS_TEXTS[] = {"I feel funny...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {.iDialogId = 248,
                          .pszDialogCaption = "Image Chaos Settings",
                          .ppszStatusTexts = STATUS_TEXTS,
                          .ppszStageTexts = STAGE_TEXTS,
                          .iPreviewLevel = 1};

} // namespace

CImageChaos::CImageChaos() {
    SetTableDefaults();
}

const CFilterInfo& CImageChaos::Info() const {
    return INFO;
}

void CImageChaos::Describe(CParamTable& t) {
    t.Enum("m_eSubType", m_eSubType, 0).Labels(SUB_BLOCK_TYPE_LABELS).Caption("Sub Type");
    t.Int("m_iNumXTiles", m_iNumXTiles, 6).Limits(2, 10).Caption("Number of XTiles");
    t.Int("m_iNumYTiles", m_iNumYTiles, 6).Limits(2, 10).Caption("Number of YTiles");
}
