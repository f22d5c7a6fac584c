// The help: the manual the build makes (its keys are the accelerator table's,
// its mix geometries the engine's, its gallery one picture per built effect)
// and opening it, or saying where it was expected.
#include "dialogs1/Help.h"

#include "HelpText.h"
#include "TestSupport.h"
#include "app/Commands.h"
#include "app/Folders.h"
#include "base/MessageBox.h"
#include "engine/FilterRegistry.h"
#include "engine/Mix.h"
#include "imaging/DADC.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

// Registered below as the "file" URL handler, so QDesktopServices calls Open with each address.
// The address is recorded, and no browser is started.
class CUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> m_Urls;
public slots:
    void Open(const QUrl& url) { m_Urls.push_back(url); }
};

namespace {

// ZARFEX_BUILD_DIR comes from the build, and the manual is expected in its help folder.
const std::string BUILD_HELP = std::string(ZARFEX_BUILD_DIR) + "/help";

// Returns the whole page, or an empty string when the file could not be read; the first test
// treats an empty string as "no manual was made".
std::string ReadManual() {
    std::ifstream in(BUILD_HELP + "/index.html", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "&amp;" is undone last, so "&amp;lt;" becomes "&lt;" and not "<". Each inner loop searches again
// from the start until no occurrence is left.
std::string Unescape(std::string sz) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                   {"&gt;", ">"},
                                   {"&quot;", "\""},
                                   {"&amp;", "&"}})
        for (std::size_t n; (n = sz.find(from)) != std::string::npos;)
            sz.replace(n, from.size(), to);
    return sz;
}

TEST(ManualTest, KeysAreTheAcceleratorTable) {
    const std::string szPage = ReadManual();
    ASSERT_FALSE(szPage.empty()) << "the build made no manual in " << BUILD_HELP;
    // Groups are the command number, the key text and the description. The lazy .*? keeps each
    // match within a single table row.
    const std::regex row(
        R"re(<tr data-command="(\d+)"><td class="key"><kbd>(.*?)</kbd></td><td>(.*?)</td></tr>)re");
    std::vector<std::smatch> vRows;
    for (auto it = std::sregex_iterator(szPage.begin(), szPage.end(), row);
         it != std::sregex_iterator(); ++it)
        vRows.push_back(*it);
    // The rows must match the table one for one, in the same order.
    const auto keys = AcceleratorTable();
    ASSERT_EQ(vRows.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const CKeyBinding& k = keys[i];
        const std::string szKey = Unescape(vRows[i][2].str());
        const std::string szWhat = Unescape(vRows[i][3].str());
        EXPECT_EQ(std::stoi(vRows[i][1].str()), k.iCommand) << i;
        // Mouse bindings have no key name and are all shown as "Double click".
        if (k.uFlags & KEYF_MOUSE) {
            EXPECT_EQ(szKey, "Double click");
        } else {
            // The key name ends the text. Each prefix ("Ctrl+", "Shift+", "Alt+", "Num ") must
            // appear exactly when its modifier or keypad bit is set.
            EXPECT_TRUE(szKey.ends_with(k.pszKey)) << szKey;
            EXPECT_EQ(szKey.find("Ctrl+") != std::string::npos, (k.uMods & KEYMOD_CTRL) != 0)
                << szKey;
            EXPECT_EQ(szKey.find("Shift+") != std::string::npos, (k.uMods & KEYMOD_SHIFT) != 0)
                << szKey;
            EXPECT_EQ(szKey.find("Alt+") != std::string::npos, (k.uMods & KEYMOD_ALT) != 0)
                << szKey;
            EXPECT_EQ(szKey.find("Num ") != std::string::npos, (k.uFlags & KEYF_KEYPAD) != 0)
                << szKey;
        }
        // What the key does is what its menu entry says, without the mnemonic
        // and the key; a key without a handler is "Not used".
        const CCommand* pCmd = FindCommand(k.iCommand);
        // Having no handler takes precedence: such a key reads "Not used" even when its command
        // has menu text.
        if (!HasHandler(k.iCommand)) {
            EXPECT_EQ(szWhat, "Not used") << szKey;
        } else if (pCmd && pCmd->pszMenuText) {
            std::string szMenu = pCmd->pszMenuText;
            // Only the part before the tab, which holds the shortcut, is kept, and the '&'
            // mnemonic markers are dropped. For example, "&Open\tCtrl+O" becomes "Open".
            szMenu = szMenu.substr(0, szMenu.find('\t'));
            std::erase(szMenu, '&');
            EXPECT_EQ(szWhat, szMenu) << szKey;
        } else {
            EXPECT_FALSE(szWhat.empty()) << szKey;
        }
    }
}

