// zarfex-cli: the headless front end over the Zarfex libraries.
#include "CliUtil.h"
#include "app/Folders.h"
#include "base/LargeMemory.h"
#include "base/MessageBox.h"
#include "effects/Effects.h"
#include "engine/Textures.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* USAGE =
    "Usage: zarfex-cli COMMAND [OPTIONS] ARGS...\n"
    "\n"
    "Zarfex turns a photo into new pictures. Commands:\n"
    "  info FILE            print the size, depth and type of an image file\n"
    "  convert IN OUT       convert an image between BMP, TGA, JPG, PCX and PNG\n"
    "  list                 list the effects\n"
    "  preset               write an effect's default preset\n"
    "  render IN OUT        render an effect or a preset on an image\n"
    "  field IN OUT         write the force field of an image as a grey picture\n"
    "  background OUT       render a background (flat, gradients, ripples)\n"
    "  sheet IN -o SHEET    a contact sheet: one labelled thumbnail per effect\n"
    "  wizard IN -n N -o DIR      what F7 does, N times, with presets and a manifest\n"
    "  variations IN -p P -n N -o DIR  variations on a preset (F8)\n"
    "  replay IN --script S -o DIR     play the program's keys on an image\n"
    "  batch IN_DIR -o OUT_DIR         one effect, preset or wizard over a folder\n"
    "  plugin folder|status|install|remove   the GIMP plug-in and its exchange folder\n"
    "\n"
    "Run 'zarfex-cli COMMAND --help' for the options of a command.\n";

} // namespace

// Sets up message output, then dispatches on the first argument. The remaining arguments, without
// the program name and the command, go to the command.
int main(int argc, char** argv) {
    KeepFreedMemoryForReuse();
    // Static, so the sink handed over by pointer lives as long as the program.
    static CStderrSink sink;
    SetMessageSink(&sink);
    SetMessageCaption("Zarfex 13.00");
    // With no command, the usage goes to stderr with the usage status. Asking for help prints it
    // to stdout with success instead.
    if (argc < 2) return std::fputs(USAGE, stderr), cli::EXIT_USAGE;
    const std::string szCommand = argv[1];
    std::vector<std::string> vArgs(argv + 2, argv + argc);
    if (szCommand == "-h" || szCommand == "--help" || szCommand == "help")
        return std::fputs(USAGE, stdout), EXIT_SUCCESS;
    // These three commands are dispatched before the effects are installed and the textures folder
    // is set.
    if (szCommand == "info") return cli::RunInfo(vArgs);
    if (szCommand == "convert") return cli::RunConvert(vArgs);
    if (szCommand == "plugin") return cli::RunPlugin(vArgs);
    // Every command from here on runs with the effects installed.
    InstallEffects();
    // Textures come from the read-only data folder; nothing per-user is
    // created by the command-line tool.
    SetTexturesFolder(FindMainFolder() + "/ReadOnlyData/Textures");
    // The commands that render share one option for the threads they use.
    for (const char* psz : {"render", "sheet", "wizard", "variations", "batch"})
        if (szCommand == psz && !cli::TakeThreadsOption(vArgs)) return cli::EXIT_USAGE;
    // --threads has been removed above only for the five rendering commands. For list, preset,
    // field, background and replay it stays in vArgs for the command itself to handle.
    if (szCommand == "list") return cli::RunList(vArgs);
    if (szCommand == "preset") return cli::RunPreset(vArgs);
    if (szCommand == "render") return cli::RunRender(vArgs);
    if (szCommand == "field") return cli::RunField(vArgs);
    if (szCommand == "background") return cli::RunBackground(vArgs);
    if (szCommand == "sheet") return cli::RunSheet(vArgs);
    if (szCommand == "wizard") return cli::RunWizard(vArgs);
    if (szCommand == "variations") return cli::RunVariations(vArgs);
    if (szCommand == "replay") return cli::RunReplay(vArgs);
    if (szCommand == "batch") return cli::RunBatch(vArgs);
    // An unknown command prints its name followed by the whole usage to stderr.
    std::fprintf(stderr, "zarfex-cli: unknown command '%s'\n\n%s", szCommand.c_str(), USAGE);
    return cli::EXIT_USAGE;
}
