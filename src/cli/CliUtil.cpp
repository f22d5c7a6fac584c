#include "CliUtil.h"

#include "base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace cli {

int Fail(const std::string& szWhy) {
    std::fprintf(stderr, "zarfex-cli: %s\n", szWhy.c_str());
    return EXIT_FAILURE;
}

bool WantsHelp(const std::vector<std::string>& vArgs) {
    for (const auto& s : vArgs)
        if (s == "-h" || s == "--help") return true;
    return false;
}

bool ParseInt(const std::string& s, long long& ll) {
    if (s.empty()) return false;
    char* pEnd = nullptr;
    errno = 0;
    ll = std::strtoll(s.c_str(), &pEnd, 10);
    return *pEnd == '\0' && errno == 0;
}

bool MayWriteOutput(const std::string& szOut, const std::string& szIn, bool bForce) {
    struct stat stIn, stOut;
    if (::stat(szOut.c_str(), &stOut) != 0) return true;
    if (!szIn.empty() && ::stat(szIn.c_str(), &stIn) == 0 && stIn.st_dev == stOut.st_dev &&
        stIn.st_ino == stOut.st_ino) {
        Fail("IN and OUT are the same file");
        return false;
    }
    if (!bForce) {
        Fail(szOut + " exists (use --force to replace it)");
        return false;
    }
    return true;
}

std::string TakePendingError(const char* pszFallback) {
    CLogger& log = TheLogger();
    if (!log.HasPending()) return pszFallback;
    std::string s = log.PendingText();
    log.Reset();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

} // namespace cli
