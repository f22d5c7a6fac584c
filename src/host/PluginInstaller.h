// Installing the plug-in module into the paint programs' plug-in folders: the
// offer at first start and in the PRO menu, and its command-line twin. Every
// question and message goes through the message sink in force.
#pragma once

#include <string>

struct CAppSettings;

// Where the module comes from and what its path file names.
struct CPluginSource {
    std::string szModule;     // the module file to copy
    std::string szProgramDir; // the folder of zarfex and zarfex-cli
};

// $ZARFEX_PLUGIN_MODULE when set; else the module beside the running program
// (the build tree) or in <exe dir>/../lib/zarfex. When none exists the module
// names the place it was expected.
CPluginSource FindPluginSource();

// What is known of one host row.
struct CPluginHostStatus {
    bool bHostFound = false;       // its configuration folder or its program exists
    bool bModuleInstalled = false; // the module is in place and may run
    std::string szTarget;          // <plug-ins>/zarfex-gimp/
    std::string szPathFileText;    // the path file's line, when there is one
};

// A host counts as installed when its configuration folder exists or its
// program can be found (on PATH, or known to flatpak).
bool IsPluginHostInstalled(int iRow);
CPluginHostStatus PluginHostStatus(int iRow);

// One host: asks, then copies the module into its folder. True when copied.
bool InstallPluginForHost(int iRow, const CPluginSource& source);
// Every host; reports the count (or that none took it). Returns the count.
int InstallPluginForAllHosts(const CPluginSource& source);
// "Install as plugin...": asks first, installs when told to, and marks the
// offer as made (PLUGINSINSTALLED) whatever the answer.
void OfferPluginInstall(CAppSettings& settings, const CPluginSource& source);
