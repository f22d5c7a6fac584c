// The program's side of the host contracts, driven through the plug-in driver
// and the application with a scripted user: the switches, the exchange files
// in every outcome, damaged input, and the Scenara editor's files.
#include "host/PluginMode.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "app/Settings.h"
#include "base/FileUtil.h"
#include "base/Registry.h"
#include "doc/ImageCache.h"
#include "doc/MivoApp.h"
#include "doc/ScriptedUiPort.h"
#include "effects/Effects.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Matches by substring, so a box counts if its text merely contains szPart; it returns false on an
// empty list.
bool HasBox(const std::vector<CBoxRequest>& boxes, const std::string& szPart) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const CBoxRequest& b) {
        return b.szText.find(szPart) != std::string::npos;
    });
}

// Remembers the effect each choose-effect dialog opened with.
class CRecordingPort : public CScriptedUiPort {
public:
    // Records the filter name the spec holds as the dialog opens, before the scripted base
    // decides. Tests read the order of opened to learn which effect a run started on, and an empty
    // list to prove the dialog never appeared.
    bool ChooseEffect(CFilSpec& spec, const CDADC* pdcOriginal) override {
        opened.push_back(spec.GetFilterName());
        return CScriptedUiPort::ChooseEffect(spec, pdcOriginal);
    }
    std::vector<std::string> opened;
};

// Each test gets fresh exchange and presets folders. The driver consumes OLD.TGA from the exchange
// folder and the tests look for NEW.TGA beside it.
class PluginModeTest : public ::testing::Test {
protected:
    // Effects are registered once for the whole suite, before any test runs the driver.
    static void SetUpTestSuite() { InstallEffects(); }
    // Points the presets folder at a per-test temporary folder, so nothing stored there carries
    // over between tests. It also routes every box and dialog to the recording port.
    void SetUp() override {
        SetPresetsFolder(m_Presets.Path());
        SetUiPort(&m_Port);
    }
    // Detaches the port, so no later code keeps a pointer to this fixture's member after it is
    // destroyed.
    void TearDown() override { SetUiPort(nullptr); }

    std::string In() const { return m_Exchange.File("OLD.TGA"); }
    std::string Out() const { return m_Exchange.File("NEW.TGA"); }
    void WriteInput(int w, int h) {
        ASSERT_TRUE(MakeTestPicture(w, h)->WriteImageFile(In().c_str()));
    }
    // The tests expect true only when an effect was applied and a result written. Cancels, bad
    // input and unwritable folders all give false.
    bool Run() { return RunPluginDriver(m_Exchange.Path(), 1); }

    CTempDir m_Exchange, m_Presets;
    CRecordingPort m_Port;
};

} // namespace

// Matching is by prefix and ignores case: "/AdobePIxyz -q" still counts, while "/ADOBEP" and a
// switch without its slash do not. "/SCX" counts alone, before a space or before a colon, but
// "/SC" does not.
TEST(PluginSwitches, PluginAndScenaraCommandLines) {
    struct {
        const char* pszLine;
        bool bPlugin, bScenara;
    } const cases[] = {
        {"/ADOBEPI", true, false},
        {"/adobepi", true, false},
        {"/AdobePIxyz -q", true, false},
        {"--plugin", true, false},
        {"/ADOBEP", false, false},
        {"ADOBEPI", false, false},
        {"/SCX /h/a.TMP", false, true},
        {"/scx:/h/a.TMP", false, true},
        {"/SCX", false, true},
        {"/SC", false, false},
        {"", false, false},
        {"picture.png", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPluginCommandLine(c.pszLine), c.bPlugin) << c.pszLine;
        EXPECT_EQ(IsScenaraCommandLine(c.pszLine), c.bScenara) << c.pszLine;
    }
    // argc is 3; argv[0] is dropped and the rest are joined with single spaces.
    const char* const argv[] = {"zarfex", "/SCX", "/home/u/a.TMP"};
    EXPECT_EQ(JoinCommandLine(3, argv), "/SCX /home/u/a.TMP");
}

