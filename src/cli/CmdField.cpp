// zarfex-cli field (being written).
#include "CliUtil.h"

namespace cli {

int RunField(const std::vector<std::string>&) { return Fail("not available yet"); }

} // namespace cli
