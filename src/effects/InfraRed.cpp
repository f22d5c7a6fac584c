#include "InfraRed.h"

namespace {

const char* const STATUS_TEXTS[] = {"Instrument warm up...", "I can see something!.......",
                                    nullptr};
const char* const STAGE_TEXTS[] = {nullptr};

const CFilterInfo INFO = {297, "Infra-Red settings", STATUS_TEXTS, STAGE_TEXTS};

} // namespace

CInfraRed::CInfraRed() {
    SetTableDefaults();
}

const CFilterInfo& CInfraRed::Info() const {
    return INFO;
}

void CInfraRed::Describe(CParamTable& t) {
    t.Colour("m_colBlueSky", m_colBlueSky, RGB(255, 0, 0));
    t.Colour("m_colGreenLeaves", m_colGreenLeaves, RGB(0, 0, 0));
}
