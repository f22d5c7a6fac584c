/*
 * Tests reading, correcting, writing and updating the application settings held in a registry-like
 * store, plus the start and exit sequence that ties settings to folder setup. The fixture
 * redirects that store into a file under a temporary folder and points ZARFEX_HOME there, so every
 * test starts with nothing stored. Store puts one text value under ZARF_SETTINGS_ROOT. Read runs
 * ReadSettings with a fixed documents folder and the effect checker below, and Stored reads a raw
 * text back. Tests compare the CAppSettings fields and the messages caught by m_Sink.
 */
#include "app/Settings.h"

#include "TestSupport.h"
#include "base/Log.h"
#include "base/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// These are the effect types given to ReadSettings: only 5, 7 and 12 count as known, and 7
// replaces any stored type that is unknown.
constexpr int DEFAULT_EFFECT = 7;
bool IsKnownEffect(int iType) {
    return iType == 5 || iType == 7 || iType == 12;
}

// Reads the raw stored text of one setting; the key is the settings root, then the name, then a
// trailing backslash.
std::string Stored(const char* pszName) {
    std::string szValue;
    GetRegistryStringValue((std::string(ZARF_SETTINGS_ROOT) + pszName + "\\").c_str(), szValue);
    return szValue;
}

class SettingsTest : public ::testing::Test {
protected:
    // The registry file is not created here; DefaultsWhenNothingIsStored checks that reading alone
    // never makes it.
    SettingsTest() {
        TheLogger().Reset();
        fs::create_directories(m_Dir.File("home"));
        SetRegistryFile(m_Dir.File("registry"));
    }
    ~SettingsTest() override { SetRegistryFile(""); }

    void Store(const char* pszName, const std::string& szText) {
        ASSERT_TRUE(SetRegBaseAndSubStringValue(ZARF_SETTINGS_ROOT, pszName, szText.c_str()));
    }
    // "/docs" stands for the documents folder, which the picture and vector folders take when
    // nothing is stored.
    CAppSettings Read() {
        CAppSettings s;
        ReadSettings(s, "/docs", IsKnownEffect, DEFAULT_EFFECT);
        return s;
    }
    // Creates a one-byte file and returns its path, giving recent-file entries something that
    // exists.
    std::string MakeFile(const std::string& szName) {
        std::ofstream(m_Dir.File(szName)) << "x";
        return m_Dir.File(szName);
    }

    CTempDir m_Dir;
    // Initialised from m_Dir, which is declared just above and so is already built.
    CScopedEnv m_Home{"ZARFEX_HOME", m_Dir.File("home")};
    CScopedSink m_Sink;
};

TEST_F(SettingsTest, DefaultsWhenNothingIsStored) {
    CAppSettings s = Read();
    EXPECT_EQ(s.szMainDir, "");
    EXPECT_EQ(s.szBmpDir, "/docs");
    EXPECT_EQ(s.szVectorDir, "/docs");
    EXPECT_EQ(s.iReadExt, 2);
    EXPECT_EQ(s.iSaveExt, 2);
    EXPECT_EQ(s.iVectorExt, 0);
    EXPECT_EQ(s.iAALevel, 2);
    EXPECT_EQ(s.iPrefFilter, DEFAULT_EFFECT);
    EXPECT_EQ(s.iJpgQuality, 90);
    EXPECT_EQ(s.dBorderPercent, 0.0);
    EXPECT_EQ(s.colBorder, 0xFFFFFFu);
    EXPECT_EQ(s.dVecBorderPercent, 0.0);
    EXPECT_EQ(s.iTipCount, 0);
    EXPECT_TRUE(s.bWizOn);
    EXPECT_TRUE(s.bAskResize);
    EXPECT_FALSE(s.bPluginsInstalled);
    EXPECT_FALSE(s.bLoggingOn);
    // Every recent-file slot starts empty.
    for (const std::string& szEntry : s.aszMRU)
        EXPECT_EQ(szEntry, "");
    EXPECT_EQ(s.window.iLeft, 20);
    EXPECT_EQ(s.window.iTop, 20);
    EXPECT_EQ(s.window.iRight, 700);
    EXPECT_EQ(s.window.iBottom, 600);
    EXPECT_EQ(s.window.iState, 1);
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
    EXPECT_FALSE(fs::exists(m_Dir.File("registry"))); // reading writes nothing
}

