#include "ImageChaos.h"

#include "EnumLabels.h"

namespace {

const char* const STATUS_TEXTS[] = {"I feel funny...", nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {248, "Image Chaos Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CImageChaos::CImageChaos() {
    SetTableDefaults();
}

const CFilterInfo& CImageChaos::Info() const {
    return INFO;
}

void CImageChaos::Describe(CParamTable& t) {
    t.Enum("m_eSubType", m_eSubType, 0).Labels(SUB_BLOCK_TYPE_LABELS);
    t.Int("m_iNumXTiles", m_iNumXTiles, 6).Limits(2, 10);
    t.Int("m_iNumYTiles", m_iNumYTiles, 6).Limits(2, 10);
}
