// The application's persistent settings: read once at start with their defaults
// and corrections, changed in memory during the run, written once at normal exit.
// Also the recent-files list, the main-window placement rules and the start-up and
// exit steps that need no window.
#pragma once

#include "app/Folders.h"
#include "base/WinTypes.h"

#include <functional>
#include <string>

// Every setting is the default value of its own subkey below this key.
constexpr char ZARF_SETTINGS_ROOT[] = "HKEY_CURRENT_USER\\Software\\Koblin Software\\Zarf13\\";

constexpr int MRU_COUNT = 4;
constexpr int WINDOW_STATE_NORMAL = 1;
constexpr int WINDOW_STATE_MAXIMISED = 3;

struct CWindowRect {
    int iLeft = 20;
    int iTop = 20;
    int iRight = 700;
    int iBottom = 600;
    int iState = WINDOW_STATE_NORMAL; // 1 normal, 3 maximised
};

struct CAppSettings {
    std::string szMainDir;          // MAIN_DIR
    std::string szBmpDir;           // BMP_DIR
    std::string szVectorDir;        // VECTOR_DIR
    int iReadExt = 2;               // READEXT, 0..5
    int iSaveExt = 2;               // SAVEEXT, 0..8
    int iVectorExt = 0;             // VECTOREXT, 0 PS, 1 EPS, 2 SVG
    int iAALevel = 2;               // AALEVEL, 1..2
    int iPrefFilter = 0;            // PREF_FILTER
    int iJpgQuality = 90;           // JPGQUALITY
    int iThreads = 0;               // THREADS, render threads 1..64, 0 one per core
    double dBorderPercent = 0.0;    // BORDER_PERCENT
    COLORREF colBorder = 0xFFFFFF;  // BORDER_COLOR
    double dVecBorderPercent = 0.0; // VECBORDER_PERCENT
    int iTipCount = 0;              // TIP_COUNT
    bool bWizOn = true;             // WIZON
    bool bAskResize = true;         // ASKRESIZE
    bool bPluginsInstalled = false; // PLUGINSINSTALLED
    bool bLoggingOn = false;        // LOGGINGON
    std::string aszMRU[MRU_COUNT];  // MRU1..MRU4, newest first
    CWindowRect window;             // MW_LEFT, MW_TOP, MW_RIGHT, MW_BOTTOM, MW_STATE

    // The default anti-alias level for new documents, kept to 1..2.
    void SetAALevel(int iLevel);
};

// Answers whether a number is the type of a built effect.
using EffectTypeCheck = std::function<bool(int)>;

// Reads every setting with its default and correction. The image and vector folders
// default to szDocumentsDir; a preferred effect that is not a valid type (by
// isValidEffectType; none given accepts any) becomes iDefaultEffectType. Recent
// files that are empty or whose file is gone are dropped and the rest move up.
void ReadSettings(CAppSettings& settings, const std::string& szDocumentsDir,
                  const EffectTypeCheck& isValidEffectType, int iDefaultEffectType);
// Writes every setting under its own name (and STARTUP_TIPS as 1). A value whose
// stored text is already equal is not written. False when any write failed.
bool WriteSettings(const CAppSettings& settings);

// Puts a readable, non-empty path not yet in the list (compared without regard to
// case) at the front, dropping the fourth. False when the list is unchanged.
bool AddToMRUList(CAppSettings& settings, const char* pszPath);
// Entry i (0..3) chosen from the menu: true with the path to open as a new document.
// Short entries (3 characters or fewer) do nothing; a file that is gone gives
// "This file has been deleted or moved".
bool OpenMRUEntry(const CAppSettings& settings, int i, std::string& szPath);
// The menu command of entry i has something to open.
bool IsMRUEntryUsed(const CAppSettings& settings, int i);

// Where the main window starts: the stored rectangle in the normal state, then
// maximised when the stored state says so.
void GetStartWindowPlacement(const CAppSettings& settings, RECT& rcNormal, bool& bMaximise);

enum class EWindowShow { Normal, Maximised, Other };
enum class EPlacementReport { Ok, NoMainWindow, CannotReport };
// Stores the main window's placement when it closes: maximised keeps the stored
// rectangle and stores state 3, normal stores the rectangle and state 1, any other
// state stores the rectangle and state 1. Without a placement, an error and false.
bool StoreWindowPlacement(CAppSettings& settings, EPlacementReport eReport,
                          const RECT& rcNormal = RECT{}, EWindowShow eShow = EWindowShow::Normal);

struct CStartOptions {
    EffectTypeCheck isValidEffectType;
    int iDefaultEffectType = 0;
    const char* pszVersion = "Zarfex V13 PRO";
    // The plug-in back end: the temporary folder keeps its files (the exchange
    // files are there), and the data folder a normal start recorded is a fallback.
    bool bPluginMode = false;
    // Called once the folders are set up and the temporary folder is cleared: the
    // document layer points its image cache at the temporary folder and sets its size.
    // A temporary folder that could not be made is passed as an empty path.
    std::function<void(const CFolders&)> afterFolders;
};

// The start-up steps that need no window: read the settings, set up the folders,
// start the log when logging is on, delete the "*.TMP" files of the temporary
// folder, then the caller's hook. False when no usable temporary folder exists.
bool StartApplication(CAppSettings& settings, CFolders& folders, const CStartOptions& options);
// At a normal exit, write the settings and delete the "*.TMP" files of the
// temporary folder; then trace the exit.
void ExitApplication(const CAppSettings& settings, const CFolders& folders, bool bNormalExit);
