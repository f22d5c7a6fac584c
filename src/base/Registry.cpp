// The registry store is one text file:
//
//   [HKEY_CURRENT_USER\Software\Koblin Software\Zarf13\JPGQUALITY]
//   @=90
//   "PluginPath"=/usr/lib/somewhere
//
// A bracketed line opens a key; "@=" sets its default value, a quoted name any other
// value. In names and texts "\\" stands for a backslash, "\n" for a line feed, "\r"
// for a carriage return and (in names) "\"" for a quote; every other byte is stored
// as it is. Readers take the file as it is (a write replaces it in one rename);
// writers hold an exclusive lock on "<file>.lock" while they read, change and
// replace it, so two processes never lose each other's keys.
#include "Registry.h"

#include "CLocale.h"
#include "FileUtil.h"
#include "Log.h"
#include "MessageBox.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <mutex>
#include <new>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A path must start with one of these spellings exactly; unlike key and value names, they are
// compared with case.
const char* const g_RootNames[] = {"HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT", "HKEY_USERS",
                                   "HKEY_CURRENT_USER"};

// A registry file larger than this is not ours; it is neither read nor replaced.
constexpr off_t REG_FILE_MAX_BYTES = 64 * 1024 * 1024;

// Also guards g_szUnreadableFile.
std::mutex g_PathMutex;  // the file name in force
// Serialises writers in this process. The lock file taken in SetRegistryStringValue serialises
// writers in different processes.
std::mutex g_WriteMutex; // one writer at a time in this process
std::string g_szRegistryFile;
// Remembered so that repeated failures of one file raise a single box. SetRegistryFile clears it.
std::string g_szUnreadableFile; // the file whose read failure was last shown

struct CRegValue {
    std::string szName;
    std::string szData;
};

// A key keeps the spelling of its first appearance; later spellings that differ only in ASCII case
// find the same key.
struct CRegKey {
    std::string szPath; // root and subkeys, no trailing backslash
    std::vector<CRegValue> values;
};

struct CRegStore {
    std::vector<CRegKey> keys;
};

// ASCII-only folding, the same whatever C locale is in force.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Used for key paths and value names alike, so "Zarf13" and "ZARF13" name the same key.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// The characters isspace accepts in the C locale, tested without depending on the locale in force.
bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length of the root name that begins the path, or 0 when it names no root or is not
// followed by a backslash.
size_t RootLength(const char* pszPath) {
    // For example, "HKEY_CURRENT_USER\Software" gives 17, while "HKEY_CURRENT_USER" alone or
    // "hkey_current_user\X" gives 0.
    for (const char* pszRoot : g_RootNames) {
        size_t uLength = std::strlen(pszRoot);
        if (std::strncmp(pszPath, pszRoot, uLength) == 0 && pszPath[uLength] == '\\')
            return uLength;
    }
    return 0;
}

// Unlike RootLength, a bare root with nothing after it counts, as does any path below a root.
bool IsRootedKey(const std::string& szKey) {
    for (const char* pszRoot : g_RootNames) {
        size_t uLength = std::strlen(pszRoot);
        if (szKey.compare(0, uLength, pszRoot) == 0 &&
            (szKey.size() == uLength || szKey[uLength] == '\\'))
            return true;
    }
    return false;
}

// Splits a full path at its last backslash into the key and the value name.
void SplitPath(const std::string& szPath, std::string& szKey, std::string& szName) {
    // Callers have already checked that a backslash follows the root, so uLast is always found.
    // For example, "HKEY_CURRENT_USER\A\B\" gives the key "HKEY_CURRENT_USER\A\B" and an empty
    // name, which means the key's default value.
    size_t uLast = szPath.find_last_of('\\');
    szKey = szPath.substr(0, uLast);
    szName = szPath.substr(uLast + 1);
}

CRegKey* FindKey(CRegStore& store, const std::string& szKey) {
    for (CRegKey& key : store.keys)
        if (SameName(key.szPath, szKey)) return &key;
    return nullptr;
}