TEST_F(SettingsTest, StoredValuesAreCorrectedOnReading) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> stored;
        std::function<void(const CAppSettings&)> check;
    };
    // Each case lists stored texts and checks what ReadSettings makes of them: values out of range
    // are replaced or clamped, and values in range are kept.
    const Case cases[] = {
        {{{"MW_LEFT", "100"}, {"MW_RIGHT", "250"}},
         [](const CAppSettings& s) {
             // A stored width of 150 (100 to 250) comes back as 10 to 210, so 200 wide, while the
             // unstored top keeps its default 20.
             EXPECT_EQ(s.window.iLeft, 10);
             EXPECT_EQ(s.window.iRight, 210);
             EXPECT_EQ(s.window.iTop, 20);
         }},
        {{{"MW_TOP", "100"}, {"MW_BOTTOM", "299"}, {"MW_LEFT", "-5"}},
         [](const CAppSettings& s) {
             // A height of 199 (100 to 299) becomes 40 to 240, and a negative left is raised to 0.
             EXPECT_EQ(s.window.iTop, 40);
             EXPECT_EQ(s.window.iBottom, 240);
             EXPECT_EQ(s.window.iLeft, 0);
         }},
        {{{"MW_TOP", "-1"}, {"MW_BOTTOM", "-2147483648"}, {"MW_RIGHT", "2147483647"}},
         [](const CAppSettings& s) {
             // With extreme ints, top -1 and bottom INT_MIN still become 40 to 240. A right of
             // INT_MAX is kept, so only sizes that are too small are corrected.
             EXPECT_EQ(s.window.iTop, 40);
             EXPECT_EQ(s.window.iBottom, 240);
             EXPECT_EQ(s.window.iRight, 2147483647);
         }},
        {{{"MW_STATE", "2"}}, [](const CAppSettings& s) { EXPECT_EQ(s.window.iState, 1); }},
        {{{"MW_STATE", "3"}}, [](const CAppSettings& s) { EXPECT_EQ(s.window.iState, 3); }},
        {{{"READEXT", "9"}, {"SAVEEXT", "-1"}},
         [](const CAppSettings& s) {
             // READEXT 9 and SAVEEXT -1 are both reset to 0, not clamped to the nearest end.
             EXPECT_EQ(s.iReadExt, 0);
             EXPECT_EQ(s.iSaveExt, 0);
         }},
        {{{"READEXT", "5"}, {"SAVEEXT", "4"}},
         [](const CAppSettings& s) {
             // 5 and 4 lie in range and are kept.
             EXPECT_EQ(s.iReadExt, 5);
             EXPECT_EQ(s.iSaveExt, 4);
         }},
        // The save filter's newer formats (WebP .. HEIF) are kept; past them, reset.
        {{{"SAVEEXT", "8"}}, [](const CAppSettings& s) { EXPECT_EQ(s.iSaveExt, 8); }},
        {{{"SAVEEXT", "9"}}, [](const CAppSettings& s) { EXPECT_EQ(s.iSaveExt, 0); }},
        {{{"VECTOREXT", "7"}, {"AALEVEL", "4"}},
         [](const CAppSettings& s) {
             // Above range, the vector extension is clamped to 2 and the antialias level also to
             // 2.
             EXPECT_EQ(s.iVectorExt, 2);
             EXPECT_EQ(s.iAALevel, 2);
         }},
        {{{"VECTOREXT", "-3"}, {"AALEVEL", "0"}},
         [](const CAppSettings& s) {
             // Below range, -3 gives 0 and 0 gives 1; together with the case above, the level
             // stays within 1..2 and the extension within 0..2.
             EXPECT_EQ(s.iVectorExt, 0);
             EXPECT_EQ(s.iAALevel, 1);
         }},
        {{{"PREF_FILTER", "42"}},
         [](const CAppSettings& s) { EXPECT_EQ(s.iPrefFilter, DEFAULT_EFFECT); }},
        {{{"PREF_FILTER", "12"}}, [](const CAppSettings& s) { EXPECT_EQ(s.iPrefFilter, 12); }},
        {{{"THREADS", "3"}}, [](const CAppSettings& s) { EXPECT_EQ(s.iThreads, 3); }},
        {{{"THREADS", "-1"}}, [](const CAppSettings& s) { EXPECT_EQ(s.iThreads, 0); }},
        {{{"THREADS", "65"}}, [](const CAppSettings& s) { EXPECT_EQ(s.iThreads, 0); }},
    };
    int iCase = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(iCase);
        // Each case gets its own registry file, so values stored by earlier cases cannot leak into
        // later reads.
        SetRegistryFile(m_Dir.File("registry" + std::to_string(iCase++)));
        for (const auto& [pszName, pszText] : c.stored)
            Store(pszName, pszText);
        c.check(Read());
    }
    // None of these corrections logs a message.
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
}

