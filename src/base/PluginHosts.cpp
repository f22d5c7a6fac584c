// The host table and the removal of the module's copies.
#include "base/PluginHosts.h"

#include "base/FileUtil.h"
#include "base/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// GIMP 2.10 as Debian ships it, then as Flathub ships it.
const CPluginHost s_aHosts[] = {
    {"GIMP 2.10", "gimp-2.10", nullptr},
    {"GIMP 2.10 (Flatpak)", nullptr, "org.gimp.GIMP"},
};

bool IsModuleFile(const char* pszName) {
    return strcasecmp(pszName, PLUGIN_MODULE_NAME) == 0 ||
           strcasecmp(pszName, PLUGIN_PATH_FILE) == 0;
}

int RemoveUnder(const std::string& szFolder,
                const std::function<void(const std::string&, const std::string&)>& pfnRemoving,
                int iDepth) {
    // Plug-ins folders are shallow; a loop of bind mounts must still end.
    if (iDepth > 16) return 0;
    DIR* pDir = ::opendir(szFolder.c_str());
    if (pDir == nullptr) return 0;
    const int dirFd = ::dirfd(pDir);
    int nRemoved = 0;
    while (struct dirent* pEntry = ::readdir(pDir)) {
        const char* pszName = pEntry->d_name;
        if (pszName[0] == '.') continue;
        struct stat st {};
        if (::fstatat(dirFd, pszName, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const std::string szPath = szFolder + "/" + pszName;
        if (S_ISDIR(st.st_mode)) {
            nRemoved += RemoveUnder(szPath, pfnRemoving, iDepth + 1);
        } else if (IsModuleFile(pszName)) {
            if (pfnRemoving) pfnRemoving(pszName, szFolder);
            if (::unlinkat(dirFd, pszName, 0) == 0) ++nRemoved;
        }
    }
    ::closedir(pDir);
    return nRemoved;
}

} // namespace

int PluginHostCount() {
    return static_cast<int>(sizeof s_aHosts / sizeof s_aHosts[0]);
}

const CPluginHost& PluginHost(int iRow) {
    return s_aHosts[iRow];
}

std::string PluginHostConfigFolder(int iRow) {
    if (iRow == 0) return UserBaseFolder("XDG_CONFIG_HOME", ".config") + "/GIMP/2.10";
    // A Flatpak keeps its configuration in its own sandbox folder whatever the
    // user's XDG variables say.
    return ZarfexHomeFolder() + "/.var/app/" + s_aHosts[iRow].pszFlatpakId + "/config/GIMP/2.10";
}

std::string PluginHostPluginFolder(int iRow) {
    return PluginHostConfigFolder(iRow) + "/plug-ins";
}

int RemovePluginCopies(
    const std::string& szFolder,
    const std::function<void(const std::string&, const std::string&)>& pfnRemoving) {
    if (szFolder.empty()) return 0;
    return RemoveUnder(StripTrailingSlashes(szFolder), pfnRemoving, 0);
}