// A key exists when it holds values or lies on the path of a key that does;
// the roots always exist.
bool KeyExists(const CRegStore& store, const std::string& szKey) {
    // A path without a backslash is a bare root.
    if (szKey.find('\\') == std::string::npos) return true;
    for (const CRegKey& key : store.keys) {
        // Matches szKey itself or any key below it. "R\A" exists when "R\A\B" holds values, but
        // "R\AB" does not make "R\A" exist, because the next character must be a backslash.
        if (key.szPath.size() < szKey.size()) continue;
        if (SameName(key.szPath.substr(0, szKey.size()), szKey) &&
            (key.szPath.size() == szKey.size() || key.szPath[szKey.size()] == '\\'))
            return true;
    }
    return false;
}

const CRegValue* FindValue(const CRegKey& key, const std::string& szName) {
    for (const CRegValue& value : key.values)
        if (SameName(value.szName, szName)) return &value;
    return nullptr;
}

// Backslashes and line breaks are escaped so each value stays on one line. A quote is escaped only
// in names, where it would otherwise end the name.
void AppendEscaped(std::string& szOut, const std::string& szText, bool bName) {
    for (char c : szText) {
        switch (c) {
        case '\\':
            szOut += "\\\\";
            break;
        case '\n':
            szOut += "\\n";
            break;
        case '\r':
            szOut += "\\r";
            break;
        case '"':
            szOut += bName ? "\\\"" : "\"";
            break;
        default:
            szOut += c;
        }
    }
}

// Decodes the escapes of szIn from uPos up to an unescaped cStop (or the end when
// cStop is 0); uPos ends after the stop. False on a broken escape or a missing stop.
bool ReadEscaped(const std::string& szIn, size_t& uPos, char cStop, std::string& szOut) {
    // A backslash at the very end, or one followed by anything other than \, n, r or ", is a
    // broken escape.
    while (uPos < szIn.size()) {
        char c = szIn[uPos++];
        if (cStop != 0 && c == cStop) return true;
        if (c != '\\') {
            szOut += c;
            continue;
        }
        if (uPos >= szIn.size()) return false;
        char e = szIn[uPos++];
        if (e == '\\')
            szOut += '\\';
        else if (e == 'n')
            szOut += '\n';
        else if (e == 'r')
            szOut += '\r';
        else if (e == '"')
            szOut += '"';
        else
            return false;
    }
    // With cStop 0, reaching the end is success. With a stop character, running out means the
    // closing quote is missing.
    return cStop == 0;
}

// "@=" gives an empty name, which FormatStore writes back as "@=". A quoted name must be non-empty
// and be followed directly by "=". The data runs to the end of the line, so a bare quote in data
// is kept.
bool ParseValueLine(const std::string& szLine, CRegValue& value) {
    size_t uPos = 0;
    if (szLine.compare(0, 2, "@=") == 0) {
        uPos = 2;
    } else if (!szLine.empty() && szLine[0] == '"') {
        uPos = 1;
        if (!ReadEscaped(szLine, uPos, '"', value.szName) || value.szName.empty()) return false;
        if (uPos >= szLine.size() || szLine[uPos] != '=') return false;
        ++uPos;
    } else {
        return false;
    }
    return ReadEscaped(szLine, uPos, 0, value.szData);
}

// Adds the key if it is missing, then replaces the value whose name matches (ASCII case ignored)
// or appends a new one, so each name appears once per key.
void SetValue(CRegStore& store, const std::string& szKey, const std::string& szName,
              const std::string& szData) {
    CRegKey* pKey = FindKey(store, szKey);
    if (pKey == nullptr) {
        store.keys.push_back(CRegKey{szKey, {}});
        pKey = &store.keys.back();
    }
    for (CRegValue& value : pKey->values) {
        if (SameName(value.szName, szName)) {
            value.szData = szData;
            return;
        }
    }
    pKey->values.push_back(CRegValue{szName, szData});
}

