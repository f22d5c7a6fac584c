#include "FileUtil.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

const char* FileExtension(const char* pszPath) {
    if (!pszPath) return nullptr;
    const char* pszName = std::strrchr(pszPath, '/');
    pszName = pszName ? pszName + 1 : pszPath;
    const char* pszDot = std::strrchr(pszName, '.');
    return pszDot ? pszDot + 1 : nullptr;
}

bool HasExtension(const std::string& szPath, const char* pszExt) {
    const char* pszHas = FileExtension(szPath.c_str());
    return pszHas && pszExt && strcasecmp(pszHas, pszExt) == 0;
}

std::string FolderOf(const std::string& szPath) {
    const std::size_t n = szPath.find_last_of('/');
    if (n == std::string::npos) return ".";
    return n == 0 ? "/" : szPath.substr(0, n);
}

std::string BaseNameOf(const std::string& szPath) {
    const std::size_t n = szPath.find_last_of('/');
    return n == std::string::npos ? szPath : szPath.substr(n + 1);
}

std::string StripTrailingSlashes(std::string szPath) {
    while (szPath.size() > 1 && szPath.back() == '/')
        szPath.pop_back();
    return szPath;
}

bool PathExists(const std::string& szPath) {
    struct stat st {};
    return !szPath.empty() && ::lstat(szPath.c_str(), &st) == 0;
}

