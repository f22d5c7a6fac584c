// The program's folders: per-user data (with Temp/ and Presets/), documents and
// configuration under the user's home (or $ZARFEX_HOME, which replaces it for all of
// them), and the read-only data that ships with the program.
#pragma once

#include <string>

struct CFolders {
    std::string szMainDir;      // data folder of the installation (or the build tree)
    std::string szReadOnlyDir;  // main + "/ReadOnlyData"
    std::string szTexturesDir;  // read-only + "/Textures"
    std::string szUserDir;      // $XDG_DATA_HOME/zarfex, or the fallback in the temp dir
    std::string szTempDir;      // user + "/Temp" (mode 0700): cache, log, exchange files
    std::string szPresetsDir;   // user + "/Presets"
    std::string szDocumentsDir; // XDG documents folder, else the home
    std::string szConfigDir;    // holds the registry file
};

// Finds and creates the folders. Missing read-only data is reported and start-up
// goes on; false only when no usable temporary folder could be made. When the
// data folder found from the program's location holds no read-only data but
// szStoredMainDir (the one a normal start recorded) does, that one is used.
bool SetUpFolders(CFolders& folders, const std::string& szStoredMainDir = {});

// The process-wide folders, filled by the program's start-up.
CFolders& TheFolders();

// $ZARFEX_DATA_DIR, else the executable's folder when it holds ReadOnlyData (the
// build tree), else <exe dir>/../share/zarfex.
std::string FindMainFolder();
// The user's documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs when it names a
// folder that exists, else the home.
std::string FindDocumentsFolder();
// $XDG_DATA_HOME/zarfex (ignored under ZARFEX_HOME), else <home>/.local/share/zarfex.
std::string DefaultUserFolder();

// True when the path names a directory (a trailing slash is allowed).
bool FolderExists(const std::string& szFolder);

// Deletes the regular files of the folder whose names match the glob pattern without
// regard to case ("*.TMP" matches "a.tmp"), except names beginning with a dot. Never
// recurses and never follows links. Refuses folders of 3 characters or fewer. False
// after a message.
bool DelDirContents(const char* pszFolder, const char* pszPattern);
