// Small pieces every zarfex-cli command shares: failing with a message, help,
// option values.
#pragma once

#include <string>
#include <vector>

namespace cli {

enum { EXIT_USAGE = 2 };

int Fail(const std::string& szWhy);
bool WantsHelp(const std::vector<std::string>& vArgs);
// Parses a whole decimal integer; false when the text is not one.
bool ParseInt(const std::string& s, long long& ll);
// The output may be written: it does not exist, or --force was given, and it
// is not the input itself. Otherwise prints why and returns false.
bool MayWriteOutput(const std::string& szOut, const std::string& szIn, bool bForce);
// The text of the pending error, taken, or a fallback when there is none.
std::string TakePendingError(const char* pszFallback);

int RunInfo(const std::vector<std::string>& vArgs);
int RunConvert(const std::vector<std::string>& vArgs);
int RunList(const std::vector<std::string>& vArgs);
int RunPreset(const std::vector<std::string>& vArgs);
int RunRender(const std::vector<std::string>& vArgs);
int RunField(const std::vector<std::string>& vArgs);
int RunBackground(const std::vector<std::string>& vArgs);

} // namespace cli