// A NEW.TGA left by an earlier run is deleted when OLD.TGA is missing. Exactly one box names the
// expected input path, and the effect dialog never opens.
TEST_F(PluginModeTest, NoInputDeletesAStaleResultAndSaysWhich) {
    ASSERT_TRUE(MakeTestPicture(30, 30)->SaveAsUncompressedTGA(Out().c_str()));
    EXPECT_FALSE(Run());
    EXPECT_FALSE(PathExists(Out()));
    EXPECT_FALSE(PathExists(In()));
    ASSERT_EQ(m_Port.boxes.size(), 1u);
    EXPECT_EQ(m_Port.boxes[0].szText,
              "Zarfex Plugin Mode:\nInput file " + In() + " does not exist");
    EXPECT_TRUE(m_Port.opened.empty());
}

// The stale result is compared byte for byte, so the driver must not even rewrite it on cancel,
// yet the input is still removed.
TEST_F(PluginModeTest, CancelWritesNothingAndKeepsAStaleResult) {
    // A result from an earlier run stays: only a missing input clears it.
    ASSERT_TRUE(MakeTestPicture(25, 25)->SaveAsUncompressedTGA(Out().c_str()));
    const std::string szStale = ReadWholeFile(Out());
    WriteInput(40, 30);
    // The scripted port has no effect queued, so its choose dialog returns cancel.
    EXPECT_FALSE(Run()); // no effect scripted: the dialog is cancelled
    EXPECT_EQ(m_Port.opened.size(), 1u);
    EXPECT_FALSE(PathExists(In()));
    EXPECT_EQ(ReadWholeFile(Out()), szStale);
    EXPECT_TRUE(m_Port.boxes.empty());
}

// With width 41 a row holds 41 * 3 = 123 bytes, which a 4-byte-aligned surface row pads to 124.
// The TGA must be exactly 18 + 41 * 27 * 3 = 3339 bytes, so any copied padding would change the
// size.
TEST_F(PluginModeTest, ApplyWritesAnUncompressedResultOfTheInputsSizeAndRemembersTheChoice) {
    // An odd width: TGA rows are not padded as the surface's rows are.
    WriteInput(41, 27);
    m_Port.effects.push_back("Emboss");
    ASSERT_TRUE(Run());
    EXPECT_FALSE(PathExists(In()));
    const std::string szTga = ReadWholeFile(Out());
    ASSERT_EQ(szTga.size(), 18u + 41 * 27 * 3);
    // Byte 2 is the TGA image type, byte 16 the bits per pixel, and bytes 12–15 the width and
    // height, little-endian.
    EXPECT_EQ(szTga[2], 2); // uncompressed true colour
    EXPECT_EQ(szTga[16], 24);
    EXPECT_EQ(static_cast<unsigned char>(szTga[12]) | (static_cast<unsigned char>(szTga[13]) << 8),
              41);
    EXPECT_EQ(static_cast<unsigned char>(szTga[14]) | (static_cast<unsigned char>(szTga[15]) << 8),
              27);
    // Comparing the result with a fresh copy of the input proves the effect changed the pixels
    // rather than copying them through.
    const CDADC result(Out().c_str());
    ASSERT_TRUE(result.IsValid());
    const CDADC input(*MakeTestPicture(41, 27));
    EXPECT_NE(std::memcmp(result.Bits(), input.Bits(), input.ImageBytes()), 0);
    // No temporary file is left beside the result.
    int nFiles = 0;
    // Only NEW.TGA may remain: OLD.TGA is consumed and no file used while writing is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(m_Exchange.Path()))
        nFiles += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(nFiles, 1);

    // The next run opens on the effect chosen last.
    WriteInput(41, 27);
    // This run queues no effect, so it cancels and returns false. It still shows that the dialog
    // opened on Emboss this time and on something else the first time.
    EXPECT_FALSE(Run());
    ASSERT_EQ(m_Port.opened.size(), 2u);
    EXPECT_EQ(m_Port.opened[1], "Emboss");
    EXPECT_NE(m_Port.opened[0], "Emboss");
}