TEST_F(SettingsTest, ABooleanOtherThanZeroOrOneIsAnErrorAndTheDefault) {
    // A text that is not a boolean keeps the default true and logs one message quoting the text; a
    // valid "1" logs nothing.
    Store("WIZON", "yes");
    Store("LOGGINGON", "1");
    CAppSettings s = Read();
    EXPECT_TRUE(s.bWizOn);
    EXPECT_TRUE(s.bLoggingOn);
    EXPECT_EQ(m_Sink.TakeTexts(),
              (std::vector<std::string>{"GRBASBV, expected 1 or 0, got:\nyes"}));
}

TEST_F(SettingsTest, RecentFilesThatAreGoneDropOutAndTheRestMoveUp) {
    const std::string szA = MakeFile("a.jpg"), szB = MakeFile("b.png");
    // MRU1 names a file that does not exist and MRU3 is empty. Both are dropped and later entries
    // move up, so MRU2 lands in slot 0 and MRU4 in slot 1.
    Store("MRU1", m_Dir.File("gone.jpg"));
    Store("MRU2", szA);
    Store("MRU3", "");
    Store("MRU4", szB);
    CAppSettings s = Read();
    EXPECT_EQ(s.aszMRU[0], szA);
    EXPECT_EQ(s.aszMRU[1], szB);
    EXPECT_EQ(s.aszMRU[2], "");
    EXPECT_EQ(s.aszMRU[3], "");
}

TEST_F(SettingsTest, AddingToTheRecentFiles) {
    CAppSettings s;
    // Each add goes to the front, so after these four the list reads one, two, three, four.
    for (const char* psz : {"/d/four.jpg", "/d/three.jpg", "/d/two.jpg", "/d/one.jpg"})
        EXPECT_TRUE(AddToMRUList(s, psz));
    const CAppSettings before = s;
    // Already in the list (whatever the case), empty or missing: the list stays.
    EXPECT_FALSE(AddToMRUList(s, "/d/TWO.jpg"));
    EXPECT_FALSE(AddToMRUList(s, ""));
    EXPECT_FALSE(AddToMRUList(s, nullptr));
    for (int i = 0; i < MRU_COUNT; ++i)
        EXPECT_EQ(s.aszMRU[i], before.aszMRU[i]);
    EXPECT_EQ(s.aszMRU[1], "/d/two.jpg");

    // A new name goes to the front and pushes the others back one slot: five, one, two, three.
    EXPECT_TRUE(AddToMRUList(s, "/d/five.jpg"));
    EXPECT_EQ(s.aszMRU[0], "/d/five.jpg");
    EXPECT_EQ(s.aszMRU[1], "/d/one.jpg");
    EXPECT_EQ(s.aszMRU[3], "/d/three.jpg");
}