TEST(ManualTest, MixGeometriesAndGalleryComeFromTheProgram) {
    const std::string szPage = ReadManual();
    for (int i = 0; i < MIX_GEOMETRIES; ++i)
        EXPECT_NE(szPage.find("<li>" + helpgen::HtmlEscape(GetMixTypeDesc(i)) + "</li>"),
                  std::string::npos)
            << GetMixTypeDesc(i);
    // A "<!-- @" left in the page means a template marker was never replaced.
    EXPECT_EQ(szPage.find("<!-- @"), std::string::npos) << "a marker was left in the page";
    // One readable picture per built effect, in the registry's order.
    const std::regex img(R"re(<img src="(gallery/effect-\d+\.png)" alt="([^"]*)")re");
    std::vector<std::pair<std::string, std::string>> vPictures;
    for (auto it = std::sregex_iterator(szPage.begin(), szPage.end(), img);
         it != std::sregex_iterator(); ++it)
        vPictures.emplace_back((*it)[1].str(), Unescape((*it)[2].str()));
    std::vector<std::string> vBuilt;
    for (int iRow = 0; iRow < FILTER_COUNT; ++iRow)
        if (GetFilterRow(iRow).bAvailable) vBuilt.push_back(GetFilterRow(iRow).pszName);
    // One picture per built effect, with alt texts in registry order. Effects that are not built
    // get none.
    ASSERT_EQ(vPictures.size(), vBuilt.size());
    for (std::size_t i = 0; i < vBuilt.size(); ++i) {
        EXPECT_EQ(vPictures[i].second, vBuilt[i]);
        // The picture is loaded from its path relative to the help folder, and it must be a
        // readable image more than 128 pixels wide.
        CDADC picture((BUILD_HELP + "/" + vPictures[i].first).c_str());
        EXPECT_TRUE(picture.IsValid() && picture.Width() > 128) << vPictures[i].first;
    }
    EXPECT_TRUE(std::filesystem::exists(BUILD_HELP + "/style.css"));
}

// The manual opens in the browser from the data folder; a data folder
// without it names the file it looked for.
TEST(HelpTest, OpensTheManualOrSaysWhereItWasExpected) {
    CRecordingSink sink;
    SetMessageSink(&sink);
    CUrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("zarfex-nohelp-" + std::to_string(getpid()));
    // The data folder has a ReadOnlyData subfolder but no help, so the manual is looked for and
    // not found.
    std::filesystem::create_directories(empty / "ReadOnlyData");

    setenv("ZARFEX_DATA_DIR", ZARFEX_BUILD_DIR, 1);
    ui::OpenHelp(nullptr);
    ASSERT_EQ(catcher.m_Urls.size(), 1);
    EXPECT_EQ(catcher.m_Urls[0].toLocalFile().toStdString(), BUILD_HELP + "/index.html");
    EXPECT_EQ(sink.Count(), 0u);

    setenv("ZARFEX_DATA_DIR", empty.c_str(), 1);
    ui::OpenHelp(nullptr);
    // The count stays at 1: a missing manual opens no address and only reports the expected path.
    EXPECT_EQ(catcher.m_Urls.size(), 1);
    const std::vector<CBoxRequest> boxes = sink.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].szText,
              "Help file:\n" + empty.string() + "/help/index.html\ndoes not exist");

    // The environment, the URL handler, the temporary folder and the sink are all undone, so later
    // tests see the defaults.
    unsetenv("ZARFEX_DATA_DIR");
    QDesktopServices::unsetUrlHandler("file");
    std::filesystem::remove_all(empty);
    SetMessageSink(nullptr);
}

// F1 in a dialog opens the manual at that dialog's section: every topic the
// dialogs ask for has a section in the manual, reached through a forwarding
// page (a file address's "#section" is lost on its way to the browser).
TEST(HelpTest, EveryDialogTopicOpensItsSection) {
    const std::string szPage = ReadManual();
    for (const char* pszTopic :
         {"Choose Effect", "Sequence Overview", "Image Quality", "Multiple Image Settings",
          "Resize Image", "Border Size and Color", "Image Properties", "Advanced area selection",
          "Background designer", "PRO Options", "Vector Output Options", "Keys", "Tips"}) {
        // Each topic maps to a non-empty section id that appears as an id attribute in the manual.
        // An unknown topic maps to "".
        const std::string szSection = ui::HelpSection(pszTopic);
        EXPECT_FALSE(szSection.empty()) << pszTopic;
        EXPECT_NE(szPage.find("id=\"" + szSection + "\""), std::string::npos) << pszTopic;
    }
    EXPECT_EQ(ui::HelpSection("no such dialog"), "");

    CRecordingSink sink;
    SetMessageSink(&sink);
    CUrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    const std::filesystem::path temp =
        std::filesystem::temp_directory_path() / ("zarfex-helptopic-" + std::to_string(getpid()));
    std::filesystem::create_directories(temp);
    // The temporary folder is saved and then redirected, because the forwarding page is written
    // there, and it is restored at the end.
    const std::string szOldTemp = TheFolders().szTempDir;
    TheFolders().szTempDir = temp.string();
    setenv("ZARFEX_DATA_DIR", ZARFEX_BUILD_DIR, 1);
    // With a topic, the opened address is a forwarding page in the temporary folder. That page
    // carries "index.html#quality", so the section survives the trip to the browser.
    ui::OpenHelp(nullptr, "Image Quality");
    ASSERT_EQ(catcher.m_Urls.size(), 1);
    const std::string szOpened = catcher.m_Urls[0].toLocalFile().toStdString();
    EXPECT_EQ(szOpened, (temp / "HelpTopic.html").string());
    EXPECT_NE(ReadWholeFile(szOpened).find("index.html#quality"), std::string::npos);
    EXPECT_EQ(sink.Count(), 0u);

    unsetenv("ZARFEX_DATA_DIR");
    TheFolders().szTempDir = szOldTemp;
    QDesktopServices::unsetUrlHandler("file");
    std::filesystem::remove_all(temp);
    SetMessageSink(nullptr);
}

} // namespace

#include "HelpTest.moc"
