/*
 * Shared helpers of the zarfex-cli commands. Each check prints its reason through Fail on stderr
 * and returns false or an exit status, so a command only has to pass that on. Option helpers work
 * on the argument vector in place: the threads option is removed from it, and an option's value is
 * stepped over through the caller's index. A SIGINT handler sets one atomic flag; long work polls
 * it through Interrupted and ends with FailInterrupted.
 */
#include "CliUtil.h"

#include "base/Log.h"
#include "base/ThreadPool.h"
#include "imaging/DADC.h"
#include "imaging/ImageFiles.h"
#include "imaging/MemoryBudget.h"
#include "imaging/vic/VicImage.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

// Every "--threads N" pair is removed, so the last one given wins. The --i makes the loop look
// again at the index that now holds the next argument; when i was 0 it wraps, and ++i brings it
// back to 0. A missing value fails the same range check, and Fail's status is thrown away by the
// comma so that false is returned.
bool TakeThreadsOption(std::vector<std::string>& vArgs) {
    for (std::size_t i = 0; i < vArgs.size(); ++i) {
        if (vArgs[i] != "--threads") continue;
        long long ll = 0;
        if (i + 1 >= vArgs.size() || !ParseInt(vArgs[i + 1], ll) || ll < 0 || ll > 64)
            return Fail("--threads takes a whole number 0..64 (0: one per core)"), false;
        SetRenderThreads(static_cast<int>(ll));
        vArgs.erase(vArgs.begin() + std::ptrdiff_t(i), vArgs.begin() + std::ptrdiff_t(i) + 2);
        --i;
    }
    return true;
}

// Without sharing, the parent's own request is passed on; a request of 0 (one per core) passes
// nothing, because that is the child's default too.
std::vector<std::string> ThreadsOptionForChild(bool bShareCores) {
    // Renders that run side by side already keep the cores busy; more threads
    // each would only make them wait for one another.
    if (bShareCores) return {"--threads", "1"};
    if (const int n = RequestedRenderThreads()) return {"--threads", std::to_string(n)};
    return {};
}

// Base 10, with strtoll's leading blanks and sign allowed. The whole text must be used up, and
// errno shows an out-of-range value: "-3" passes, "12x" fails. Empty text is refused first because
// strtoll would stop at once on the terminator and give 0.
bool ParseInt(const std::string& s, long long& ll) {
    if (s.empty()) return false;
    char* pEnd = nullptr;
    errno = 0;
    ll = std::strtoll(s.c_str(), &pEnd, 10);
    return *pEnd == '\0' && errno == 0;
}

// The output not existing is the normal case: then only its folder has to exist.
bool MayWriteOutput(const std::string& szOut, const std::string& szIn, bool bForce) {
    struct stat stIn, stOut;
    if (::stat(szOut.c_str(), &stOut) != 0) {
        // Said now, before any work, and in words that name the folder.
        const std::string szFolder = FolderOf(szOut);
        struct stat stFolder;
        if (::stat(szFolder.c_str(), &stFolder) != 0 || !S_ISDIR(stFolder.st_mode)) {
            Fail("cannot write " + szOut + ": the folder " + szFolder + " does not exist");
            return false;
        }
        return true;
    }
    if (S_ISDIR(stOut.st_mode)) {
        Fail("cannot write " + szOut + ": it is a folder");
        return false;
    }
    // The same device and inode mean the same file even under another path or a hard link. If the
    // input cannot be stat'ed, this check is skipped.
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

bool IsReadableFile(const std::string& szFile, const char* pszWhat) {
    struct stat st;
    if (::stat(szFile.c_str(), &st) != 0) {
        Fail(std::string("cannot read ") + pszWhat + szFile + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        Fail(std::string("cannot read ") + pszWhat + szFile + ": not a regular file");
        return false;
    }
    if (::access(szFile.c_str(), R_OK) != 0) {
        Fail(std::string("cannot read ") + pszWhat + szFile + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

void WarnIfIncomplete(const std::string& szFile) {
    if (!LastLoadWarning().empty())
        std::fprintf(stderr, "zarfex-cli: warning: %s: %s\n", szFile.c_str(),
                     LastLoadWarning().c_str());
}

bool FitsInMemory(const std::string& szIn, int iWidth, int iHeight, int iAA) {
    const std::string szWhy = MemoryRefusal(iWidth, iHeight, iAA, AvailableMemoryBytes());
    if (szWhy.empty()) return true;
    Fail("not enough memory for " + szIn + ": " + szWhy);
    return false;
}

// The callback gets the size from the header and records the refusal in bRefused. It captures szIn
// and bRefused by reference, and both outlive the constructor call.
CDADC OpenPicture(const std::string& szIn, int iAA, bool& bRefused) {
    bRefused = false;
    return CDADC(szIn.c_str(), [&](int iWidth, int iHeight) {
        bRefused = !FitsInMemory(szIn, iWidth, iHeight, iAA);
        return !bRefused;
    });
}

// Taking the text resets the logger, so a second call gives the fallback. Trailing newlines are
// cut so the text fits into one Fail line.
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

// C linkage for the signal handler. It only stores the flag, which is all a handler may do here.
extern "C" void OnInterrupt(int) {
    g_bInterrupted.store(true);
}

} // namespace

void InstallInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART resumes most system calls the signal cuts off instead of failing them with EINTR.
    // Only SIGINT is handled.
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

// Each single quote closes the quoting, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string ShellQuote(const std::string& sz) {
    std::string szOut = "'";
    for (char c : sz)
        szOut += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return szOut + "'";
}

} // namespace cli
