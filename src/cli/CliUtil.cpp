#include "CliUtil.h"

#include "base/Log.h"

#include <atomic>
#include <cerrno>
#include <csignal>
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
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

bool TakeOptionValue(const std::vector<std::string>& vArgs, std::size_t& i, std::string& szValue) {
    if (i + 1 >= vArgs.size()) {
        Fail("option " + vArgs[i] + " needs a value");
        return false;
    }
    szValue = vArgs[++i];
    return true;
}

namespace {

std::atomic<bool> g_bInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnInterrupt(int) {
    g_bInterrupted.store(true);
}

} // namespace

void InstallInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
}

bool Interrupted() {
    return g_bInterrupted.load();
}

int FailInterrupted() {
    std::fprintf(stderr, "zarfex-cli: interrupted; nothing written\n");
    return EXIT_INTERRUPTED;
}

} // namespace cli