TEST_F(SettingsTest, OpeningARecentFile) {
    CAppSettings s;
    s.aszMRU[0] = MakeFile("a.jpg");
    s.aszMRU[1] = m_Dir.File("deleted.jpg");
    // A relative name that does not exist.
    s.aszMRU[2] = "a.b";
    std::string szPath;
    EXPECT_TRUE(OpenMRUEntry(s, 0, szPath));
    EXPECT_EQ(szPath, s.aszMRU[0]);
    // The relative name, an empty slot and index 4 all fail without a message.
    EXPECT_FALSE(OpenMRUEntry(s, 2, szPath));
    EXPECT_FALSE(OpenMRUEntry(s, 3, szPath));
    EXPECT_FALSE(OpenMRUEntry(s, 4, szPath));
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
    // Only the missing file in slot 1 logs a message, and szPath is emptied on that failure.
    EXPECT_FALSE(OpenMRUEntry(s, 1, szPath));
    EXPECT_EQ(szPath, "");
    EXPECT_EQ(m_Sink.TakeTexts(),
              (std::vector<std::string>{"This file has been deleted or moved"}));
    // A slot counts as used when its text is non-empty, whether or not the file exists.
    EXPECT_TRUE(IsMRUEntryUsed(s, 2));
    EXPECT_FALSE(IsMRUEntryUsed(s, 3));
}

TEST_F(SettingsTest, WindowPlacement) {
    CAppSettings s;
    s.window = CWindowRect{30, 40, 630, 540, WINDOW_STATE_MAXIMISED};
    RECT rc;
    bool bMaximise = false;
    // The stored rectangle is copied as it is, and the maximised state is turned into bMaximise.
    GetStartWindowPlacement(s, rc, bMaximise);
    EXPECT_EQ(rc, (RECT{30, 40, 630, 540}));
    EXPECT_TRUE(bMaximise);

    // Maximised: the old rectangle stays, the state is 3.
    EXPECT_TRUE(StoreWindowPlacement(s, EPlacementReport::Ok, RECT{0, 0, 1920, 1080},
                                     EWindowShow::Maximised));
    // The maximised window's full-screen rectangle is not stored; the earlier right edge 630 is
    // still there.
    EXPECT_EQ(s.window.iRight, 630);
    EXPECT_EQ(s.window.iState, 3);
    // A normal window stores its rectangle and state 1.
    EXPECT_TRUE(
        StoreWindowPlacement(s, EPlacementReport::Ok, RECT{5, 6, 705, 606}, EWindowShow::Normal));
    EXPECT_EQ(s.window.iLeft, 5);
    EXPECT_EQ(s.window.iBottom, 606);
    EXPECT_EQ(s.window.iState, 1);
    // Any other show state, here following a stored 3, is written as state 1.
    s.window.iState = 3;
    EXPECT_TRUE(
        StoreWindowPlacement(s, EPlacementReport::Ok, RECT{1, 2, 301, 302}, EWindowShow::Other));
    EXPECT_EQ(s.window.iState, 1);
    EXPECT_TRUE(m_Sink.TakeTexts().empty());

    // Both failure reports return false, leave the window unchanged and log one message each, in
    // call order.
    const CWindowRect before = s.window;
    EXPECT_FALSE(StoreWindowPlacement(s, EPlacementReport::NoMainWindow));
    EXPECT_FALSE(StoreWindowPlacement(s, EPlacementReport::CannotReport));
    EXPECT_EQ(s.window.iLeft, before.iLeft);
    EXPECT_EQ(m_Sink.TakeTexts(), (std::vector<std::string>{"RLWP:m_pMainFrame == NULL\n",
                                                            "Main frame cannot get window "
                                                            "placement"}));
}

