#include "MemoryBudget.h"

#include "base/CLocale.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

constexpr std::int64_t MB = 1 << 20;

// A number of bytes from a file holding one ("max" or nothing: -1).
std::int64_t ReadBytesFile(const std::string& szPath) {
    std::FILE* pFile = std::fopen(szPath.c_str(), "r");
    if (!pFile) return -1;
    char sz[64] = {};
    const bool bRead = std::fgets(sz, sizeof sz, pFile) != nullptr;
    std::fclose(pFile);
    if (!bRead) return -1;
    char* pEnd = nullptr;
    const long long ll = std::strtoll(sz, &pEnd, 10);
    return pEnd == sz || ll < 0 ? -1 : ll;
}

// A "Key:   123 kB" line of a /proc file, in bytes; -1 when missing.
std::int64_t ReadKbLine(const char* pszFile, const char* pszKey) {
    std::FILE* pFile = std::fopen(pszFile, "r");
    if (!pFile) return -1;
    char szLine[256];
    std::int64_t iBytes = -1;
    const std::size_t nKey = std::strlen(pszKey);
    while (std::fgets(szLine, sizeof szLine, pFile))
        if (std::strncmp(szLine, pszKey, nKey) == 0) {
            char* pEnd = nullptr;
            const long long kb = std::strtoll(szLine + nKey, &pEnd, 10);
            if (pEnd != szLine + nKey && kb >= 0 && kb < (1LL << 52)) iBytes = kb * 1024;
            break;
        }
    std::fclose(pFile);
    return iBytes;
}

// The room left under this process's control group limit (cgroup v2).
std::int64_t ControlGroupRoom() {
    std::FILE* pFile = std::fopen("/proc/self/cgroup", "r");
    if (!pFile) return -1;
    char szLine[512];
    std::string szGroup;
    while (std::fgets(szLine, sizeof szLine, pFile))
        if (std::strncmp(szLine, "0::", 3) == 0) {
            szGroup = szLine + 3;
            while (!szGroup.empty() && szGroup.back() == '\n')
                szGroup.pop_back();
        }
    std::fclose(pFile);
    if (szGroup.empty()) return -1;
    const std::string szDir = "/sys/fs/cgroup" + (szGroup == "/" ? std::string() : szGroup);
    const std::int64_t iMax = ReadBytesFile(szDir + "/memory.max");
    const std::int64_t iCurrent = ReadBytesFile(szDir + "/memory.current");
    if (iMax < 0 || iCurrent < 0) return -1;
    return iMax > iCurrent ? iMax - iCurrent : 0;
}

// The room left under the address-space limit.
std::int64_t AddressSpaceRoom() {
    struct rlimit rl {};
    if (::getrlimit(RLIMIT_AS, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return -1;
    const std::int64_t iUsed = ReadKbLine("/proc/self/status", "VmSize:");
    const std::int64_t iLimit = static_cast<std::int64_t>(rl.rlim_cur);
    if (iUsed < 0) return iLimit;
    return iLimit > iUsed ? iLimit - iUsed : 0;
}

} // namespace

std::int64_t SurfaceBytes(std::int64_t w, std::int64_t h) {
    if (w <= 0 || h <= 0) return 0;
    return ((w * 3 + 3) / 4) * 4 * h;
}

std::int64_t PictureBytes(std::int64_t w, std::int64_t h, int iAA) {
    const std::int64_t s = SurfaceBytes(w, h);
    // Reading: the decoded image and the surface made from it.
    if (iAA <= 0) return 2 * s;
    // Measured over the built effects at level 2, the heaviest held about
    // 1.6 times the working surface beside the original and the result.
    const std::int64_t sWork = SurfaceBytes(w * iAA, h * iAA);
    return 2 * s + sWork + sWork * 3 / 4;
}

std::int64_t AvailableMemoryBytes(const char* pszMeminfo) {
    std::int64_t iAvailable = ReadKbLine(pszMeminfo, "MemAvailable:");
    // Kernels before 3.14 have no "MemAvailable": take the free memory then.
    if (iAvailable < 0) iAvailable = ReadKbLine(pszMeminfo, "MemFree:");
    for (const std::int64_t iRoom : {ControlGroupRoom(), AddressSpaceRoom()})
        if (iRoom >= 0 && (iAvailable < 0 || iRoom < iAvailable)) iAvailable = iRoom;
    return iAvailable;
}

std::string MemoryRefusal(std::int64_t w, std::int64_t h, int iAA, std::int64_t iAvailable) {
    const std::int64_t iNeeded = PictureBytes(w, h, iAA);
    if (iAvailable < 0 || iNeeded <= iAvailable) return {};
    std::string s = CFormatString("a picture of %lld x %lld pixels", static_cast<long long>(w),
                                  static_cast<long long>(h));
    if (iAA > 0) s += CFormatString(" at anti-alias level %d", iAA);
    return s + CFormatString(" needs about %lld MB of memory, and only %lld MB are available",
                             static_cast<long long>((iNeeded + MB - 1) / MB),
                             static_cast<long long>(iAvailable / MB));
}
