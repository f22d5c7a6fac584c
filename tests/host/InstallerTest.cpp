// The plug-in installer on a temporary home: every message of its outcomes,
// the module and its path file in place, and the whole round trip through
// zarfex-cli and unzarf as a user's scripts would run it.
#include "TestSupport.h"
#include "app/Settings.h"
#include "base/FileUtil.h"
#include "base/PluginHosts.h"
#include "host/PluginInstaller.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

const char MODULE_TEXT[] = "#!/bin/sh\nexit 0\n";

// A home with no GIMP in it, a module to install and a PATH that finds no
// paint program, so the machine's own GIMP counts for nothing.
class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(m_Home.File("bin"));
        std::FILE* p = std::fopen(m_Home.File("module").c_str(), "wb");
        ASSERT_TRUE(p);
        std::fputs(MODULE_TEXT, p);
        std::fclose(p);
    }
    std::string GimpFolder() const { return m_Home.File(".config/GIMP/2.10"); }
    std::string FlatpakFolder() const {
        return m_Home.File(".var/app/org.gimp.GIMP/config/GIMP/2.10");
    }
    CPluginSource Source() const { return {m_Home.File("module"), "/opt/zarfex/bin"}; }

    CTempDir m_Home;
    CScopedEnv m_HomeEnv{"ZARFEX_HOME", m_Home.Path()};
    CScopedEnv m_PathEnv{"PATH", m_Home.File("bin")};
    CScopedSink m_Sink;
};

} // namespace

TEST_F(InstallerTest, HostFoldersFollowTheHome) {
    EXPECT_EQ(PluginHostPluginFolder(0), GimpFolder() + "/plug-ins");
    EXPECT_EQ(PluginHostPluginFolder(1), FlatpakFolder() + "/plug-ins");
    EXPECT_FALSE(IsPluginHostInstalled(0));
    EXPECT_FALSE(IsPluginHostInstalled(1));
    // A program on PATH counts as much as its folder.
    const std::string szGimp = m_Home.File("bin/gimp-2.10");
    std::FILE* p = std::fopen(szGimp.c_str(), "wb");
    ASSERT_TRUE(p);
    std::fclose(p);
    ASSERT_EQ(::chmod(szGimp.c_str(), 0755), 0);
    EXPECT_TRUE(IsPluginHostInstalled(0));
}

TEST_F(InstallerTest, OutcomesAndTheirMessages) {
    // No module: nothing is searched, one message names where it was expected.
    EXPECT_EQ(InstallPluginForAllHosts({m_Home.File("gone/zarfex-gimp"), "/x"}), 0);
    EXPECT_EQ(m_Sink.TakeTexts(), std::vector<std::string>{"Error installing plugin version.\n"
                                                           "Cannot find " +
                                                           m_Home.File("gone/zarfex-gimp")});
    // No paint program: the closing message only.
    const std::string szNone = "Could not install Zarfex as a plugin\nMaybe you do not have GIMP\n"
                               "or other compatible paint programs installed on your computer.";
    EXPECT_EQ(InstallPluginForAllHosts(Source()), 0);
    EXPECT_EQ(m_Sink.TakeTexts(), std::vector<std::string>{szNone});

    // Both hosts there; No leaves their folders as they were.
    std::filesystem::create_directories(GimpFolder());
    std::filesystem::create_directories(FlatpakFolder());
    m_Sink.Sink().PushAnswer(IDNO);
    m_Sink.Sink().PushAnswer(IDNO);
    EXPECT_EQ(InstallPluginForAllHosts(Source()), 0);
    const std::string szTarget = GimpFolder() + "/plug-ins/zarfex-gimp/";
    EXPECT_EQ(m_Sink.TakeTexts(),
              (std::vector<std::string>{"Install Zarfex as a plugin here?\n" + szTarget,
                                        "Install Zarfex as a plugin here?\n" + FlatpakFolder() +
                                            "/plug-ins/zarfex-gimp/",
                                        szNone}));
    EXPECT_FALSE(PathExists(GimpFolder() + "/plug-ins"));

    // Yes for the first only; a second install replaces the copy.
    for (int iRun = 0; iRun < 2; ++iRun) {
        m_Sink.Sink().PushAnswer(IDYES);
        m_Sink.Sink().PushAnswer(IDNO);
        EXPECT_EQ(InstallPluginForAllHosts(Source()), 1);
        const std::vector<std::string> texts = m_Sink.TakeTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "Installed Zarfex as a plugin for 1 paint programs.");
        struct stat st {};
        ASSERT_EQ(::stat((szTarget + "zarfex-gimp").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0755u);
        EXPECT_EQ(ReadWholeFile(szTarget + "zarfex-gimp"), MODULE_TEXT);
        EXPECT_EQ(ReadWholeFile(szTarget + "zarfex-gimp.path"), "/opt/zarfex/bin\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(szTarget), {}), 2);
    }
    EXPECT_TRUE(PluginHostStatus(0).bModuleInstalled);
    EXPECT_FALSE(PluginHostStatus(1).bModuleInstalled);

    // A folder that cannot be made (a file stands in its place) ends that host only.
    std::filesystem::remove_all(FlatpakFolder());
    std::filesystem::create_directories(FlatpakFolder());
    std::FILE* p = std::fopen((FlatpakFolder() + "/plug-ins").c_str(), "wb");
    ASSERT_TRUE(p);
    std::fclose(p);
    m_Sink.Sink().PushAnswer(IDYES);
    m_Sink.Sink().PushAnswer(IDYES);
    EXPECT_EQ(InstallPluginForAllHosts(Source()), 1);
    const std::vector<std::string> texts = m_Sink.TakeTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], "Could not make plug-in folder for GIMP 2.10 (Flatpak).\nFailed while "
                        "trying to make:\n  " +
                            FlatpakFolder() + "/plug-ins");
}