TEST_F(SettingsTest, EverySettingSurvivesAWriteAndARead) {
    CAppSettings s;
    s.szMainDir = "/opt/zarfex";
    s.szBmpDir = "/pictures";
    s.szVectorDir = "/vectors";
    s.iReadExt = 4;
    s.iSaveExt = 3;
    s.iVectorExt = 1;
    s.iAALevel = 1;
    s.iPrefFilter = 12;
    s.iJpgQuality = 77;
    s.dBorderPercent = 12.5;
    s.colBorder = RGB(10, 20, 30);
    s.dVecBorderPercent = 3.25;
    s.iTipCount = 6;
    s.bWizOn = false;
    s.bAskResize = false;
    s.bPluginsInstalled = true;
    s.bLoggingOn = true;
    for (int i = 0; i < MRU_COUNT; ++i)
        s.aszMRU[i] = MakeFile("recent" + std::to_string(i) + ".jpg");
    s.window = CWindowRect{11, 22, 833, 644, 3};
    ASSERT_TRUE(WriteSettings(s));

    CAppSettings r = Read();
    EXPECT_EQ(r.szMainDir, s.szMainDir);
    EXPECT_EQ(r.szBmpDir, s.szBmpDir);
    EXPECT_EQ(r.szVectorDir, s.szVectorDir);
    EXPECT_EQ(r.iReadExt, s.iReadExt);
    EXPECT_EQ(r.iSaveExt, s.iSaveExt);
    EXPECT_EQ(r.iVectorExt, s.iVectorExt);
    EXPECT_EQ(r.iAALevel, s.iAALevel);
    EXPECT_EQ(r.iPrefFilter, s.iPrefFilter);
    EXPECT_EQ(r.iJpgQuality, s.iJpgQuality);
    EXPECT_EQ(r.dBorderPercent, s.dBorderPercent);
    EXPECT_EQ(r.colBorder, s.colBorder);
    EXPECT_EQ(r.dVecBorderPercent, s.dVecBorderPercent);
    EXPECT_EQ(r.iTipCount, s.iTipCount);
    EXPECT_EQ(r.bWizOn, s.bWizOn);
    EXPECT_EQ(r.bAskResize, s.bAskResize);
    EXPECT_EQ(r.bPluginsInstalled, s.bPluginsInstalled);
    EXPECT_EQ(r.bLoggingOn, s.bLoggingOn);
    for (int i = 0; i < MRU_COUNT; ++i)
        EXPECT_EQ(r.aszMRU[i], s.aszMRU[i]);
    EXPECT_EQ(r.window.iLeft, 11);
    EXPECT_EQ(r.window.iTop, 22);
    EXPECT_EQ(r.window.iRight, 833);
    EXPECT_EQ(r.window.iBottom, 644);
    EXPECT_EQ(r.window.iState, 3);

    // The stored texts, each the default value of its own key.
    EXPECT_EQ(Stored("JPGQUALITY"), "77");
    // The border percentage is written as fixed-point text with six decimals, padded to 12
    // characters.
    EXPECT_EQ(Stored("BORDER_PERCENT"), "   12.500000");
    // 1971210 is 10 + 20·256 + 30·65536, the packed RGB(10, 20, 30) written in decimal.
    EXPECT_EQ(Stored("BORDER_COLOR"), "1971210");
    // Booleans are written as 0 or 1.
    EXPECT_EQ(Stored("WIZON"), "0");
    EXPECT_EQ(Stored("STARTUP_TIPS"), "1");
    // MRU4 holds index 3 because the key numbers count from 1.
    EXPECT_EQ(Stored("MRU4"), s.aszMRU[3]);
    EXPECT_TRUE(m_Sink.TakeTexts().empty());

    // An out-of-range vector extension is written clamped.
    s.iVectorExt = 5;
    WriteSettings(s);
    EXPECT_EQ(Stored("VECTOREXT"), "2");
}

