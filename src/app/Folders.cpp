// Folders of the program, found and created at start-up.
#include "app/Folders.h"

#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unset variable and an empty one both come back as an empty text, so callers treat the two
// cases the same way.
std::string EnvText(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr ? std::string(pszValue) : std::string();
}

std::string CurrentFolder() {
    // The result is empty when getcwd fails, for example when the working folder's path does not
    // fit the 4096-byte buffer.
    char szBuffer[4096];
    return ::getcwd(szBuffer, sizeof szBuffer) != nullptr ? std::string(szBuffer) : std::string();
}

// Creates the folder and any missing parents (parents with mode 0700, as the XDG
// base folders want). True when it exists as a directory afterwards.
bool MakeFolderTree(const std::string& szFolder, mode_t mode) {
    if (szFolder.empty()) return false;
    if (FolderExists(szFolder)) return true;
    const std::string szParent = FolderOf(StripTrailingSlashes(szFolder));
    // The recursion walks up the path until it reaches "." or "/". Each missing parent is made
    // with mode 0700, and only the folder asked for gets mode. For "/a/b/c" with only "/" present,
    // this makes /a and /a/b with 0700, then /a/b/c with mode.
    if (szParent != "." && szParent != "/" && !MakeFolderTree(szParent, 0700)) return false;
    // EEXIST is accepted because the folder may have appeared after the check. The final test
    // still fails when that name belongs to a file rather than a directory.
    if (::mkdir(szFolder.c_str(), mode) != 0 && errno != EEXIST) return false;
    return FolderExists(szFolder);
}

