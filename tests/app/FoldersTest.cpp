/*
 * Tests folder setup, which derives the user, temp, config, documents and read-only data folders
 * from environment variables, creates what is missing and reports what it cannot find. The
 * FoldersTest fixture points ZARFEX_HOME, ZARFEX_DATA_DIR, the XDG variables and TMPDIR into one
 * temporary folder, so every expected path can be built from m_Dir. Each test calls SetUpFolders
 * or a helper, then checks the resulting paths, folder modes and the texts caught by m_Sink. The
 * logger is reset when each fixture is built, so earlier messages are not counted.
 */
#include "app/Folders.h"

#include "TestSupport.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Returns the permission and special bits of the path itself, since lstat does not follow a final
// link. It returns 0 when the path cannot be read, so a missing folder fails any mode check.
mode_t ModeOf(const std::string& szPath) {
    struct stat st {};
    return ::lstat(szPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Returns the working folder as text, or empty if getcwd fails or the folder is longer than the
// 4096-byte buffer; the missing-data messages quote it.
std::string CurrentFolder() {
    char szBuffer[4096];
    return ::getcwd(szBuffer, sizeof szBuffer) ? szBuffer : "";
}

class FoldersTest : public ::testing::Test {
protected:
    // The CScopedEnv members are built from m_Dir. This works only because m_Dir is declared
    // first, and members are constructed in declaration order whatever the initializer list says.
    // Only home, tmp and the data tree are created here; xdg-data and xdg-config are left absent,
    // so tests can check whether setup touched them.
    FoldersTest()
        : m_Home("ZARFEX_HOME", m_Dir.File("home")), m_Data("ZARFEX_DATA_DIR", m_Dir.File("data")),
          m_XdgData("XDG_DATA_HOME", m_Dir.File("xdg-data")),
          m_XdgConfig("XDG_CONFIG_HOME", m_Dir.File("xdg-config")),
          m_TmpDir("TMPDIR", m_Dir.File("tmp")) {
        TheLogger().Reset();
        fs::create_directories(m_Dir.File("home"));
        fs::create_directories(m_Dir.File("tmp"));
        fs::create_directories(m_Dir.File("data/ReadOnlyData/Textures"));
    }

    // Declared before the environment guards, so it is destroyed after them: the variables are
    // restored before the folder tree is removed.
    CTempDir m_Dir;
    CScopedEnv m_Home, m_Data, m_XdgData, m_XdgConfig, m_TmpDir;
    CScopedSink m_Sink;
};

TEST_F(FoldersTest, EverythingLiesUnderZarfexHome) {
    CFolders folders;
    ASSERT_TRUE(SetUpFolders(folders));
    std::string szHome = m_Dir.File("home");
    std::string szUser = szHome + "/.local/share/zarfex";
    EXPECT_EQ(folders.szUserDir, szUser);
    EXPECT_EQ(folders.szTempDir, szUser + "/Temp");
    EXPECT_EQ(folders.szPresetsDir, szUser + "/Presets");
    EXPECT_EQ(folders.szConfigDir, szHome + "/.config/zarfex");
    EXPECT_EQ(folders.szDocumentsDir, szHome);
    EXPECT_EQ(folders.szMainDir, m_Dir.File("data"));
    EXPECT_EQ(folders.szReadOnlyDir, m_Dir.File("data/ReadOnlyData"));
    EXPECT_EQ(folders.szTexturesDir, m_Dir.File("data/ReadOnlyData/Textures"));
    // The temp folder must be private: exactly 0700, with no group or other bits.
    EXPECT_EQ(ModeOf(folders.szTempDir), 0700u);
    EXPECT_TRUE(FolderExists(folders.szPresetsDir));
    // With ZARFEX_HOME set, XDG_DATA_HOME is ignored, so its folder is never created.
    EXPECT_FALSE(fs::exists(m_Dir.File("xdg-data")));
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);

    // A second start finds everything in place.
    CFolders again;
    ASSERT_TRUE(SetUpFolders(again));
    EXPECT_EQ(again.szTempDir, folders.szTempDir);
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
}

TEST_F(FoldersTest, XdgFoldersAreUsedWithoutZarfexHome) {
    CScopedEnv home("HOME", m_Dir.File("home"));
    // Unsetting ZARFEX_HOME makes setup read HOME and the XDG variables instead.
    CScopedEnv noZarfexHome("ZARFEX_HOME", nullptr);
    fs::create_directories(m_Dir.File("home/Dokumente"));
    fs::create_directories(m_Dir.File("xdg-config"));
    // The file has a comment line and another entry besides XDG_DOCUMENTS_DIR. The expected
    // documents folder shows that $HOME is replaced by the HOME value.
    std::ofstream(m_Dir.File("xdg-config/user-dirs.dirs"))
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    CFolders folders;
    ASSERT_TRUE(SetUpFolders(folders));
    EXPECT_EQ(folders.szUserDir, m_Dir.File("xdg-data/zarfex"));
    EXPECT_EQ(folders.szConfigDir, m_Dir.File("xdg-config/zarfex"));
    EXPECT_EQ(folders.szDocumentsDir, m_Dir.File("home/Dokumente"));
}

TEST_F(FoldersTest, MissingDataFoldersAreReportedAndStartGoesOn) {
    fs::remove_all(m_Dir.File("data/ReadOnlyData"));
    CFolders folders;
    // Missing read-only data is reported, but SetUpFolders still returns true and the writable
    // folders are still made.
    EXPECT_TRUE(SetUpFolders(folders));
    std::string szRo = m_Dir.File("data/ReadOnlyData");
    std::string szCwd = CurrentFolder();
    // Two messages, in this order: the data folder first, then its Textures subfolder, each
    // quoting the working folder.
    EXPECT_EQ(m_Sink.TakeTexts(),
              (std::vector<std::string>{"Data directory does not exist:\n" + szRo +
                                            "\ncwd=" + szCwd + "\nPlease reinstall the program.",
                                        "Texture directory does not exist:\n" + szRo +
                                            "/Textures\ncwd=" + szCwd +
                                            "\nPlease reinstall the program."}));
    EXPECT_TRUE(FolderExists(folders.szTempDir));
}

TEST_F(FoldersTest, UnusableUserFolderFallsBackToAPrivateTempFolder) {
    // A plain file named .local blocks the creation of .local/share/zarfex under the home folder.
    std::ofstream(m_Dir.File("home/.local")) << "a file where a folder should be";
    CFolders folders;
    ASSERT_TRUE(SetUpFolders(folders));
    // The fallback is TMPDIR/zarfex-<uid>, for uid 1000 m_Dir/tmp/zarfex-1000. It is made with
    // mode 0700 and reached without any message.
    std::string szFallback = m_Dir.File("tmp/zarfex-") + std::to_string(::getuid());
    EXPECT_EQ(folders.szUserDir, szFallback);
    EXPECT_EQ(ModeOf(szFallback), 0700u);
    EXPECT_EQ(folders.szTempDir, szFallback + "/Temp");
    EXPECT_TRUE(FolderExists(folders.szTempDir));
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);
}