TEST_F(PluginModeTest, BadInputIsReportedAndNothingIsHandedBack) {
    const std::string szPng = m_Presets.File("p.png");
    ASSERT_TRUE(MakeTestPicture(40, 30)->WriteImageFile(szPng.c_str()));
    const std::string szGoodTga = m_Presets.File("good.tga");
    ASSERT_TRUE(MakeTestPicture(40, 30)->SaveAsUncompressedTGA(szGoodTga.c_str()));
    const std::string szGood = ReadWholeFile(szGoodTga);
    // The cases are the first half of a valid TGA, PNG bytes under the .TGA name, and an empty
    // file. Each must give one box with the fixed prefix followed by the reader's own reason.
    struct {
        const char* pszWhat;
        std::string szBytes;
        const char* pszDetail;
    } const cases[] = {
        {"truncated", szGood.substr(0, szGood.size() / 2), "too short to hold the pixels"},
        {"PNG renamed", ReadWholeFile(szPng), "unsupported TGA image type"},
        {"empty", "", "too short for a TGA header"},
    };
    for (const auto& c : cases) {
        m_Port.boxes.clear();
        std::FILE* p = std::fopen(In().c_str(), "wb");
        ASSERT_TRUE(p);
        std::fwrite(c.szBytes.data(), 1, c.szBytes.size(), p);
        std::fclose(p);
        // For every case the input is deleted, no result appears and the dialog never opens.
        EXPECT_FALSE(Run()) << c.pszWhat;
        EXPECT_FALSE(PathExists(In())) << c.pszWhat;
        EXPECT_FALSE(PathExists(Out())) << c.pszWhat;
        ASSERT_EQ(m_Port.boxes.size(), 1u) << c.pszWhat;
        // One plain message, with the reader's reason.
        const std::string& szText = m_Port.boxes[0].szText;
        EXPECT_EQ(szText.rfind("Zarfex Plugin Mode:\nInput file " + In() + " cannot be read:\n", 0),
                  0u)
            << szText;
        EXPECT_NE(szText.find(c.pszDetail), std::string::npos) << szText;
        EXPECT_TRUE(m_Port.opened.empty()) << c.pszWhat;
    }
    // Too small to work on, as for any document.
    m_Port.boxes.clear();
    // A 1 by 1 picture reads without error but fails the same 20 by 20 minimum that ordinary
    // documents must meet.
    WriteInput(1, 1);
    EXPECT_FALSE(Run());
    EXPECT_FALSE(PathExists(In()));
    EXPECT_FALSE(PathExists(Out()));
    EXPECT_TRUE(HasBox(m_Port.boxes, "The image must be at least\n20 by 20 pixels."));
}

// Root ignores folder permissions, so the read-only setup would prove nothing when running as
// root.
TEST_F(PluginModeTest, AFolderThatCannotTakeTheResultIsReportedBeforeTheDialog) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    WriteInput(40, 30);
    // With the folder set to 0555 the result cannot be created. The driver must find this before
    // the dialog, so opened stays empty even though Emboss is queued.
    ASSERT_EQ(::chmod(m_Exchange.Path().c_str(), 0555), 0);
    m_Port.effects.push_back("Emboss");
    EXPECT_FALSE(Run());
    ::chmod(m_Exchange.Path().c_str(), 0755);
    EXPECT_TRUE(m_Port.opened.empty());
    EXPECT_FALSE(PathExists(Out()));
    EXPECT_TRUE(HasBox(m_Port.boxes, "Cannot write the result into"));
}

namespace {

// The host folder is made with mkdtemp under /tmp. The image cache and presets both use m_Cache,
// and every box goes to the scripted port.
class ScenaraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallEffects(); }
    void SetUp() override {
        // A folder without dots: the host's names are cut at the first one.
        char szTemplate[] = "/tmp/zarfscx-XXXXXX";
        ASSERT_NE(::mkdtemp(szTemplate), nullptr);
        m_szDir = szTemplate;
        TheImageCache().SetTempFolder(m_Cache.Path());
        SetPresetsFolder(m_Cache.Path());
        SetUiPort(&m_Port);
        m_App.Settings().iAALevel = 1;
    }
    // Documents are closed while the port is still attached. The cache folder is then reset to
    // empty, and the mkdtemp folder is removed with an error_code so a failure cannot throw.
    void TearDown() override {
        m_App.CloseAllDocuments();
        SetUiPort(nullptr);
        TheImageCache().SetTempFolder("");
        std::error_code ec;
        std::filesystem::remove_all(m_szDir, ec);
    }

    std::string m_szDir;
    CTempDir m_Cache;
    CScriptedUiPort m_Port;
    CMivoApp m_App;
};

} // namespace