// A folder only we can enter: created with mode 0700, or an existing real directory
// (not a link) of ours, tightened to 0700. Anything else (in a shared temp dir, a
// folder someone else planted) is refused.
bool MakePrivateFolder(const std::string& szFolder) {
    // An existing entry is not an error here; the lstat below decides whether it is acceptable.
    if (::mkdir(szFolder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat does not follow links, so a symbolic link fails the S_ISDIR test. A directory owned by
    // another user fails the uid test.
    if (::lstat(szFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // The mode is changed only when group or other bits are set, for example 0755 becomes 0700. A
    // folder already at 0700 is left untouched.
    if ((st.st_mode & 077) != 0 && ::chmod(szFolder.c_str(), 0700) != 0) return false;
    return true;
}

bool IsWritableFolder(const std::string& szFolder) {
    // Both write and search permission are needed, to create entries in the folder and to reach
    // them.
    return FolderExists(szFolder) && ::access(szFolder.c_str(), W_OK | X_OK) == 0;
}

// Where per-user data goes when the user folder cannot be made: a folder of our own
// in the system's temporary folder, never loose files there.
std::string FallbackUserFolder() {
    std::string szTemp = EnvText("TMPDIR");
    // An empty or relative TMPDIR falls back to /tmp. For uid 1000 the result is
    // "/tmp/zarfex-1000".
    if (szTemp.empty() || szTemp[0] != '/') szTemp = "/tmp";
    return StripTrailingSlashes(szTemp) + "/zarfex-" + std::to_string(::getuid());
}

} // namespace

bool FolderExists(const std::string& szFolder) {
    std::error_code ec;
    // The error_code overload turns unreadable paths into false instead of an exception.
    return !szFolder.empty() && std::filesystem::is_directory(szFolder, ec);
}

std::string FindMainFolder() {
    std::string szData = EnvText("ZARFEX_DATA_DIR");
    // The environment override wins over every other way of finding the folder.
    if (!szData.empty()) return StripTrailingSlashes(szData);
    char szExe[4096];
    // readlink does not add a terminating null. Reading at most size-1 bytes leaves room for the
    // one written below.
    ssize_t n = ::readlink("/proc/self/exe", szExe, sizeof szExe - 1);
    if (n <= 0) return CurrentFolder();
    szExe[n] = '\0';
    const std::filesystem::path exeDir = std::filesystem::path(szExe).parent_path();
    // A ReadOnlyData folder beside the executable marks a build tree, which is used as is.
    if (FolderExists((exeDir / "ReadOnlyData").string())) return exeDir.string();
    // An installed program: <prefix>/bin/zarfex with its data in <prefix>/share/zarfex.
    return (exeDir.parent_path() / "share/zarfex").string();
}

std::string FindDocumentsFolder() {
    std::string szHome = ZarfexHomeFolder();
    // When the file cannot be opened, the loop reads nothing and the home folder is returned.
    std::ifstream file(UserBaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string szLine;
    while (std::getline(file, szLine)) {
        size_t uStart = szLine.find_first_not_of(" \t");
        if (uStart == std::string::npos) continue;
        static const char szKey[] = "XDG_DOCUMENTS_DIR=";
        // sizeof minus one leaves out the key's terminating null, so only "XDG_DOCUMENTS_DIR="
        // itself is compared after any leading blanks.
        if (szLine.compare(uStart, sizeof szKey - 1, szKey) != 0) continue;
        std::string szValue = szLine.substr(uStart + sizeof szKey - 1);
        // Trailing carriage returns and spaces go first, so a CRLF line still shows its closing
        // quote to the next test.
        while (!szValue.empty() && (szValue.back() == '\r' || szValue.back() == ' '))
            szValue.pop_back();
        if (szValue.size() >= 2 && szValue.front() == '"' && szValue.back() == '"')
            szValue = szValue.substr(1, szValue.size() - 2);
        // A leading "$HOME" becomes the home folder: "$HOME/Docs" turns into home + "/Docs".
        if (szValue.compare(0, 5, "$HOME") == 0) szValue = szHome + szValue.substr(5);
        // A value that is relative or names no existing folder is skipped, and the scan goes on
        // with later lines.
        if (!szValue.empty() && szValue[0] == '/' && FolderExists(szValue))
            return StripTrailingSlashes(szValue);
    }
    return szHome;
}

std::string DefaultUserFolder() {
    return UserBaseFolder("XDG_DATA_HOME", ".local/share") + "/zarfex";
}

bool SetUpFolders(CFolders& folders, const std::string& szStoredMainDir) {
    bool bOk = true;
    folders.szConfigDir = ZarfexConfigFolder();
    folders.szDocumentsDir = FindDocumentsFolder();

    folders.szUserDir = DefaultUserFolder();
    // The fallback is used when the folder cannot be made or when it exists but cannot be written.
    if (!MakeFolderTree(folders.szUserDir, 0700) || !IsWritableFolder(folders.szUserDir)) {
        std::string szFallback = FallbackUserFolder();
        ZLog(LOG_TRACE, "User folder <%s> cannot be used, using <%s>\n", folders.szUserDir.c_str(),
             szFallback.c_str());
        folders.szUserDir = szFallback;
        // The fallback sits in a shared temporary folder, so it must pass the ownership and mode
        // checks of MakePrivateFolder.
        if (!MakePrivateFolder(folders.szUserDir)) {
            ZLog(LOG_ERROR, "Could not create sub directory:\n<%s>.", folders.szUserDir.c_str());
            bOk = false;
        }
    }

    // These paths are set even when the user folder was refused; bOk then keeps anything from
    // being created inside them.
    folders.szTempDir = folders.szUserDir + "/Temp";
    folders.szPresetsDir = folders.szUserDir + "/Presets";
    // Nothing is created inside a user folder that was refused.
    if (bOk && !MakePrivateFolder(folders.szTempDir)) {
        ZLog(LOG_ERROR, "Could not create sub directory:\n<%s>.", folders.szTempDir.c_str());
        bOk = false;
    }
    // A Presets failure is only logged and leaves the result true.
    if (bOk && !MakeFolderTree(folders.szPresetsDir, 0755))
        ZLog(LOG_ERROR, "Could not create sub directory:\n<%s>.", folders.szPresetsDir.c_str());

    folders.szMainDir = FindMainFolder();
    // A plug-in start comes from the paint program, whose environment may lack
    // what pointed a normal start at the data.
    if (!FolderExists(folders.szMainDir + "/ReadOnlyData") && !szStoredMainDir.empty() &&
        FolderExists(szStoredMainDir + "/ReadOnlyData"))
        folders.szMainDir = StripTrailingSlashes(szStoredMainDir);
    folders.szReadOnlyDir = folders.szMainDir + "/ReadOnlyData";
    folders.szTexturesDir = folders.szReadOnlyDir + "/Textures";
    // The working folder goes into the messages to help explain a wrongly found data folder.
    std::string szCwd = CurrentFolder();
    if (!FolderExists(folders.szReadOnlyDir))
        ZLog(LOG_ERROR, "Data directory does not exist:\n%s\ncwd=%s\nPlease reinstall the program.",
             folders.szReadOnlyDir.c_str(), szCwd.c_str());
    if (!FolderExists(folders.szTexturesDir))
        ZLog(LOG_ERROR,
             "Texture directory does not exist:\n%s\ncwd=%s\nPlease reinstall the program.",
             folders.szTexturesDir.c_str(), szCwd.c_str());
    return bOk;
}

CFolders& TheFolders() {
    // A function-local static is built once, on the first call, and every caller shares it.
    static CFolders folders;
    return folders;
}

bool DelDirContents(const char* pszFolder, const char* pszPattern) {
    if (pszFolder == nullptr || pszPattern == nullptr) return false;
    // Very short paths such as "/" or "/a/" are refused before anything is opened.
    if (std::strlen(pszFolder) <= 3) {
        Message("DelDirContents cannot be run this directory:\n%s", pszFolder);
        return false;
    }
    DIR* pDir = ::opendir(pszFolder);
    // A folder that cannot be opened counts as already empty.
    if (pDir == nullptr) return true; // nothing there to delete
    // fstatat and unlinkat work relative to the opened folder's descriptor, so every test and
    // removal refers to the same folder.
    int dirFd = ::dirfd(pDir);
    bool bOk = true;
    // This text is used only to build the error message.
    std::string szFolder = StripTrailingSlashes(pszFolder);
    while (struct dirent* pEntry = ::readdir(pDir)) {
        const char* pszName = pEntry->d_name;
        // Every name beginning with a dot is skipped, including "." and "..".
        if (pszName[0] == '.') continue;
        if (::fnmatch(pszPattern, pszName, FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
        struct stat st {};
        // With AT_SYMLINK_NOFOLLOW, a link is examined itself and not its target, so links and all
        // other non-regular entries are passed over.
        if (::fstatat(dirFd, pszName, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlinkat(dirFd, pszName, 0) != 0) {
            ZLog(LOG_ERROR, "ERROR: DelDirContents could not remove(%s)",
                 (szFolder + "/" + pszName).c_str());
            // A failed removal is recorded and the loop carries on with the other files.
            bOk = false;
        }
    }
    ::closedir(pDir);
    return bOk;
}