TEST_F(FoldersTest, PlantedFallbackLinkIsRefused) {
    std::ofstream(m_Dir.File("home/.local")) << "x";
    fs::create_directories(m_Dir.File("elsewhere"));
    std::string szFallback = m_Dir.File("tmp/zarfex-") + std::to_string(::getuid());
    // A link planted at the fallback name must not be followed.
    fs::create_directory_symlink(m_Dir.File("elsewhere"), szFallback);
    CFolders folders;
    EXPECT_FALSE(SetUpFolders(folders));
    std::vector<std::string> texts = m_Sink.TakeTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "Could not create sub directory:\n<" + szFallback + ">.");
    // Nothing was created through the link in its target folder.
    EXPECT_TRUE(fs::is_empty(m_Dir.File("elsewhere")));
}

TEST_F(FoldersTest, MainFolderBesideTheExecutable) {
    // With ZARFEX_DATA_DIR unset, the main folder comes from the running executable: its own
    // folder if it holds ReadOnlyData, otherwise share/zarfex beside its parent. /proc/self/exe is
    // Linux-specific.
    CScopedEnv noData("ZARFEX_DATA_DIR", nullptr);
    fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    std::string szExpected = fs::exists(exeDir / "ReadOnlyData")
                                 ? exeDir.string()
                                 : (exeDir.parent_path() / "share/zarfex").string();
    EXPECT_EQ(FindMainFolder(), szExpected);
}

TEST_F(FoldersTest, DelDirContentsDeletesOnlyMatchingFiles) {
    std::string szDir = m_Dir.File("cache");
    fs::create_directories(szDir + "/sub.tmp");
    for (const char* pszName : {"a.TMP", "b.tmp", "c.Tmp", "keep.txt", ".hidden.tmp", "tmp"})
        std::ofstream(szDir + "/" + pszName) << "x";
    std::ofstream(m_Dir.File("outside.tmp")) << "x";
    fs::create_symlink(m_Dir.File("outside.tmp"), szDir + "/link.tmp");

    // The pattern matches names without regard to case, so a.TMP, b.tmp and c.Tmp are deleted. The
    // hidden .hidden.tmp, the folder sub.tmp, the link link.tmp and the plain name tmp stay.
    EXPECT_TRUE(DelDirContents(szDir.c_str(), "*.TMP"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(szDir))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{".hidden.tmp", "keep.txt", "link.tmp", "sub.tmp", "tmp"}));
    // The link's target outside the folder survives, so links are not followed.
    EXPECT_TRUE(fs::exists(m_Dir.File("outside.tmp")));
    // A missing folder counts as success and logs nothing.
    EXPECT_TRUE(DelDirContents((szDir + "/missing").c_str(), "*.TMP"));
    EXPECT_EQ(m_Sink.TakeTexts().size(), 0u);

    // Each of these paths is three characters long or shorter; each is refused with a message and
    // returns false.
    for (const char* pszShort : {"/", "/tm", "C:\\"}) {
        EXPECT_FALSE(DelDirContents(pszShort, "*"));
        EXPECT_EQ(m_Sink.TakeTexts(),
                  std::vector<std::string>{
                      std::string("DelDirContents cannot be run this directory:\n") + pszShort});
    }
}

} // namespace