TEST_F(SettingsTest, WritingEqualSettingsLeavesTheStoreAlone) {
    CAppSettings s = Read();
    ASSERT_TRUE(WriteSettings(s));
    struct stat before {};
    // The inode and the nanosecond modification time are compared. Rewriting the file, even within
    // the same second, would change at least one of them.
    ASSERT_EQ(::stat(m_Dir.File("registry").c_str(), &before), 0);
    ASSERT_TRUE(WriteSettings(Read()));
    struct stat after {};
    ASSERT_EQ(::stat(m_Dir.File("registry").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(SettingsTest, StartAndExit) {
    // The fixture leaves ZARFEX_DATA_DIR alone, so this test sets it and builds the data tree that
    // SetUpFolders checks for.
    CScopedEnv data("ZARFEX_DATA_DIR", m_Dir.File("data"));
    fs::create_directories(m_Dir.File("data/ReadOnlyData/Textures"));
    CFolders folders;
    ASSERT_TRUE(SetUpFolders(folders));
    // A stale upper-case .TMP file that start must remove sits beside a file it must keep.
    std::ofstream(folders.szTempDir + "/old_0001-2-0-0-0-0-0.TMP") << "stale";
    std::ofstream(folders.szTempDir + "/keep.txt") << "not ours to delete";
    Store("LOGGINGON", "1");
    // The stored main folder is replaced at start by the one that folder setup finds.
    Store("MAIN_DIR", "/somewhere/else");

    CAppSettings s;
    CStartOptions options;
    options.isValidEffectType = IsKnownEffect;
    options.iDefaultEffectType = DEFAULT_EFFECT;
    std::string szHookTemp;
    // The hook runs inside StartApplication once the folders are known.
    options.afterFolders = [&](const CFolders& f) {
        szHookTemp = f.szTempDir;
        // The hook runs after the temporary folder was cleared.
        EXPECT_FALSE(fs::exists(f.szTempDir + "/old_0001-2-0-0-0-0-0.TMP"));
    };
    ASSERT_TRUE(StartApplication(s, folders, options));
    EXPECT_EQ(szHookTemp, folders.szTempDir);
    EXPECT_TRUE(fs::exists(folders.szTempDir + "/keep.txt"));
    // With LOGGINGON set to 1, start opens a log file in the temp folder.
    EXPECT_TRUE(fs::exists(folders.szTempDir + "/ZrfLog.Txt"));
    EXPECT_EQ(s.szMainDir, m_Dir.File("data"));
    // No PREF_FILTER is stored, so the default effect applies.
    EXPECT_EQ(s.iPrefFilter, DEFAULT_EFFECT);
    EXPECT_TRUE(m_Sink.TakeTexts().empty());

    // An exit that is not normal writes nothing and leaves the cache files.
    std::ofstream(folders.szTempDir + "/beach_0000-2-0-0-0-0-0.tmp") << "cache";
    s.iJpgQuality = 55;
    // Passing false skips writing and clean-up, so JPGQUALITY stays unstored.
    ExitApplication(s, folders, false);
    EXPECT_EQ(Stored("JPGQUALITY"), "");
    EXPECT_TRUE(fs::exists(folders.szTempDir + "/beach_0000-2-0-0-0-0-0.tmp"));

    // A normal exit writes every setting, including the corrected main folder. It deletes the
    // lower-case .tmp cache file but keeps keep.txt.
    ExitApplication(s, folders, true);
    EXPECT_EQ(Stored("JPGQUALITY"), "55");
    EXPECT_EQ(Stored("MAIN_DIR"), m_Dir.File("data"));
    EXPECT_EQ(Stored("STARTUP_TIPS"), "1");
    EXPECT_FALSE(fs::exists(folders.szTempDir + "/beach_0000-2-0-0-0-0-0.tmp"));
    EXPECT_TRUE(fs::exists(folders.szTempDir + "/keep.txt"));
    // The log is read whole and must contain the text the exit path writes.
    std::ifstream log(folders.szTempDir + "/ZrfLog.Txt");
    std::string szLog((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(szLog.find("CMivoApp::ExitInstance()"), std::string::npos);
    // Resets the logger, which was writing to a file in the test's temporary folder.
    TheLogger().Reset();
}

} // namespace