// The host passes a path whose folder name contains a dot. Both names are cut at the first dot of
// the whole path, so the source TMP and the BMP produced are m_szDir/shot.*, not the files inside
// shot.d.
TEST_F(ScenaraTest, ADotInAFolderNameCutsBothNamesThere) {
    std::filesystem::create_directory(m_szDir + "/shot.d");
    ASSERT_TRUE(MakeTestPicture(40, 30)->WriteBmpFile((m_szDir + "/shot.TMP").c_str()));
    const std::string szHost = m_szDir + "/shot.d/pic.TMP";
    ASSERT_TRUE(MakeTestPicture(40, 30)->WriteBmpFile(szHost.c_str()));
    const std::string szBmp = StartScenara(m_App, "/SCX " + szHost);
    EXPECT_EQ(szBmp, m_szDir + "/shot.BMP");
    EXPECT_TRUE(PathExists(m_szDir + "/shot.BMP"));
    EXPECT_EQ(ReadWholeFile(szBmp), ReadWholeFile(m_szDir + "/shot.TMP"));
    EXPECT_FALSE(PathExists(szHost)); // the host's file is taken over
    EXPECT_TRUE(m_App.IsHostEditor());
}

// A relative path and a bare switch both report a missing output definition, quoting the command
// line. An absolute path to a missing file reports that the file does not exist. Every case
// returns an empty string and one box, and leaves the app outside host-editor mode.
TEST_F(ScenaraTest, BadCommandLinesOpenNothing) {
    struct {
        std::string szLine;
        std::string szBox;
    } const cases[] = {
        {"/SCX shot.TMP", "Output definition for ScenaraName image not found\nCommand "
                          "line=\n/SCX shot.TMP"},
        {"/SCX", "Output definition for ScenaraName image not found\nCommand line=\n/SCX"},
        {"/SCX " + m_szDir + "/gone.TMP",
         "ScenaraName file does not exist:\n" + m_szDir + "/gone.TMP"},
    };
    for (const auto& c : cases) {
        m_Port.boxes.clear();
        EXPECT_EQ(StartScenara(m_App, c.szLine), "") << c.szLine;
        ASSERT_EQ(m_Port.boxes.size(), 1u) << c.szLine;
        EXPECT_EQ(m_Port.boxes[0].szText, c.szBox);
        EXPECT_FALSE(m_App.IsHostEditor());
    }
    // Saving for the host is offered only to the host's editor.
    const std::string szPicture = m_szDir + "/plain.bmp";
    ASSERT_TRUE(MakeTestPicture(40, 30)->WriteBmpFile(szPicture.c_str()));
    ASSERT_NE(m_App.OpenDocumentFile(szPicture.c_str()), nullptr);
    EXPECT_FALSE(m_App.IsEnabled(ID_SAVE_TO_HOST));
}

// img.TMP is the source and the host names img.BMP. StartScenara returns that BMP path, and each
// save-to-host afterwards rewrites the same file.
TEST_F(ScenaraTest, SavingForTheHostOverwritesTheSameBmpEveryTime) {
    // The host names the BMP itself: it must survive being "removed".
    ASSERT_TRUE(MakeTestPicture(64, 48)->WriteBmpFile((m_szDir + "/img.TMP").c_str()));
    const std::string szBmp = StartScenara(m_App, "/SCX " + m_szDir + "/img.BMP");
    ASSERT_EQ(szBmp, m_szDir + "/img.BMP");
    ASSERT_TRUE(PathExists(szBmp));
    CZarfFilterDoc* pDoc = m_App.OpenDocumentFile(szBmp.c_str());
    ASSERT_NE(pDoc, nullptr);
    // The host's BMP must not become the first recent-file entry.
    EXPECT_TRUE(m_App.Settings().aszMRU[0].empty() || m_App.Settings().aszMRU[0] != szBmp);
    std::string szLast = ReadWholeFile(szBmp);
    for (const char* pszEffect : {"Emboss", "Sepia"}) {
        m_Port.effects.push_back(pszEffect);
        ASSERT_TRUE(m_App.RunCommand(ID_CHOOSE_EFFECT));
        m_App.RunUntilIdle();
        // The document's current image index must be above 0 after the effect has run, before
        // saving for the host is tried.
        ASSERT_GT(pDoc->CurrentImage(), 0);
        ASSERT_TRUE(m_App.IsEnabled(ID_SAVE_TO_HOST));
        ASSERT_TRUE(m_App.RunCommand(ID_SAVE_TO_HOST));
        const std::string szNow = ReadWholeFile(szBmp);
        EXPECT_NE(szNow, szLast) << pszEffect;
        const CDADC saved(szBmp.c_str());
        ASSERT_TRUE(saved.IsValid());
        // The saved BMP must hold exactly the pixels of the view's surface, and it must differ
        // from what the previous save wrote.
        EXPECT_EQ(std::memcmp(saved.Bits(), pDoc->View().Surface()->Bits(), saved.ImageBytes()), 0);
        szLast = szNow;
    }
    std::vector<std::string> vNames;
    for (const auto& entry : std::filesystem::directory_iterator(m_szDir))
        vNames.push_back(entry.path().filename().string());
    std::sort(vNames.begin(), vNames.end());
    // After two saves the folder holds only the source TMP and the one BMP, with no extra or
    // renamed copies.
    EXPECT_EQ(vNames, (std::vector<std::string>{"img.BMP", "img.TMP"}));

    // Closing a changed picture asks to save it for the host; Yes saves.
    m_Port.effects.push_back("Emboss");
    ASSERT_TRUE(m_App.RunCommand(ID_CHOOSE_EFFECT));
    m_App.RunUntilIdle();
    // The queued Yes answers the save prompt that closing raises for a changed picture.
    m_Port.answers.push_back(IDYES);
    m_Port.boxes.clear();
    EXPECT_TRUE(m_App.CloseDocument(pDoc));
    EXPECT_TRUE(HasBox(m_Port.boxes, "Save this image to Scenara program?\n"));
    EXPECT_NE(ReadWholeFile(szBmp), szLast);
}