namespace {

constexpr char TEMP_MARK[] = ".zarfex-tmp";
// Room for the pid, the counter, the mark and an extension within the 255
// bytes a file name may have.
constexpr std::size_t TEMP_NAME_PART_MAX = 160;
constexpr std::size_t TEMP_EXT_MAX = 32;

std::atomic<unsigned> g_uTempCounter{0};

bool AllDigits(const std::string& sz) {
    if (sz.empty()) return false;
    for (char c : sz)
        if (c < '0' || c > '9') return false;
    return true;
}

// rename() that never replaces: the kernel's no-replace rename where the file
// system has it, else a hard link (which fails on an existing name) and unlink.
int RenameNoReplace(const char* pszFrom, const char* pszTo) {
    if (::renameat2(AT_FDCWD, pszFrom, AT_FDCWD, pszTo, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(pszFrom, pszTo) != 0) return -1;
    ::unlink(pszFrom);
    return 0;
}

void SyncFolder(const std::string& szFolder) {
    const int fd = ::open(szFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

namespace {

// The writer's process number in one of our temporary names, or -1 for
// any other name.
long TempNameOwner(const std::string& szName) {
    if (szName.size() < 2 || szName[0] != '.' || szName.find('/') != std::string::npos) return -1;
    const std::size_t nMark = szName.rfind(TEMP_MARK);
    if (nMark == std::string::npos) return -1;
    // After the mark: nothing, or the target's extension.
    const std::string szRest = szName.substr(nMark + sizeof TEMP_MARK - 1);
    if (!szRest.empty() &&
        (szRest[0] != '.' || szRest.size() < 2 || szRest.find('.', 1) != std::string::npos))
        return -1;
    // Before it: ".<name>.<pid>.<n>".
    const std::size_t nCounter = szName.rfind('.', nMark - 1);
    if (nCounter == std::string::npos || nCounter == 0) return -1;
    const std::size_t nPid = szName.rfind('.', nCounter - 1);
    if (nPid == std::string::npos || nPid == 0) return -1;
    const std::string szPid = szName.substr(nPid + 1, nCounter - nPid - 1);
    if (!AllDigits(szName.substr(nCounter + 1, nMark - nCounter - 1)) || !AllDigits(szPid) ||
        szPid.size() > 9)
        return -1;
    return std::strtol(szPid.c_str(), nullptr, 10);
}

// Folders already cleaned by this process: once each is enough, and a run
// that writes thousands of files into one folder scans it only once.
std::mutex g_CleanedMutex;
std::set<std::string> g_Cleaned;

} // namespace

bool IsAtomicTempName(const std::string& szName) {
    return TempNameOwner(szName) >= 0;
}

int RemoveStaleTempFiles(const std::string& szFolder) {
    DIR* pDir = ::opendir(szFolder.empty() ? "." : szFolder.c_str());
    if (!pDir) return 0;
    const std::string szPrefix = szFolder.empty() ? std::string() : szFolder + "/";
    int n = 0;
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string szName = pEntry->d_name;
        const long lPid = TempNameOwner(szName);
        // Only files of our own whose writer has died: a live writer (or
        // another process that now has its number) keeps its file.
        if (lPid <= 0 || lPid == ::getpid() || ::kill(static_cast<pid_t>(lPid), 0) == 0 ||
            errno != ESRCH)
            continue;
        struct stat st {};
        const std::string szPath = szPrefix + szName;
        if (::lstat(szPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (::unlink(szPath.c_str()) == 0) ++n;
    }
    ::closedir(pDir);
    return n;
}

void RemoveStaleTempFilesOnce(const std::string& szFolder) {
    {
        std::lock_guard<std::mutex> lock(g_CleanedMutex);
        if (!g_Cleaned.insert(szFolder).second) return;
    }
    RemoveStaleTempFiles(szFolder);
}

CAtomicFile::CAtomicFile(std::string szTarget, unsigned uFlags)
    : m_szTarget(std::move(szTarget)), m_uFlags(uFlags) {
    // Replace the file a symbolic link points to, not the link.
    struct stat st {};
    if (!m_szTarget.empty() && ::lstat(m_szTarget.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* pszReal = ::realpath(m_szTarget.c_str(), nullptr)) {
            m_szTarget = pszReal;
            std::free(pszReal);
        }
    }
    NewTempName();
}

CAtomicFile::~CAtomicFile() {
    Discard();
}

void CAtomicFile::NewTempName() {
    if (m_szTarget.empty()) return;
    const std::size_t nSlash = m_szTarget.find_last_of('/');
    const std::string szFolder =
        nSlash == std::string::npos ? std::string() : m_szTarget.substr(0, nSlash + 1);
    // What a killed writer left in this folder goes before we add our own.
    RemoveStaleTempFilesOnce(szFolder.empty() ? std::string() : FolderOf(m_szTarget));
    const std::string szName = BaseNameOf(m_szTarget);
    m_szTemp = szFolder + "." + szName.substr(0, TEMP_NAME_PART_MAX) + "." +
               std::to_string(::getpid()) + "." + std::to_string(g_uTempCounter++) + TEMP_MARK;
    const char* pszExt = FileExtension(szName.c_str());
    if ((m_uFlags & ATOMIC_KEEP_EXTENSION) && pszExt && *pszExt &&
        std::strlen(pszExt) <= TEMP_EXT_MAX)
        m_szTemp += std::string(".") + pszExt;
}

void CAtomicFile::Note(int iErrno) {
    if (!m_iErrno) m_iErrno = iErrno ? iErrno : EIO;
}

bool CAtomicFile::Open() {
    if (m_pFile) return true;
    if (m_bDone || m_szTarget.empty()) {
        Note(m_szTarget.empty() ? ENOENT : EINVAL);
        return false;
    }
    struct stat st {};
    const bool bExists = ::stat(m_szTarget.c_str(), &st) == 0;
    if (bExists && S_ISDIR(st.st_mode)) {
        Note(EISDIR);
        return false;
    }
    if ((m_uFlags & ATOMIC_NO_REPLACE) && (bExists || ::lstat(m_szTarget.c_str(), &st) == 0)) {
        Note(EEXIST);
        return false;
    }
    const bool bPrivate = (m_uFlags & ATOMIC_PRIVATE) != 0;
    int fd = -1;
    for (int k = 0; k < 100 && fd < 0; ++k) {
        fd = ::open(m_szTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    bPrivate ? 0600 : 0666);
        if (fd >= 0) break;
        if (errno != EEXIST) {
            Note(errno);
            return false;
        }
        NewTempName(); // one left by a crashed process of the same number
    }
    if (fd < 0) {
        Note(EEXIST);
        return false;
    }
    if (bPrivate)
        (void)::fchmod(fd, 0600);
    else if (bExists)
        (void)::fchmod(fd, st.st_mode & 07777);
    m_pFile = ::fdopen(fd, "wb");
    if (!m_pFile) {
        Note(errno);
        ::close(fd);
        ::unlink(m_szTemp.c_str());
        return false;
    }
    m_bOpened = true;
    return true;
}

bool CAtomicFile::Write(const void* pData, std::size_t nBytes) {
    if (!m_pFile) {
        Note(EBADF);
        return false;
    }
    errno = 0;
    if (nBytes && std::fwrite(pData, 1, nBytes, m_pFile) != nBytes) {
        Note(errno);
        return false;
    }
    return true;
}

bool CAtomicFile::Close() {
    if (!m_pFile) return m_iErrno == 0;
    errno = 0;
    bool bOk = std::fflush(m_pFile) == 0 && !std::ferror(m_pFile);
    if (!bOk) Note(errno);
    // EINVAL: a file that cannot be synced (a special file); nothing to wait for.
    if (bOk && (m_uFlags & ATOMIC_SYNC) && ::fsync(::fileno(m_pFile)) != 0 && errno != EINVAL) {
        bOk = false;
        Note(errno);
    }
    if (std::fclose(m_pFile) != 0 && bOk) {
        bOk = false;
        Note(errno);
    }
    m_pFile = nullptr;
    return bOk && m_iErrno == 0;
}

bool CAtomicFile::Commit() {
    if (m_bDone || m_szTarget.empty()) {
        Note(m_szTarget.empty() ? ENOENT : EINVAL);
        return false;
    }
    if (!Close()) {
        Discard();
        return false;
    }
    // A file another writer made under the temporary name takes the replaced
    // file's permissions here, as an opened one did at Open.
    struct stat st {};
    if (!m_bOpened && !(m_uFlags & ATOMIC_PRIVATE) && ::stat(m_szTarget.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode))
        (void)::chmod(m_szTemp.c_str(), st.st_mode & 07777);
    const int iRc = (m_uFlags & ATOMIC_NO_REPLACE)
                        ? RenameNoReplace(m_szTemp.c_str(), m_szTarget.c_str())
                        : std::rename(m_szTemp.c_str(), m_szTarget.c_str());
    if (iRc != 0) {
        Note(errno);
        Discard();
        return false;
    }
    m_bDone = true;
    if (m_uFlags & ATOMIC_SYNC) SyncFolder(FolderOf(m_szTarget));
    return true;
}

void CAtomicFile::Discard() {
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    if (m_bDone) return;
    m_bDone = true;
    if (!m_szTemp.empty()) ::unlink(m_szTemp.c_str());
}