// Read line by line: CRLF endings are accepted, and blank lines and lines starting with ';' or '#'
// are skipped. Any other line that is neither a good key line nor a good value line under a good
// key is logged as damaged and dropped, and reading goes on.
void ParseStore(const std::string& szFile, const std::string& szText, CRegStore& store) {
    std::string szKey;
    size_t uStart = 0;
    int iLine = 0;
    while (uStart < szText.size()) {
        size_t uEnd = szText.find('\n', uStart);
        if (uEnd == std::string::npos) uEnd = szText.size();
        std::string szLine = szText.substr(uStart, uEnd - uStart);
        uStart = uEnd + 1;
        ++iLine;
        if (!szLine.empty() && szLine.back() == '\r') szLine.pop_back();
        if (szLine.empty() || szLine[0] == ';' || szLine[0] == '#') continue;
        bool bGood = false;
        // The text may hold NUL bytes read from the file.
        if (szLine.find('\0') != std::string::npos) {
            // Texts end at a NUL: a line holding one is not ours.
        } else if (szLine[0] == '[') {
            std::string szNewKey;
            // "[]" or a line without a closing bracket gives an empty key, which IsRootedKey
            // rejects.
            if (szLine.size() > 2 && szLine.back() == ']')
                szNewKey = szLine.substr(1, szLine.size() - 2);
            // Trailing backslashes are dropped, so "[R\A\]" and "[R\A]" open the same key.
            while (!szNewKey.empty() && szNewKey.back() == '\\')
                szNewKey.pop_back();
            bGood = IsRootedKey(szNewKey);
            // Later lines belong to no key until a good key line comes.
            szKey = bGood ? szNewKey : std::string();
            // A key without values is kept, so it survives a rewrite. A repeated key line reopens
            // the existing key.
            if (bGood && FindKey(store, szKey) == nullptr) store.keys.push_back(CRegKey{szKey, {}});
        } else if (!szKey.empty()) {
            CRegValue value;
            bGood = ParseValueLine(szLine, value);
            // A name repeated under the same key keeps the last value read.
            if (bGood) SetValue(store, szKey, value.szName, value.szData);
        }
        if (!bGood)
            ZLog(LOG_TRACE, "Registry file <%s>: damaged line %d skipped\n", szFile.c_str(), iLine);
    }
}

std::string FormatStore(const CRegStore& store) {
    // The header lines begin with ';', so ParseStore skips them when the file is read back.
    std::string szOut = "; Zarfex registry. Keys in brackets, then @=default value or "
                        "\"name\"=value;\n; \\\\ is a backslash, \\n a line feed, \\r a "
                        "carriage return.\n";
    for (const CRegKey& key : store.keys) {
        szOut += '\n';
        szOut += '[';
        // Key paths are written unescaped. SetRegistryStringValue refuses paths holding line
        // breaks, so a key line stays on one line.
        szOut += key.szPath;
        szOut += "]\n";
        for (const CRegValue& value : key.values) {
            if (value.szName.empty()) {
                szOut += "@=";
            } else {
                szOut += '"';
                AppendEscaped(szOut, value.szName, true);
                szOut += "\"=";
            }
            AppendEscaped(szOut, value.szData, false);
            szOut += '\n';
        }
    }
    return szOut;
}

// Reads the whole store. A missing file is an empty store. False (errno set) when
// the file exists but cannot be read, or is far too large to be ours.
bool LoadStore(const std::string& szFile, CRegStore& store) {
    // A missing file, or a path through something that is not a folder, counts as an empty store,
    // so the first write creates the file.
    int fd = ::open(szFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > REG_FILE_MAX_BYTES) {
        // A directory reports EISDIR; every other refusal here reports EFBIG.
        int iErr = S_ISDIR(st.st_mode) ? EISDIR : EFBIG;
        ::close(fd);
        errno = iErr;
        return false;
    }
    std::string szText;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int iErr = errno;
            ::close(fd);
            errno = iErr;
            return false;
        }
        if (n == 0) break;
        szText.append(buffer, static_cast<size_t>(n));
        // The size is checked again while reading, because the file can grow after fstat.
        if (szText.size() > static_cast<size_t>(REG_FILE_MAX_BYTES)) {
            ::close(fd);
            errno = EFBIG;
            return false;
        }
    }
    ::close(fd);
    // Parsing cannot fail; damaged lines are only logged and skipped.
    ParseStore(szFile, szText, store);
    return true;
}