TEST_F(InstallerTest, TheOfferIsMadeOnceWhateverTheAnswer) {
    CAppSettings settings;
    m_Sink.Sink().PushAnswer(IDNO);
    OfferPluginInstall(settings, Source());
    EXPECT_TRUE(settings.bPluginsInstalled);
    const std::vector<std::string> texts = m_Sink.TakeTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("This command will search for programs which can use\n", 0), 0u);
    EXPECT_EQ(texts[1], "You can install Zarfex PRO as a plugin at any time by\nusing the "
                        "'Install as plugin...' item in the PRO menu");
}

namespace {

// With no terminal on stdin, as in a script.
CRun RunCommand(const std::string& szCmd) {
    return RunShell(szCmd + " </dev/null");
}

} // namespace

TEST_F(InstallerTest, InstallStatusAndRemoveFromTheCommandLine) {
    const std::string szCli = std::string("ZARFEX_PLUGIN_MODULE=") + m_Home.File("module") + " " +
                              ZARFEX_CLI + " plugin ";
    std::filesystem::create_directories(GimpFolder());
    CRun r = RunCommand(szCli + "status");
    EXPECT_EQ(r.iExit, 0);
    EXPECT_NE(r.szOut.find("GIMP 2.10: found, plug-in not installed"), std::string::npos)
        << r.szOut;
    EXPECT_NE(r.szOut.find("GIMP 2.10 (Flatpak): not found"), std::string::npos) << r.szOut;

    // No terminal to ask on: refused unless answered beforehand.
    r = RunCommand(szCli + "install");
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.szOut.find("--yes"), std::string::npos) << r.szOut;
    EXPECT_FALSE(PathExists(GimpFolder() + "/plug-ins"));
    r = RunCommand(szCli + "install --yes");
    EXPECT_EQ(r.iExit, 0) << r.szOut;
    const std::string szTarget = GimpFolder() + "/plug-ins/zarfex-gimp/";
    EXPECT_EQ(::access((szTarget + "zarfex-gimp").c_str(), X_OK), 0);
    // The path file names the folder of the installing programs.
    EXPECT_EQ(ReadWholeFile(szTarget + "zarfex-gimp.path"), FolderOf(ZARFEX_CLI) + "\n");
    r = RunCommand(szCli + "status");
    EXPECT_NE(r.szOut.find("GIMP 2.10: found, plug-in installed"), std::string::npos) << r.szOut;

    // The module missing from the install tree.
    r = RunCommand(std::string("ZARFEX_PLUGIN_MODULE=") + m_Home.File("nope") + " " + ZARFEX_CLI +
                   " plugin install --yes");
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.szOut.find("Error installing plugin version.\nCannot find " + m_Home.File("nope")),
              std::string::npos)
        << r.szOut;

#ifdef ZARFEX_UNZARF
    // A stray copy in a hidden folder is not GIMP's and stays.
    std::filesystem::create_directories(GimpFolder() + "/plug-ins/.old");
    std::filesystem::copy_file(m_Home.File("module"), GimpFolder() + "/plug-ins/.old/zarfex-gimp");
    r = RunCommand(std::string(ZARFEX_UNZARF) + " --no-window");
    EXPECT_EQ(r.iExit, 0);
    EXPECT_EQ(r.szOut, "Uninstalling Zarfex Plugins\nSearching for Zarfex Plugin files...\n"
                       "Removing Zarfex Plugins...\nRemoving zarfex-gimp from " +
                           GimpFolder() + "/plug-ins/zarfex-gimp\nRemoving zarfex-gimp.path from " +
                           GimpFolder() + "/plug-ins/zarfex-gimp\n");
    EXPECT_TRUE(FolderExists(szTarget));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(szTarget), {}), 0);
    EXPECT_TRUE(PathExists(GimpFolder() + "/plug-ins/.old/zarfex-gimp"));
    r = RunCommand(std::string(ZARFEX_UNZARF) + " --no-window");
    EXPECT_EQ(r.szOut.find("Removing zarfex-gimp"), std::string::npos);
#endif
    r = RunCommand(szCli + "install --yes");
    EXPECT_EQ(r.iExit, 0);
    r = RunCommand(szCli + "remove");
    EXPECT_EQ(r.iExit, 0);
    EXPECT_FALSE(PathExists(szTarget + "zarfex-gimp"));
    EXPECT_FALSE(PathExists(szTarget + "zarfex-gimp.path"));
}
