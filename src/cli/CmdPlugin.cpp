// zarfex-cli plugin: the paint-program plug-in from the command line. The
// plug-in module asks "plugin folder" where to put its exchange files, so the
// answer is exactly the folder the program itself uses. install, remove and
// status do what the program's PRO menu and unzarf do, without a window.
#include "CliUtil.h"
#include "app/Folders.h"
#include "base/MessageBox.h"
#include "base/PluginHosts.h"
#include "host/PluginInstaller.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

// Printed on stdout for help, and on stderr for any word count or word the command does not take.
constexpr const char* PLUGIN_USAGE =
    "Usage: zarfex-cli plugin folder\n"
    "       zarfex-cli plugin status\n"
    "       zarfex-cli plugin install [--yes]\n"
    "       zarfex-cli plugin remove\n"
    "\n"
    "  folder    create (when missing) and print the folder where the plug-in\n"
    "            and the program exchange OLD.TGA and NEW.TGA\n"
    "  status    for each paint program Zarfex knows (GIMP 2.10, GIMP 2.10 from\n"
    "            Flatpak): whether it was found and whether the plug-in is in place\n"
    "  install   copy the plug-in module into each paint program found, asking\n"
    "            first for each one (on the terminal; --yes answers yes)\n"
    "  remove    delete every installed copy of the plug-in module\n"
    "\n"
    "ZARFEX_PLUGIN_MODULE names the module file to install instead of the one\n"
    "beside the program.\n";

// Sets up the folders, then checks the exchange folder really exists before printing it.
int RunFolder() {
    CFolders& folders = TheFolders();
    if (!SetUpFolders(folders) || !FolderExists(folders.szTempDir))
        return Fail("cannot create the exchange folder " + folders.szTempDir);
    std::printf("%s\n", folders.szTempDir.c_str());
    // The flush result is the exit status, so a path that could not reach stdout counts as a
    // failure.
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

// Messages go to stderr; questions are asked on the terminal, or answered yes
// when the user said so beforehand.
class CPluginSink : public IMessageSink {
public:
    explicit CPluginSink(bool bYes) : m_bYes(bYes) {}
    // Every message goes to stderr. Ok boxes return without asking, and with --yes each question
    // is answered IDYES. Otherwise a line is read: 'y' or 'Y' gives yes, 'c' or 'C' gives cancel
    // only on a yes/no/cancel box, end of input gives cancel, and anything else, an empty line
    // included, gives no.
    int ShowBox(const CBoxRequest& box) override {
        std::fprintf(stderr, "%s\n", box.szText.c_str());
        if (box.eButtons == EBoxButtons::Ok) return IDOK;
        if (m_bYes) {
            std::fputs("[yes]\n", stderr);
            return IDYES;
        }
        std::fputs(box.eButtons == EBoxButtons::YesNo ? "[y/N] " : "[y/N/c] ", stderr);
        std::fflush(stderr);
        char szLine[64];
        if (!std::fgets(szLine, sizeof szLine, stdin)) return IDCANCEL;
        if (szLine[0] == 'y' || szLine[0] == 'Y') return IDYES;
        if (box.eButtons == EBoxButtons::YesNoCancel && (szLine[0] == 'c' || szLine[0] == 'C'))
            return IDCANCEL;
        return IDNO;
    }

private:
    // Set once at construction and never changed, so a given sink either always asks or always
    // answers yes.
    bool m_bYes;
};

// Prints the module path, marked missing when it cannot be read. Then it prints one block per
// known host with the target folder and, when there is one, the programs line. Always exits with
// success.
int RunStatus() {
    const CPluginSource source = FindPluginSource();
    std::printf("module: %s%s\n", source.szModule.c_str(),
                ::access(source.szModule.c_str(), R_OK) == 0 ? "" : " (missing)");
    for (int iRow = 0; iRow < PluginHostCount(); ++iRow) {
        const CPluginHostStatus status = PluginHostStatus(iRow);
        std::printf("%s: %s, %s\n  %s\n", PluginHost(iRow).pszName,
                    status.bHostFound ? "found" : "not found",
                    status.bModuleInstalled ? "plug-in installed" : "plug-in not installed",
                    status.szTarget.c_str());
        if (!status.szPathFileText.empty())
            std::printf("  programs: %s\n", status.szPathFileText.c_str());
    }
    return EXIT_SUCCESS;
}

// Without --yes each host needs an answer from the terminal, so a stdin that is not one is refused
// before anything is installed.
int RunInstall(bool bYes) {
    if (!bYes && !::isatty(STDIN_FILENO))
        return Fail("plugin install asks before it installs for each paint program; no terminal "
                    "is there to answer, so give --yes to install without asking");
    CPluginSink sink(bYes);
    SetMessageSink(&sink);
    // The sink is current only while the install runs. Success needs at least one installed copy.
    const int nInstalled = InstallPluginForAllHosts(FindPluginSource());
    SetMessageSink(nullptr);
    return nInstalled > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

// Counts the copies removed across all hosts, and the callback prints each one. Finding nothing is
// reported but is still a success.
int RunRemove() {
    int nRemoved = 0;
    for (int iRow = 0; iRow < PluginHostCount(); ++iRow)
        nRemoved += RemovePluginCopies(
            PluginHostPluginFolder(iRow), [](const std::string& szName, const std::string& szIn) {
                std::printf("Removing %s from %s\n", szName.c_str(), szIn.c_str());
            });
    if (nRemoved == 0) std::printf("No installed copy of the plug-in was found.\n");
    return EXIT_SUCCESS;
}

} // namespace

int RunPlugin(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(PLUGIN_USAGE, stdout), EXIT_SUCCESS;
    std::vector<std::string> vWords;
    bool bYes = false;
    // --yes may stand anywhere; every other argument is a word, and exactly one word is required.
    for (const std::string& s : vArgs) {
        if (s == "-y" || s == "--yes")
            bYes = true;
        else
            vWords.push_back(s);
    }
    if (vWords.size() != 1) return std::fputs(PLUGIN_USAGE, stderr), EXIT_USAGE;
    const std::string& szWhat = vWords[0];
    // --yes is only taken with install; with any other word it is a usage error.
    if (bYes && szWhat != "install") return std::fputs(PLUGIN_USAGE, stderr), EXIT_USAGE;
    if (szWhat == "folder") return RunFolder();
    if (szWhat == "status") return RunStatus();
    if (szWhat == "install") return RunInstall(bYes);
    if (szWhat == "remove") return RunRemove();
    std::fputs(PLUGIN_USAGE, stderr);
    return EXIT_USAGE;
}

} // namespace cli
