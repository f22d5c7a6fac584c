// zarfex-cli background (being written).
#include "CliUtil.h"

namespace cli {

int RunBackground(const std::vector<std::string>&) { return Fail("not available yet"); }

} // namespace cli
