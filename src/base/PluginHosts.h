// The paint programs Zarfex installs its plug-in module into, and the removal of
// installed copies. Kept here, below everything, because the remover program
// links nothing else and must look in the same folders the installer fills.
#pragma once

#include <functional>
#include <string>

// The module's file name, and the sub-folder of a plug-ins folder it goes in
// (GIMP 2.10 loads a plug-in from a sub-folder of the same name).
constexpr const char* PLUGIN_MODULE_NAME = "zarfex-gimp";
// Beside the module: one line naming the folder of the installing programs.
constexpr const char* PLUGIN_PATH_FILE = "zarfex-gimp.path";

struct CPluginHost {
    const char* pszName;      // as messages name it
    const char* pszProgram;   // counts as installed when on PATH (nullptr: none)
    const char* pszFlatpakId; // counts as installed when flatpak knows it (nullptr: none)
};

int PluginHostCount();
const CPluginHost& PluginHost(int iRow);
// The host's configuration folder: GIMP's own folder, whose existence shows
// the host has run. $XDG_CONFIG_HOME is honoured as for the program's own
// folders, and ZARFEX_HOME replaces the home.
std::string PluginHostConfigFolder(int iRow);
// Its plug-ins folder (inside the configuration folder).
std::string PluginHostPluginFolder(int iRow);

// Deletes every file named like the module or its path file (without regard to
// case) under the folder, sub-folders included; names starting with "." and
// links to folders are never entered, folders stay. pfnRemoving is told
// (name, folder) before each deletion; a deletion that fails is not reported.
// Returns how many files went.
int RemovePluginCopies(
    const std::string& szFolder,
    const std::function<void(const std::string&, const std::string&)>& pfnRemoving = {});
