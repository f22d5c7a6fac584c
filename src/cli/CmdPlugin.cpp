// zarfex-cli plugin: the paint-program plug-in from the command line. The
// plug-in module asks "plugin folder" where to put its exchange files, so the
// answer is exactly the folder the program itself uses.
#include "CliUtil.h"
#include "app/Folders.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace cli {

namespace {

constexpr const char* PLUGIN_USAGE =
    "Usage: zarfex-cli plugin folder\n"
    "\n"
    "  folder    create (when missing) and print the folder where the plug-in\n"
    "            and the program exchange OLD.TGA and NEW.TGA\n";

int RunFolder() {
    CFolders& folders = TheFolders();
    if (!SetUpFolders(folders) || !FolderExists(folders.szTempDir))
        return Fail("cannot create the exchange folder " + folders.szTempDir);
    std::printf("%s\n", folders.szTempDir.c_str());
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

int RunPlugin(const std::vector<std::string>& vArgs) {
    if (WantsHelp(vArgs)) return std::fputs(PLUGIN_USAGE, stdout), EXIT_SUCCESS;
    if (vArgs.empty()) return std::fputs(PLUGIN_USAGE, stderr), EXIT_USAGE;
    const std::string& szWhat = vArgs[0];
    if (szWhat == "folder" && vArgs.size() == 1) return RunFolder();
    std::fputs(PLUGIN_USAGE, stderr);
    return EXIT_USAGE;
}

} // namespace cli