// The cases show the rule for choosing the data folder. The folder named by ZARFEX_DATA_DIR is
// used if it holds ReadOnlyData/Textures. Otherwise the folder stored by a normal start is used,
// if that one holds it. Otherwise the environment's folder is kept and the user is asked to start
// normally once.
TEST(PluginStart, DataFolderFallsBackToTheRecordedOneAndTheTempFolderIsKept) {
    CTempDir dir;
    CScopedEnv home("ZARFEX_HOME", dir.Path());
    CScopedSink sink;
    SetRegistryFile(dir.File("registry"));
    std::filesystem::create_directories(dir.File("installed/ReadOnlyData/Textures"));
    std::filesystem::create_directories(dir.File("empty"));
    struct {
        const char* pszDataDir; // where the program's location points
        const char* pszStored;  // MAIN_DIR from a normal start
        const char* pszMain;    // the data folder used
        bool bAskForNormalStart;
    } const cases[] = {
        {"installed", "", "installed", false},
        {"empty", "installed", "installed", false},
        {"empty", "empty", "empty", true},
        {"empty", "", "empty", true},
    };
    for (const auto& c : cases) {
        CAppSettings stored;
        stored.szMainDir = *c.pszStored ? dir.File(c.pszStored) : "";
        ASSERT_TRUE(WriteSettings(stored));
        CScopedEnv data("ZARFEX_DATA_DIR", dir.File(c.pszDataDir));
        CFolders probe;
        ASSERT_TRUE(SetUpFolders(probe));
        // A probe start finds the temp folder and a cache-named file is planted in it. The plug-in
        // start must leave that file in place. TakeTexts throws away the probe's own messages.
        std::ofstream(probe.szTempDir + "/cache_0001.TMP") << "another run's cache";
        sink.TakeTexts();

        CAppSettings settings;
        CFolders folders;
        CStartOptions options;
        // Every effect type is accepted, so the start does not depend on which effects are
        // registered.
        options.isValidEffectType = [](int) { return true; };
        options.bPluginMode = true;
        ASSERT_TRUE(StartApplication(settings, folders, options));
        EXPECT_EQ(folders.szMainDir, dir.File(c.pszMain)) << c.pszDataDir << c.pszStored;
        EXPECT_TRUE(PathExists(folders.szTempDir + "/cache_0001.TMP"));
        const std::vector<std::string> texts = sink.TakeTexts();
        const bool bAsked = std::find(texts.begin(), texts.end(),
                                      "Please run Zarfex as a standalone program at least "
                                      "once\nbefore using it as a plugin.") != texts.end();
        EXPECT_EQ(bAsked, c.bAskForNormalStart) << c.pszDataDir << c.pszStored;
    }
    // Resets the registry file so later tests do not use the file inside the removed temporary
    // folder.
    SetRegistryFile("");
}
