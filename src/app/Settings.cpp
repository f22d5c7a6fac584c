// Persistent settings, recent files, window placement and the start and exit steps.
#include "app/Settings.h"

#include "base/Log.h"
#include "base/MessageBox.h"
#include "base/Registry.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <strings.h>

namespace {

// The smallest stored width and height accepted for the main window.
constexpr int MIN_WINDOW_SIDE = 200;

// A file one can open: it exists and is not a folder.
bool FileIsThere(const std::string& szPath) {
    std::error_code ec;
    // status follows links, so a link to an existing file counts as present.
    const auto st = std::filesystem::status(szPath, ec);
    return !szPath.empty() && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

std::string MruName(int i) {
    char szName[16];
    // Slot i is stored under "MRU" and i+1, so slot 0 is "MRU1".
    std::snprintf(szName, sizeof szName, "MRU%d", i + 1);
    return szName;
}

int ReadInt(const char* pszName, int iDefault) {
    // The variable starts at the default, so it keeps that value unless the registry call writes
    // it.
    int iValue = iDefault;
    GetRegBaseAndSubIntValue(ZARF_SETTINGS_ROOT, pszName, iDefault, iValue);
    return iValue;
}

double ReadReal(const char* pszName, double dDefault) {
    double dValue = dDefault;
    GetRegBaseAndSubRealValue(ZARF_SETTINGS_ROOT, pszName, dDefault, dValue);
    return dValue;
}

bool ReadBool(const char* pszName, bool bDefault) {
    bool bValue = bDefault;
    GetRegBaseAndSubBoolValue(ZARF_SETTINGS_ROOT, pszName, bDefault, bValue);
    return bValue;
}

std::string ReadText(const char* pszName, const std::string& szDefault) {
    std::string szValue;
    GetRegBaseAndSubStringValue(ZARF_SETTINGS_ROOT, pszName, szDefault.c_str(), szValue);
    return szValue;
}

} // namespace

void CAppSettings::SetAALevel(int iLevel) {
    // Only levels 1 and 2 exist: 0 becomes 1 and 4 becomes 2.
    iAALevel = std::clamp(iLevel, 1, 2);
}

void ReadSettings(CAppSettings& s, const std::string& szDocumentsDir,
                  const EffectTypeCheck& isValidEffectType, int iDefaultEffectType) {
    // An empty default means no folder was recorded. StartApplication passes this value on only in
    // plug-in mode.
    s.szMainDir = ReadText("MAIN_DIR", "");
    s.szBmpDir = ReadText("BMP_DIR", szDocumentsDir);
    s.szVectorDir = ReadText("VECTOR_DIR", szDocumentsDir);

    s.iReadExt = ReadInt("READEXT", 2);
    // An out-of-range value becomes 0 rather than the default 2; a stored 7 reads as 0.
    if (s.iReadExt < 0 || s.iReadExt > 5) s.iReadExt = 0;
    s.iSaveExt = ReadInt("SAVEEXT", 2);
    // 0..4 the classic formats, 5..8 WebP, TIFF, AVIF and HEIF.
    if (s.iSaveExt < 0 || s.iSaveExt > 8) s.iSaveExt = 0;
    // Unlike the read and save formats, the vector format is clamped, so a stored 3 reads as 2.
    s.iVectorExt = std::clamp(ReadInt("VECTOREXT", 0), 0, 2);
    s.SetAALevel(ReadInt("AALEVEL", 2));
    s.iPrefFilter = ReadInt("PREF_FILTER", iDefaultEffectType);
    // The effect type is checked only when a checking function was given.
    if (isValidEffectType && !isValidEffectType(s.iPrefFilter)) s.iPrefFilter = iDefaultEffectType;
    s.iJpgQuality = ReadInt("JPGQUALITY", 90);
    s.iThreads = ReadInt("THREADS", 0);
    // Thread counts outside 0..64 fall back to 0.
    if (s.iThreads < 0 || s.iThreads > 64) s.iThreads = 0;
    s.dBorderPercent = ReadReal("BORDER_PERCENT", 0.0);
    s.colBorder = static_cast<COLORREF>(ReadInt("BORDER_COLOR", 16777215));
    s.dVecBorderPercent = ReadReal("VECBORDER_PERCENT", 0.0);
    s.iTipCount = ReadInt("TIP_COUNT", 0);
    s.bWizOn = ReadBool("WIZON", true);
    s.bAskResize = ReadBool("ASKRESIZE", true);
    s.bPluginsInstalled = ReadBool("PLUGINSINSTALLED", false);
    s.bLoggingOn = ReadBool("LOGGINGON", false);

    // Recent files: empty entries and files gone since the last run drop out.
    int nKept = 0;
    // The kept files are packed to the front. If MRU1 is gone and MRU2 exists, MRU2's path lands
    // in slot 0 and the remaining slots are cleared.
    for (int i = 0; i < MRU_COUNT; ++i) {
        std::string szPath = ReadText(MruName(i).c_str(), "");
        if (FileIsThere(szPath)) s.aszMRU[nKept++] = szPath;
    }
    for (int i = nKept; i < MRU_COUNT; ++i)
        s.aszMRU[i].clear();

    CWindowRect& w = s.window;
    // Negative left and top positions are raised to 0.
    w.iLeft = std::max(ReadInt("MW_LEFT", 20), 0);
    w.iTop = std::max(ReadInt("MW_TOP", 20), 0);
    w.iRight = ReadInt("MW_RIGHT", 700);
    w.iBottom = ReadInt("MW_BOTTOM", 600);
    // Widths are compared in 64 bits: a stored -2147483648 must not wrap.
    if (static_cast<long long>(w.iRight) - w.iLeft < MIN_WINDOW_SIDE) {
        w.iLeft = 10;
        w.iRight = 210;
    }
    if (static_cast<long long>(w.iBottom) - w.iTop < MIN_WINDOW_SIDE) {
        w.iTop = 40;
        w.iBottom = 240;
    }
    w.iState = ReadInt("MW_STATE", WINDOW_STATE_NORMAL);
    // Every stored state other than normal or maximised reads back as normal.
    if (w.iState != WINDOW_STATE_NORMAL && w.iState != WINDOW_STATE_MAXIMISED)
        w.iState = WINDOW_STATE_NORMAL;
}

bool WriteSettings(const CAppSettings& s) {
    const char* pszRoot = ZARF_SETTINGS_ROOT;
    bool bOk = true;
    auto Text = [&](const char* pszName, const std::string& szValue) {
        // The write comes before && bOk, so it always runs. One failure keeps bOk false while
        // every later setting is still written.
        bOk = SetRegBaseAndSubStringValue(pszRoot, pszName, szValue.c_str()) && bOk;
    };
    auto Int = [&](const char* pszName, int iValue) {
        bOk = SetRegBaseAndSubIntValue(pszRoot, pszName, iValue) && bOk;
    };
    auto Real = [&](const char* pszName, double dValue) {
        bOk = SetRegBaseAndSubRealValue(pszRoot, pszName, dValue) && bOk;
    };
    auto Bool = [&](const char* pszName, bool bValue) {
        bOk = SetRegBaseAndSubBoolValue(pszRoot, pszName, bValue) && bOk;
    };
    Text("MAIN_DIR", s.szMainDir);
    Text("BMP_DIR", s.szBmpDir);
    Text("VECTOR_DIR", s.szVectorDir);
    Int("READEXT", s.iReadExt);
    Int("SAVEEXT", s.iSaveExt);
    Int("VECTOREXT", std::clamp(s.iVectorExt, 0, 2));
    Int("AALEVEL", s.iAALevel);
    Int("PREF_FILTER", s.iPrefFilter);
    Int("JPGQUALITY", s.iJpgQuality);
    Int("THREADS", s.iThreads);
    for (int i = 0; i < MRU_COUNT; ++i)
        Text(MruName(i).c_str(), s.aszMRU[i]);
    Int("MW_LEFT", s.window.iLeft);
    Int("MW_RIGHT", s.window.iRight);
    Int("MW_TOP", s.window.iTop);
    Int("MW_BOTTOM", s.window.iBottom);
    Int("MW_STATE", s.window.iState);
    Real("BORDER_PERCENT", s.dBorderPercent);
    Int("BORDER_COLOR", static_cast<int>(s.colBorder));
    Real("VECBORDER_PERCENT", s.dVecBorderPercent);
    Int("TIP_COUNT", s.iTipCount);
    Bool("WIZON", s.bWizOn);
    Bool("ASKRESIZE", s.bAskResize);
    Bool("PLUGINSINSTALLED", s.bPluginsInstalled);
    Bool("LOGGINGON", s.bLoggingOn);
    // STARTUP_TIPS is always stored as true, whatever the settings hold.
    Bool("STARTUP_TIPS", true);
    return bOk;
}

bool AddToMRUList(CAppSettings& s, const char* pszPath) {
    if (pszPath == nullptr || pszPath[0] == '\0') return false;
    for (const std::string& szEntry : s.aszMRU) {
        // A path already in the list, compared without regard to case, leaves the list unchanged
        // and is not moved to the top.
        if (strcasecmp(szEntry.c_str(), pszPath) == 0) return false;
    }
    // Each entry shifts one slot down and the last one drops out. With [A,B,C,D], adding E gives
    // [E,A,B,C].
    for (int i = MRU_COUNT - 1; i > 0; --i)
        s.aszMRU[i] = s.aszMRU[i - 1];
    s.aszMRU[0] = pszPath;
    return true;
}

bool OpenMRUEntry(const CAppSettings& s, int i, std::string& szPath) {
    szPath.clear();
    // Indexes out of range and paths of three characters or fewer are refused without a message.
    if (i < 0 || i >= MRU_COUNT || s.aszMRU[i].size() <= 3) return false;
    // The entry for a missing file stays in the list; only the message is shown.
    if (!FileIsThere(s.aszMRU[i])) {
        Message("This file has been deleted or moved");
        return false;
    }
    szPath = s.aszMRU[i];
    return true;
}

bool IsMRUEntryUsed(const CAppSettings& s, int i) {
    return i >= 0 && i < MRU_COUNT && !s.aszMRU[i].empty();
}

void GetStartWindowPlacement(const CAppSettings& s, RECT& rcNormal, bool& bMaximise) {
    // RECT takes its fields in the order left, top, right, bottom.
    rcNormal = RECT{s.window.iLeft, s.window.iTop, s.window.iRight, s.window.iBottom};
    bMaximise = s.window.iState == WINDOW_STATE_MAXIMISED;
}

bool StoreWindowPlacement(CAppSettings& s, EPlacementReport eReport, const RECT& rcNormal,
                          EWindowShow eShow) {
    if (eReport == EPlacementReport::NoMainWindow) {
        ZLog(LOG_ERROR, "RLWP:m_pMainFrame == NULL\n");
        return false;
    }
    if (eReport == EPlacementReport::CannotReport) {
        ZLog(LOG_ERROR, "Main frame cannot get window placement");
        return false;
    }
    // For a maximised window only the state changes. The stored normal rectangle is kept, so a
    // later start still has the last normal size.
    if (eShow == EWindowShow::Maximised) {
        s.window.iState = WINDOW_STATE_MAXIMISED;
        return true;
    }
    s.window.iLeft = rcNormal.left;
    s.window.iTop = rcNormal.top;
    s.window.iRight = rcNormal.right;
    s.window.iBottom = rcNormal.bottom;
    s.window.iState = WINDOW_STATE_NORMAL;
    return true;
}

bool StartApplication(CAppSettings& settings, CFolders& folders, const CStartOptions& options) {
    // Settings are read before the folders are set up, because a plug-in start needs the stored
    // MAIN_DIR to find the data.
    ReadSettings(settings, FindDocumentsFolder(), options.isValidEffectType,
                 options.iDefaultEffectType);
    const bool bFolders =
        SetUpFolders(folders, options.bPluginMode ? settings.szMainDir : std::string());
    // The data folder is found beside the program; the stored one is kept up to date.
    settings.szMainDir = folders.szMainDir;
    // Logging starts only when the temporary folder passed set-up, since the log is written there.
    if (bFolders && settings.bLoggingOn) StartProgramLog(folders.szTempDir, options.pszVersion);
    if (options.bPluginMode) {
        ZLog(LOG_TRACE, "Running as ADOBE PI\n");
        // Only when neither the program's location nor a normal start's record
        // leads to the data can a normal start help.
        if (!FolderExists(folders.szReadOnlyDir))
            ZLog(LOG_ERROR, "Please run Zarfex as a standalone program at least once\nbefore "
                            "using it as a plugin.");
    } else {
        ZLog(LOG_TRACE, "Not running as ADOBE PI\n");
        // Leftover *.TMP files are cleared only on a normal start and only when the temporary
        // folder was accepted.
        if (bFolders) DelDirContents(folders.szTempDir.c_str(), "*.TMP");
    }
    if (options.afterFolders) {
        // A temporary folder that was refused is handed on as none at all.
        CFolders usable = folders;
        if (!bFolders) usable.szTempDir.clear();
        options.afterFolders(usable);
    }
    return bFolders;
}

void ExitApplication(const CAppSettings& settings, const CFolders& folders, bool bNormalExit) {
    // Settings are saved and temporary files cleared only on a normal exit. The trace line is
    // written in every case.
    if (bNormalExit) {
        WriteSettings(settings);
        if (!folders.szTempDir.empty()) DelDirContents(folders.szTempDir.c_str(), "*.TMP");
    }
    ZLog(LOG_TRACE, "CMivoApp::ExitInstance()\n");
}