bool MakeFolders(const std::string& szFolder) {
    if (szFolder.empty()) return false;
    struct stat st {};
    // Something at the path that is not a folder makes this fail.
    if (::stat(szFolder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string szParent = FolderOf(szFolder);
    // Missing parents are created first, stopping at "." or "/", and folders are made 0700. EEXIST
    // counts as success because another process may create the folder between the stat and the
    // mkdir.
    if (szParent != "." && szParent != "/" && !MakeFolders(szParent)) return false;
    return ::mkdir(szFolder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Writes the store to a new private file beside the old one and renames it into place.
bool ReplaceStore(const std::string& szFile, const CRegStore& store) {
    CAtomicFile file(szFile, ATOMIC_SYNC | ATOMIC_PRIVATE);
    const std::string szText = FormatStore(store);
    if (file.Open() && file.Write(szText.data(), szText.size()) && file.Commit()) return true;
    // Whichever of opening, writing or committing failed, errno takes that error from the file
    // object.
    errno = file.Error();
    return false;
}

class CFileLock {
public:
    // Blocks until an exclusive flock is held, retrying after signals. On failure Held() is false
    // and errno tells why. The lock lives on its own file because the store is replaced by rename:
    // a lock on the old file's inode would not stop a writer that opens the new one.
    explicit CFileLock(const std::string& szPath) {
        m_fd = ::open(szPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                int iErr = errno;
                ::close(m_fd);
                m_fd = -1;
                errno = iErr;
                return;
            }
        }
    }
    ~CFileLock() {
        if (m_fd >= 0) ::close(m_fd); // closing drops the lock
    }
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

std::string EnvFolder(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    // An unset variable and an empty one both give an empty string.
    return (pszValue != nullptr && pszValue[0] != '\0') ? std::string(pszValue) : std::string();
}

// Accepts, for example, base "HKEY_CURRENT_USER\A\" with sub "Q". The base must end with a
// backslash, and the sub must be non-empty and neither start nor end with one.
bool CheckSettingArgs(const char* pszBase, const char* pszSub, const char* pszDefault) {
    if (pszBase == nullptr || pszSub == nullptr || pszDefault == nullptr || pszSub[0] == '\0') {
        ZLog(LOG_ERROR, "GRBASSV: Bad input params");
        return false;
    }
    size_t uBase = std::strlen(pszBase);
    if (uBase == 0 || pszBase[uBase - 1] != '\\') {
        ZLog(LOG_ERROR, "GRBASSV: Base does not end correctly");
        return false;
    }
    if (pszSub[0] == '\\') {
        ZLog(LOG_ERROR, "GRBASSV: Sub does not start correctly");
        return false;
    }
    if (pszSub[std::strlen(pszSub) - 1] == '\\') {
        ZLog(LOG_ERROR, "GRBASSV: Sub does not end correctly\nPut the backslash on");
        return false;
    }
    return true;
}

} // namespace

bool CheckRegistryRoot(const char* pszPath) {
    // Only the exact root spellings followed by a backslash pass; anything else raises a box.
    if (pszPath != nullptr && RootLength(pszPath) > 0) return true;
    WalertBox(MB_ICONEXCLAMATION, "GIKS:Bad initial key value:\n%s", pszPath ? pszPath : "");
    return false;
}

bool GetRegistryStringValue(const char* pszPath, std::string& szValue) {
    if (pszPath == nullptr) pszPath = "";
    size_t uLength = std::strlen(pszPath);
    // Over-long paths are refused before any file is touched.
    if (uLength >= static_cast<size_t>(REG_PATH_MAX)) {
        ZLog(LOG_ERROR, "GRSV: String too long (%d chars)", static_cast<int>(uLength));
        return false;
    }
    if (!CheckRegistryRoot(pszPath)) {
        ZLog(LOG_ERROR, "GRSV: Bad initial key:\n<%s>", pszPath);
        return false;
    }
    try {
        std::string szKey, szName;
        SplitPath(pszPath, szKey, szName);
        std::string szFile = GetRegistryFile();
        CRegStore store;
        // The store is read afresh on every call, so changes made by other processes are seen at
        // once.
        if (!LoadStore(szFile, store)) {
            // An unreadable file fails every read: one box for it, then traces.
            int iErr = errno;
            bool bFirst = false;
            {
                std::lock_guard<std::mutex> lock(g_PathMutex);
                // A box appears only for a file other than the one last reported. Repeated
                // failures of the same file are traced, and a later successful read does not
                // change this.
                bFirst = g_szUnreadableFile != szFile;
                g_szUnreadableFile = szFile;
            }
            // errno is restored because the work above may change it, and SystemErrorBox reports
            // errno.
            errno = iErr;
            if (bFirst)
                SystemErrorBox("RegQueryValueEx", "GRSV2:Error reading key:\n<%s>\nInKey:\n<%s>",
                               szName.c_str(), szKey.c_str());
            else
                ZLog(LOG_TRACE, "GRSV2:Error reading key:\n<%s>\nInKey:\n<%s>\n", szName.c_str(),
                     szKey.c_str());
            return false;
        }
        // A missing key fails without a trace; a key that exists but lacks the value is traced.
        if (!KeyExists(store, szKey)) return false;
        const CRegKey* pKey = FindKey(store, szKey);
        const CRegValue* pValue = pKey != nullptr ? FindValue(*pKey, szName) : nullptr;
        if (pValue == nullptr) {
            ZLog(LOG_TRACE, "GRSV1:Key does not exist:<%s>", pszPath);
            return false;
        }
        szValue = pValue->szData;
        return true;
    } catch (const std::bad_alloc&) {
        ZLog(LOG_ERROR, "GRSV:Out of memory:");
        return false;
    }
}

bool SetRegistryStringValue(const char* pszPath, const char* pszValue) {
    if (pszPath == nullptr) pszPath = "";
    if (pszValue == nullptr) pszValue = "";
    if (!CheckRegistryRoot(pszPath)) {
        ZLog(LOG_ERROR, "SRSV: Bad initial key:\n<%s>", pszPath);
        return false;
    }
    // Points just past the root's backslash.
    const char* pszSubKey = pszPath + RootLength(pszPath) + 1;
    enum { WRITTEN, CREATE_FAILED, SET_FAILED, NO_MEMORY } eResult = WRITTEN;
    int iErr = 0;
    try {
        std::string szKey, szName;
        SplitPath(pszPath, szKey, szName);
        std::string szFile = GetRegistryFile();
        // Always taken before the file lock, in the same order on every write.
        std::lock_guard<std::mutex> lock(g_WriteMutex);
        const std::string szFolder = FolderOf(szFile);
        CRegStore store;
        // The whole path is checked, so a line break in the key or in the name is refused.
        if (std::strpbrk(pszPath, "\r\n") != nullptr) {
            // A key or name with a line break cannot be stored in the file.
            eResult = CREATE_FAILED;
            iErr = EINVAL;
        } else if (szFolder != "." && szFolder != "/" && !MakeFolders(szFolder)) {
            eResult = CREATE_FAILED;
            iErr = errno;
        } else {
            // The lock spans reading, changing and replacing the store, so keys another process
            // writes in between are never lost.
            CFileLock fileLock(szFile + ".lock");
            // An unreadable store is left as it is rather than replaced by one key.
            if (!fileLock.Held() || !LoadStore(szFile, store)) {
                eResult = CREATE_FAILED;
                iErr = errno;
            } else {
                const CRegKey* pKey = FindKey(store, szKey);
                const CRegValue* pOld = pKey != nullptr ? FindValue(*pKey, szName) : nullptr;
                // An unchanged value is not rewritten, so the file is left untouched.
                if (pOld == nullptr || pOld->szData != pszValue) {
                    SetValue(store, szKey, szName, pszValue);
                    if (!ReplaceStore(szFile, store)) {
                        eResult = SET_FAILED;
                        iErr = errno;
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        eResult = NO_MEMORY;
    }
    // Boxes are shown with no lock held.
    switch (eResult) {
    case WRITTEN:
        return true;
    case CREATE_FAILED:
        // errno is restored so SystemErrorBox reports the error of the step that failed.
        errno = iErr;
        SystemErrorBox("SetRegistryStringValue", "RegCreateKeyEx failed, pszSubKey=%p",
                       static_cast<const void*>(pszSubKey));
        break;
    case SET_FAILED:
        errno = iErr;
        SystemErrorBox("SetRegistryStringValue", "RegSetValueEx failed");
        break;
    case NO_MEMORY:
        ZLog(LOG_ERROR, "SRSV:Out of memory:");
        break;
    }
    return false;
}

bool GetRegBaseAndSubStringValue(const char* pszBase, const char* pszSub, const char* pszDefault,
                                 std::string& szResult) {
    // The default is placed in szResult before anything is checked, so every outcome leaves a
    // usable value.
    szResult = pszDefault != nullptr ? pszDefault : "";
    if (!CheckSettingArgs(pszBase, pszSub, pszDefault)) return false;
    // The trailing backslash makes the sub the key and leaves the name empty. Base
    // "HKEY_CURRENT_USER\A\" and sub "Q" read the default value of "HKEY_CURRENT_USER\A\Q".
    std::string szPath = std::string(pszBase) + pszSub + "\\";
    std::string szValue;
    if (GetRegistryStringValue(szPath.c_str(), szValue)) szResult = szValue;
    // true means the arguments were good, not that a value was found; a missing value leaves the
    // default.
    return true;
}

bool GetRegBaseAndSubIntValue(const char* pszBase, const char* pszSub, int iDefault, int& iResult) {
    char szDefault[32];
    std::snprintf(szDefault, sizeof szDefault, "%d", iDefault);
    std::string szText;
    bool bOk = GetRegBaseAndSubStringValue(pszBase, pszSub, szDefault, szText);
    // With bad arguments, szText holds the default's digits, so iResult becomes iDefault. A stored
    // "abc" gives 0, and "12abc" gives 12.
    iResult = RegTextToInt(szText.c_str());
    return bOk;
}

bool GetRegBaseAndSubRealValue(const char* pszBase, const char* pszSub, double dDefault,
                               double& dResult) {
    std::string szDefault = RegRealToText(dDefault);
    std::string szText;
    bool bOk = GetRegBaseAndSubStringValue(pszBase, pszSub, szDefault.c_str(), szText);
    // With bad arguments, dDefault is used directly.
    dResult = bOk ? RegTextToReal(szText.c_str()) : dDefault;
    return bOk;
}

bool GetRegBaseAndSubBoolValue(const char* pszBase, const char* pszSub, bool bDefault,
                               bool& bResult) {
    std::string szText;
    bResult = bDefault;
    if (!GetRegBaseAndSubStringValue(pszBase, pszSub, bDefault ? "1" : "0", szText)) return false;
    // Any other stored text, spaces included, is logged as an error and leaves bDefault.
    if (szText == "1" || szText == "0") {
        bResult = szText == "1";
        return true;
    }
    ZLog(LOG_ERROR, "GRBASBV, expected 1 or 0, got:\n%s", szText.c_str());
    return false;
}

// The same argument rules as CheckSettingArgs, with the offending text in each message.
bool SetRegBaseAndSubStringValue(const char* pszBase, const char* pszSub, const char* pszValue) {
    if (pszBase == nullptr || pszSub == nullptr || pszValue == nullptr || pszSub[0] == '\0') {
        ZLog(LOG_ERROR, "SRBASV: Bad input params");
        return false;
    }
    size_t uBase = std::strlen(pszBase);
    if (uBase == 0 || pszBase[uBase - 1] != '\\') {
        ZLog(LOG_ERROR, "SRBASV: Base does not end correctly:\n%s", pszBase);
        return false;
    }
    if (pszSub[0] == '\\') {
        ZLog(LOG_ERROR, "SRBASV: Sub does not start correctly:\n%s", pszSub);
        return false;
    }
    if (pszSub[std::strlen(pszSub) - 1] == '\\') {
        ZLog(LOG_ERROR, "SRBASV: Sub does not end correctly:\n%s", pszSub);
        return false;
    }
    std::string szPath = std::string(pszBase) + pszSub + "\\";
    return SetRegistryStringValue(szPath.c_str(), pszValue);
}

bool SetRegBaseAndSubIntValue(const char* pszBase, const char* pszSub, int iValue) {
    char szText[32];
    std::snprintf(szText, sizeof szText, "%d", iValue);
    return SetRegBaseAndSubStringValue(pszBase, pszSub, szText);
}

bool SetRegBaseAndSubRealValue(const char* pszBase, const char* pszSub, double dValue) {
    return SetRegBaseAndSubStringValue(pszBase, pszSub, RegRealToText(dValue).c_str());
}

bool SetRegBaseAndSubBoolValue(const char* pszBase, const char* pszSub, bool bValue) {
    return SetRegBaseAndSubStringValue(pszBase, pszSub, bValue ? "1" : "0");
}

// Leading C spaces and one sign are skipped, digits are read up to the first other character, and
// the result is clamped. "-2147483648" reaches INT_MAX + 1 before the sign and ends as INT_MIN.
// "99999999999" ends as INT_MAX, and "" gives 0.
int RegTextToInt(const char* pszText) {
    if (pszText == nullptr) return 0;
    const char* p = pszText;
    while (IsCSpace(*p))
        ++p;
    bool bNegative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long long llValue = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        llValue = llValue * 10 + (*p - '0');
        // Capping at INT_MAX + 1 keeps llValue from overflowing however many digits follow.
        if (llValue > static_cast<long long>(INT_MAX) + 1)
            llValue = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative) llValue = -llValue;
    return static_cast<int>(std::clamp<long long>(llValue, INT_MIN, INT_MAX));
}

double RegTextToReal(const char* pszText) {
    return pszText == nullptr ? 0.0 : CAtof(pszText);
}

// Fixed notation with six decimals, padded on the left to at least 12 characters: 1.5 becomes four
// spaces then "1.500000". 400 bytes hold the widest double in this form, a sign, 309 integer
// digits, the point and six decimals. If to_chars fails, the text is 12 spaces.
std::string RegRealToText(double dValue) {
    char szDigits[400];
    auto result =
        std::to_chars(szDigits, szDigits + sizeof szDigits, dValue, std::chars_format::fixed, 6);
    std::string szText(szDigits, result.ec == std::errc() ? result.ptr : szDigits);
    if (szText.size() < 12) szText.insert(0, 12 - szText.size(), ' ');
    return szText;
}

std::string ZarfexHomeFolder() {
    std::string szHome = EnvFolder("ZARFEX_HOME");
    if (!szHome.empty()) return szHome;
    szHome = EnvFolder("HOME");
    if (!szHome.empty()) return szHome;
    struct passwd pw {};
    struct passwd* pResult = nullptr;
    // Reached only when ZARFEX_HOME and HOME are both unset or empty. With no password entry
    // either, the home is an empty string.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &pResult) == 0 &&
        pResult != nullptr && pw.pw_dir != nullptr)
        return pw.pw_dir;
    return std::string();
}

std::string UserBaseFolder(const char* pszXdgVariable, const char* pszUnderHome) {
    // ZARFEX_HOME also overrides the XDG variables, and a relative XDG value is ignored.
    // XDG_CONFIG_HOME=conf with HOME=/h gives "/h/.config".
    if (EnvFolder("ZARFEX_HOME").empty()) {
        std::string szBase = EnvFolder(pszXdgVariable);
        if (!szBase.empty() && szBase[0] == '/') return szBase;
    }
    return ZarfexHomeFolder() + "/" + pszUnderHome;
}

std::string ZarfexConfigFolder() {
    return UserBaseFolder("XDG_CONFIG_HOME", ".config") + "/zarfex";
}

std::string DefaultRegistryFile() {
    return ZarfexConfigFolder() + "/registry";
}

void SetRegistryFile(const std::string& szPath) {
    std::lock_guard<std::mutex> lock(g_PathMutex);
    g_szRegistryFile = szPath;
    // A newly set file gets its own first-failure box.
    g_szUnreadableFile.clear();
}

std::string GetRegistryFile() {
    {
        std::lock_guard<std::mutex> lock(g_PathMutex);
        if (!g_szRegistryFile.empty()) return g_szRegistryFile;
    }
    // Without a set path, the default is recomputed from the environment on every call.
    return DefaultRegistryFile();
}
