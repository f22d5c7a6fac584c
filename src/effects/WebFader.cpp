#include "WebFader.h"

namespace {

const char* const STATUS_TEXTS[] = {nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {204, "WEB Fading Settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CWebFader::CWebFader() {
    SetTableDefaults();
}

const CFilterInfo& CWebFader::Info() const {
    return INFO;
}

void CWebFader::Describe(CParamTable& t) {
    t.Colour("m_colFade", m_colFade, RGB(255, 255, 255));
}
