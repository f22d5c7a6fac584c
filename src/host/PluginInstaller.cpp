// The plug-in installer: the host table's folders, asked one by one.
#include "host/PluginInstaller.h"

#include "app/Folders.h"
#include "app/Settings.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/PluginHosts.h"
#include "host/HostFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string ExecutableFolder() {
    char szExe[4096];
    // readlink writes no terminating NUL, so one byte is kept free for it; a failed or empty read
    // falls back to ".".
    const ssize_t n = ::readlink("/proc/self/exe", szExe, sizeof szExe - 1);
    if (n <= 0) return ".";
    szExe[n] = '\0';
    return FolderOf(szExe);
}

bool IsRegularFile(const std::string& szPath) {
    struct stat st {};
    return ::stat(szPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A program of that name in a folder of $PATH that we may run.
bool IsOnPath(const char* pszProgram) {
    const char* pszPath = std::getenv("PATH");
    if (pszPath == nullptr) return false;
    const std::string szPath = pszPath;
    // An empty PATH entry (leading, trailing or "::") stands for the current folder. For
    // "/usr/bin::/bin" (size 14): n=0 gives nEnd=8 and "/usr/bin"; n=9 gives nEnd=9 and "."; n=10
    // finds no colon, so nEnd=14 and "/bin"; then n=15 ends the loop.
    for (std::size_t n = 0, nEnd; n <= szPath.size(); n = nEnd + 1) {
        nEnd = std::min(szPath.find(':', n), szPath.size());
        const std::string szDir = nEnd > n ? szPath.substr(n, nEnd - n) : std::string(".");
        const std::string szFile = szDir + "/" + pszProgram;
        if (IsRegularFile(szFile) && ::access(szFile.c_str(), X_OK) == 0) return true;
    }
    return false;
}

// "flatpak info ID" succeeds: the application is installed for someone.
bool IsFlatpakInstalled(const char* pszId) {
    // Checked first, so no process is started when flatpak cannot be found.
    if (!IsOnPath("flatpak")) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // All three standard streams go to /dev/null, so the tool's output does not mix with ours and
    // it cannot wait for input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawnp takes non-const char* arguments, so writable copies are made here.
    char szFlatpak[] = "flatpak";
    char szInfo[] = "info";
    std::string szId = pszId;
    char* argv[] = {szFlatpak, szInfo, szId.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "flatpak", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int iStatus = 0;
    // waitpid is retried only when a signal interrupted it.
    while (::waitpid(pid, &iStatus, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

// The folder and its parents (0755, as a user's configuration folders are).
bool MakeFolders(const std::string& szFolder) {
    std::error_code ec;
    std::filesystem::create_directories(szFolder, ec);
    // Success is judged by the folder existing afterwards, with ec ignored, so a folder that was
    // already there counts as made.
    return FolderExists(szFolder);
}

bool WriteTextFile(const std::string& szPath, const std::string& szText) {
    CAtomicFile file(szPath);
    // Commit is reached only when Open and Write both succeeded.
    return file.Open() && file.Write(szText.data(), szText.size()) && file.Commit();
}

std::string TargetFolder(int iRow) {
    return PluginHostPluginFolder(iRow) + "/" + PLUGIN_MODULE_NAME + "/";
}

} // namespace

CPluginSource FindPluginSource() {
    CPluginSource source;
    source.szProgramDir = ExecutableFolder();
    // A set, non-empty variable wins without any check that the file exists; an empty value counts
    // as unset.
    if (const char* pszModule = std::getenv("ZARFEX_PLUGIN_MODULE"); pszModule && *pszModule) {
        source.szModule = pszModule;
        return source;
    }
    const std::string szBeside = source.szProgramDir + "/" + PLUGIN_MODULE_NAME;
    const std::string szInstalled =
        FolderOf(source.szProgramDir) + "/lib/zarfex/" + PLUGIN_MODULE_NAME;
    // A build tree holds its data beside the programs; an installed program
    // keeps the module under lib.
    const bool bBuildTree = FolderExists(source.szProgramDir + "/ReadOnlyData");
    // The module beside the program wins when it exists. In a build tree it also wins when the
    // installed one is missing, so that case reports the beside path. Otherwise the installed path
    // is used, existing or not.
    if (IsRegularFile(szBeside) || (bBuildTree && !IsRegularFile(szInstalled)))
        source.szModule = szBeside;
    else
        source.szModule = szInstalled;
    return source;
}

bool IsPluginHostInstalled(int iRow) {
    const CPluginHost& host = PluginHost(iRow);
    // Cheapest checks first; spawning flatpak is left for last.
    if (FolderExists(PluginHostConfigFolder(iRow))) return true;
    if (host.pszProgram && IsOnPath(host.pszProgram)) return true;
    return host.pszFlatpakId && IsFlatpakInstalled(host.pszFlatpakId);
}

CPluginHostStatus PluginHostStatus(int iRow) {
    CPluginHostStatus status;
    status.bHostFound = IsPluginHostInstalled(iRow);
    status.szTarget = TargetFolder(iRow);
    const std::string szModule = status.szTarget + PLUGIN_MODULE_NAME;
    // Counted as installed only when it is a regular file we may execute.
    status.bModuleInstalled = IsRegularFile(szModule) && ::access(szModule.c_str(), X_OK) == 0;
    std::ifstream in(status.szTarget + PLUGIN_PATH_FILE);
    // Only the first line is read; a missing path file leaves the text empty.
    std::getline(in, status.szPathFileText);
    return status;
}

bool InstallPluginForHost(int iRow, const CPluginSource& source) {
    const char* pszHost = PluginHost(iRow).pszName;
    ZLog(LOG_TRACE, "\n\n\n**************************\nInstall plugin for %s\n", pszHost);
    if (!IsPluginHostInstalled(iRow)) {
        ZLog(LOG_TRACE, "%s not found, plugin not installed\n", pszHost);
        return false;
    }
    // szTarget lies inside szPlugins.
    const std::string szPlugins = PluginHostPluginFolder(iRow);
    const std::string szTarget = TargetFolder(iRow);
    ZLog(LOG_TRACE, "Will ask if plugins to go here:\n  %s", szTarget.c_str());
    // Asked before anything is made: a "No" leaves GIMP's folders as they were
    // (a configuration folder made early would stop GIMP's own first-run setup).
    if (Question("Install Zarfex as a plugin here?\n%s", szTarget.c_str()) != IDYES) {
        ZLog(LOG_TRACE, "User said no\n");
        return false;
    }
    ZLog(LOG_TRACE, "User said yes\n");
    // The folders are made one at a time, so the message can name the one that failed.
    for (const std::string& szFolder : {szPlugins, szTarget}) {
        if (!MakeFolders(szFolder)) {
            ZLog(LOG_ERROR,
                 "Could not make plug-in folder for %s.\nFailed while trying to make:\n  %s",
                 pszHost, szFolder.c_str());
            return false;
        }
    }
    const std::string szFile = szTarget + PLUGIN_MODULE_NAME;
    ZLog(LOG_TRACE, "Copying:\n  From :%s\n  To   :%s", source.szModule.c_str(), szFile.c_str());
    // Copied under a temporary name and renamed into place, so a copy cut
    // short never stands where GIMP would run it.
    if (!CopyFileWhole(source.szModule, szFile, 0755) ||
        !WriteTextFile(szTarget + PLUGIN_PATH_FILE, source.szProgramDir + "\n")) {
        ZLog(LOG_ERROR, "Could not copy plugin file for %s\ninto folder:\n  %s", pszHost,
             szTarget.c_str());
        return false;
    }
    return true;
}

int InstallPluginForAllHosts(const CPluginSource& source) {
    // Checked once before the loop, so a missing module gives one error instead of a failure for
    // every host.
    if (!IsRegularFile(source.szModule)) {
        ZLog(LOG_ERROR, "Error installing plugin version.\nCannot find %s",
             source.szModule.c_str());
        return 0;
    }
    int nInstalled = 0;
    // Every row is offered in turn; a "No" or a failure for one host does not stop the rest.
    for (int iRow = 0; iRow < PluginHostCount(); ++iRow)
        if (InstallPluginForHost(iRow, source)) ++nInstalled;
    if (nInstalled > 0)
        ZLog(LOG_ERROR, "Installed Zarfex as a plugin for %d paint programs.", nInstalled);
    else
        ZLog(LOG_ERROR, "Could not install Zarfex as a plugin\nMaybe you do not have GIMP\nor "
                        "other compatible paint programs installed on your computer.");
    return nInstalled;
}

void OfferPluginInstall(CAppSettings& settings, const CPluginSource& source) {
    const int iAnswer = Question(
        "This command will search for programs which can use\nZarfex as a plugin and install "
        "the plugin for them\n\n(If you are expert you can do the installation manually,\nsee "
        "the help for details.)\n\nInstall automatically now?");
    if (iAnswer == IDYES)
        InstallPluginForAllHosts(source);
    else
        Message("You can install Zarfex PRO as a plugin at any time by\nusing the 'Install as "
                "plugin...' item in the PRO menu");
    // Set even when the install failed or found no host, since the count returned by
    // InstallPluginForAllHosts is not looked at.
    settings.bPluginsInstalled = true;
}
